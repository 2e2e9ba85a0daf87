/*
 * Works out from plain row numbers which rows at one end of a list can be dropped.
 */
#include "core/conversation/HeldRows.h"

#include <algorithm>

namespace conversation {

RowSpan rowsToLetGo(int rowCount, int firstVisible, int lastVisible, bool olderCame) {
  if (rowCount <= kMaxHeldRows) return {};
  if (olderCame) {
    // With 600 rows and row 350 last on screen, from is max(400, 451) = 451, so rows 451 to 599
    // go.
    const int from = std::max(kMaxHeldRows, std::max(lastVisible, 0) + 1 + kRowsKeptAroundScreen);
    return {std::min(from, rowCount), rowCount};
  }
  // With 600 rows and row 250 first on screen, to is min(200, 150) = 150; a negative result
  // becomes an empty span.
  const int to = std::min(rowCount - kMaxHeldRows, std::max(firstVisible, 0) - kRowsKeptAroundScreen);
  return {0, std::max(to, 0)};
}

}  // namespace conversation
