#pragma once
// How many rows a chat view holds. Paging back through a long history would otherwise keep every
// row read; past the limit, the rows farthest from the screen at the end the user moves away from
// are let go, and that end reads pages again when reached. No widgets: plain row numbers.
namespace conversation {

// The most rows a chat view holds once a page came in.
constexpr int kMaxHeldRows = 400;
// Rows within this many of the screen are never let go, whatever the limit.
constexpr int kRowsKeptAroundScreen = 100;

// Rows [from, to) of a list.
struct RowSpan {
  int from = 0;
  int to = 0;
  bool empty() const { return from >= to; }
  int count() const { return to - from; }
  bool operator==(const RowSpan&) const = default;
};

// The rows to let go of `rowCount` rows, `firstVisible`..`lastVisible` on screen (-1 each without
// rows), after a page came in at the top (`olderCame`: rows go at the bottom) or at the bottom
// (rows go at the top).
RowSpan rowsToLetGo(int rowCount, int firstVisible, int lastVisible, bool olderCame);

}  // namespace conversation
