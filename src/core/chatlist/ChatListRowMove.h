#pragma once
// One changed chat of "All" put in its place without reading the whole list: the chat's row is
// read the way the whole load reads it, and moved where the whole load's order puts it. Either
// step answers empty whenever it cannot be sure that the result equals the whole load's; the
// caller then loads the whole list.
#include <QList>
#include <optional>

#include "core/chatlist/ChatListData.h"

namespace chatlist {

// Off the main thread. The chat's row as the whole load of the snapshot's "All" would list it,
// marked by the snapshot's expiry tables: a favourite room, a room with messages among the rooms
// whose stored last update is newest, a joined favourite group, or a joined group among the newest
// groups. Empty for any other chat (not listed, listed twice, only listed for its draft, a
// broadcast list, a filter other than "All") and when nothing could be read. One read transaction
// on the read-only pool.
std::optional<ChatListRow> readChangedRowOfAll(const ChatListFilterSnapshot& snapshot, RowKind kind, qint64 id);

// The shown list (a whole load's result, in display order) with the chat's row replaced by
// `fresh` at the place the display order gives it. Empty when the chat is not shown exactly once,
// when another row equals `fresh` in every sort key (the whole load's order then depends on the
// source lists), or when the shown list is not in display order around that place.
std::optional<QList<ChatListRow>> moveChangedRow(const QList<ChatListRow>& shown, const ChatListRow& fresh,
                                                 bool disableDraftSync);

}  // namespace chatlist
