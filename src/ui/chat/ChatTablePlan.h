#pragma once
// What a kind of conversation tells the chat view's message table once: which cells its rows
// take and which marks bound rows carry. Read when the table first asks and kept, so binding a
// row asks nothing more of the kind than the row itself needs.
#include <QList>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellViewRowKind.h"

class IMTableView;

namespace chattable {

// Where the view keeps the room its cells show: the addresses of its members, so that a room the
// view replaces is the one bound next.
struct RoomSlot {
  const std::shared_ptr<ChatRoom>* chatRoom = nullptr;
  const std::shared_ptr<GroupInfo>* group = nullptr;
  CellRoomInfo get() const { return CellRoomInfo{chatRoom ? *chatRoom : nullptr, group ? *group : nullptr}; }
};

struct Plan {
  RoomSlot room;
  cells::ChatViewKind cells = cells::ChatViewKind::OneToOne;
  // Text rows stand at an estimate until they come near the screen.
  bool estimatesTextHeights = false;
  // Rows are ticked in select mode, and the lowest one may carry the quick-unsend button.
  bool ticksRows = false;
  // An album row's photos show their own ticks and numbers in select mode.
  bool albumPhotosTicked = false;
  // A bound row's item and model take the row's text colour too (not only the cell).
  bool colorsRowItems = false;
  // The cells ask about reactions (the button, the summary).
  bool reactions = false;
  // Text rows look their quoted messages up by global id.
  bool looksUpQuotes = false;
  // A bound row names its sender as the group's member (the view's group).
  bool namesMembers = false;
  // The row of one record may flash once when bound (flashedGlobalId).
  bool flashes = false;
  // Every showing places the go-down button again and hides it (else only the first).
  bool goDownResetsOnShowing = false;
};

// The kind's table, rows and plan as the view reads them once.
struct Binding {
  IMTableView* table = nullptr;
  QList<IMMessageUIModelPtr>* rows = nullptr;
  Plan plan;
  // The bubbles' widest when the view last measured every row; a resize forgets it.
  double measuredAtWidth = -1;
};

// Whether rows[index] is the lowest row that `allows`: it does and no row below it does.
template <typename Allows>
bool lowestAllowed(const QList<IMMessageUIModelPtr>& rows, qsizetype index, Allows&& allows) {
  if (index < 0 || index >= rows.size() || !allows(*rows[index])) return false;
  for (qsizetype below = index + 1; below < rows.size(); ++below)
    if (allows(*rows[below])) return false;
  return true;
}

}  // namespace chattable
