#pragma once
// How many rows a chat view holds. Paging back through a long history would otherwise keep every
// row read (its model, bubble item and record); past the limit, the rows farthest from the screen
// at the end the user moves away from are let go, and that end reads pages again when reached.
// GUI thread.
#include <QList>
#include <functional>
#include <optional>

#include "core/conversation/HeldRows.h"
#include "ui/cells/IMMessageUIModel.h"

class IMTableView;

namespace chatrows {

// The held-row rule itself has no widget (core/conversation/HeldRows.h).
using conversation::kMaxHeldRows;
using conversation::kRowsKeptAroundScreen;
using conversation::RowSpan;
using conversation::rowsToLetGo;

// The table's first and last rows on screen; -1 each without rows.
std::pair<int, int> visibleRows(const IMTableView& table);

// The row a page read may start from once the span is gone: the nearest row beside it whose record
// is one of the view's own (`ofView`), stored and sent, as a page is read from a record's times.
// None: no row qualifies, and nothing may be let go.
std::optional<qsizetype> pageAnchorRow(const QList<IMMessageUIModelPtr>& rows, const RowSpan& span, bool olderCame,
                                       const std::function<bool(const MessageProtocol&)>& ofView);

// Past the limit, after a page came in at the top (`olderCame`) or the bottom: the rows far from
// the screen at the other end go from `rows` and from the table (the table's content on screen
// stays where it is), and the first row left shows its date when they went at the top. Before
// they go, `newEnd` is given the record the end they left reads its pages from. False when
// nothing went (under the limit, or no row there can anchor a page).
bool letGoOfFarRows(QList<IMMessageUIModelPtr>& rows, IMTableView& table, bool olderCame,
                    const std::function<bool(const MessageProtocol&)>& ofView,
                    const std::function<void(const std::shared_ptr<MessageProtocol>& anchor)>& newEnd);

}  // namespace chatrows
