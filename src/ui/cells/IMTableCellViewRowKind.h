#pragma once
// Which cell kind shows a row, and which kind's rule gives its height, in each of the three chat
// views; the views use these unchanged for both questions, so a row is always sized by the rule
// of the kind that will show it (or, where the views differ on purpose, of the one they name).
#include <memory>
#include <optional>

#include "ui/cells/IMTableCellView.h"

namespace cells {

enum class ChatViewKind { OneToOne, Group, Broadcast };

enum class CellKind {
  Incoming,
  Outgoing,
  ImageIncoming,
  ImageOutgoing,
  FileIncoming,
  FileOutgoing,
  CustomIncoming,
  CustomOutgoing,
  GroupAnnounce,
};

struct RowKind {
  CellKind cell;    // the kind the table is asked for
  CellKind height;  // the kind whose rule sizes the row
};

// The row is outgoing when the model's sender is the chat's own sender id. Broadcast rows are
// always outgoing.
RowKind chooseRowKind(ChatViewKind view, const IMMessageUIModel& model, const QString& ownSenderId);

// The reuse identifier (class name) of a kind.
QString reuseIdentifier(CellKind kind);
// A new, woken cell of the kind.
std::unique_ptr<IMTableCellView> makeCell(CellKind kind);
// The height of the row by the kind's rule.
double rowHeight(CellKind kind, const IMMessageUIModel& model, qint64 row, const CellRoomInfo& roomInfo);
// What a chat view tells the list for a text row inserted away from the screen, before its text is
// laid out: the height of a short bubble. Other rows are cheap to measure: none.
std::optional<double> estimatedRowHeight(const IMMessageUIModel& model);

}  // namespace cells
