/*
 * Trims the list of held rows after a page came in at one end. The visible range decides which
 * span at the opposite end may go, an anchor row beside that span must be found for later page
 * reads, and only then do the rows leave both the list and the table.
 */
#include "ui/chat/ChatRowWindow.h"

#include <algorithm>
#include <numeric>

#include "ui/chat/IMTableView.h"

namespace chatrows {

std::pair<int, int> visibleRows(const IMTableView& table) {
  const IMTableRowRange range = table.rowsInRect(table.visibleRect());
  if (range.length <= 0) return {-1, -1};
  // Turns start and length into an inclusive pair: location 5 with length 3 gives 5 and 7.
  return {range.location, range.location + range.length - 1};
}

std::optional<qsizetype> pageAnchorRow(const QList<IMMessageUIModelPtr>& rows, const RowSpan& span, bool olderCame,
                                       const std::function<bool(const MessageProtocol&)>& ofView) {
  const auto usable = [&](qsizetype i) {
    const IMMessageUIModelPtr& row = rows[i];
    return row && row->tag && ofView(*row->tag) && row->tag->chatId() && !row->tag->checkIsSending();
  };
  // Older rows came in at the top, so the span lies at the bottom and the anchor is sought upwards
  // from it; otherwise it is sought downwards from the span's end.
  if (olderCame) {
    for (qsizetype i = span.from - 1; i >= 0; --i)
      if (usable(i)) return i;
  } else {
    for (qsizetype i = span.to; i < rows.size(); ++i)
      if (usable(i)) return i;
  }
  return std::nullopt;
}

bool letGoOfFarRows(QList<IMMessageUIModelPtr>& rows, IMTableView& table, bool olderCame,
                    const std::function<bool(const MessageProtocol&)>& ofView,
                    const std::function<void(const std::shared_ptr<MessageProtocol>& anchor)>& newEnd) {
  const auto [firstVisible, lastVisible] = visibleRows(table);
  const RowSpan span = rowsToLetGo(static_cast<int>(rows.size()), firstVisible, lastVisible, olderCame);
  if (span.empty()) return false;
  const std::optional<qsizetype> anchorRow = pageAnchorRow(rows, span, olderCame, ofView);
  if (!anchorRow) return false;
  // Called while the list is whole: removing a span at the top would shift the anchor's index.
  newEnd(rows[*anchorRow]->tag);
  std::vector<int> gone(static_cast<size_t>(span.count()));
  std::iota(gone.begin(), gone.end(), span.from);
  rows.remove(span.from, span.count());
  table.removeRowsAtIndexes(gone);
  if (!olderCame) {
    // The new first row always shows its date.
    table.noteHeightOfRowsWithIndexesChanged({0});
    table.reloadDataForRowIndexes({0});
  }
  return true;
}

}  // namespace chatrows
