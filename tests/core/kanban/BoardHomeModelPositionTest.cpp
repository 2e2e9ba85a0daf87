// The position rule of moved lists and cards, as a table.
#include <gtest/gtest.h>

#include "core/kanban/BoardHomeModel.h"

namespace {

struct Case {
  const char* name;
  QList<std::optional<double>> positions;
  qint64 index;
  bool card;
  double expected;
};

TEST(BoardHomeModelPositionTest, NeighboursAtTheIndexGiveThePosition) {
  const std::vector<Case> cases = {
      {"between two cards: the midpoint", {10, 20}, 1, true, 15},
      {"before the first card: half of it", {10, 20}, 0, true, 5},
      {"after the last card", {10, 20}, 2, true, -1},
      {"into an empty list", {}, 0, true, 65535},
      {"card index -1: the end, the list not looked at", {}, -1, true, -1},
      {"between lists at 1 and 2", {1, 2, 3}, 1, false, 1.5},
      {"after the last list", {1, 2, 3}, 3, false, -1},
      {"list index -1 has neither neighbour", {1, 2}, -1, false, 65535},
      {"an index beyond the end has neither", {10, 20}, 5, true, 65535},
      {"another negative index has neither", {10, 20}, -2, true, 65535},
      {"a missing position counts as 0", {std::nullopt, 20}, 1, true, 10},
      {"fractional neighbours stay fractional", {1.5, 1.75}, 1, false, 1.625},
      // Within one list the moved card still counts: dropping the first of three after the second.
      {"moving down inside a list", {65536, 131072, 196608}, 2, true, 163840},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(BoardHomeModel::positionForMove(c.positions, c.index, c.card), c.expected) << c.name;
  }
}

}  // namespace
