#pragma once
// The room's scheduled-message list of the one-to-one and group chat views: one list per view,
// kept with the view and shown in a window of its own; each reload of the chat's scheduled
// messages pushes the pending list into it. GUI thread.
#include <vector>

#include "core/schedule/BVScheduleModel.h"
#include "ui/chat/ChatScheduleMode.h"

class BaseMessageViewController;

namespace app::schedulelistwindow {

// The room as the scheduling model takes it.
BVScheduleModel::RoomObject roomObject(const chatschedule::Room& room);

// Opens (or raises) the view's list for the room; `reload` runs after a schedule was cancelled
// or its record deleted.
void show(BaseMessageViewController& view, const chatschedule::Room& room, std::function<void()> reload);
// The pending list of the latest reload, kept for the view's list (shown when it opens).
void push(BaseMessageViewController& view, const BVScheduleModel::Records& records);
// Closes the view's list window (the list stays for the next showing).
void close(BaseMessageViewController& view);

}  // namespace app::schedulelistwindow
