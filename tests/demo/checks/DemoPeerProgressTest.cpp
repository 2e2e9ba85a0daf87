// When the demo peer counts a step as through: only the rows the step made count, whatever the
// rows left by earlier runs do meanwhile.
#include <gtest/gtest.h>

#include "DemoPeerProgress.h"

namespace {

using demopeer::OwnRow;

constexpr OwnRow taken(qint64 id) {
  return {id, true, false};
}
constexpr OwnRow sending(qint64 id) {
  return {id, false, true};
}
// The account's own message sent from its other computer, received here.
constexpr OwnRow elsewhere(qint64 id) {
  return {id, true, false, true};
}

struct Case {
  const char* name;
  QList<OwnRow> before;
  QList<OwnRow> now;
  int expected;
  bool through;
};

TEST(DemoPeerProgressTest, OnlyTheStepsOwnRowsCount) {
  const Case cases[] = {
      {"the text was taken", {taken(1)}, {taken(1), taken(2)}, 1, true},
      {"the text is still going out", {taken(1)}, {taken(1), sending(2)}, 1, false},
      {"the text is not written yet", {taken(1)}, {taken(1)}, 1, false},
      // A row an earlier run left behind goes out when this run connects: it is not this step's.
      {"an earlier row went out, the text is not written yet", {sending(1)}, {taken(1)}, 1, false},
      {"an earlier row went out, the text is still going out", {sending(1)}, {taken(1), sending(2)}, 1, false},
      // A row that never goes out does not hold every later step back.
      {"the text was taken beside a row stuck from earlier", {sending(1)}, {sending(1), taken(2)}, 1, true},
      {"one photo of two taken", {}, {taken(1), sending(2)}, 2, false},
      {"both photos taken", {taken(4)}, {taken(4), taken(5), taken(6)}, 2, true},
      {"rows with gaps in their ids", {taken(3)}, {taken(3), taken(9)}, 1, true},
      // What the account sent from its other computer arrives while the step runs: its copy is
      // stored and taken, yet the step's text may not even be written.
      {"a copy from elsewhere came, the text is not written yet", {taken(1)}, {taken(1), elsewhere(2)}, 1, false},
      {"the text was taken beside a copy from elsewhere", {taken(1)}, {taken(1), elsewhere(2), taken(3)}, 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(demopeer::stepTaken(c.before, c.now, c.expected), c.through) << c.name;
}

}  // namespace
