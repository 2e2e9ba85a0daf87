#pragma once
// Work of group management built elsewhere: the chat-room settings model's re-dating of a group's
// stored messages for a new delete time. An unset hook is logged and does nothing. Registered once
// at start on the GUI thread.
#include <QtGlobal>
#include <functional>
#include <memory>

class GroupInfo;

namespace groupmanagelater {

struct Later {
  // After a new delete time was accepted by the service and stored; GUI thread.
  std::function<void(const std::shared_ptr<GroupInfo>& group, qint64 seconds)> updateGroupDeleteTime;
};

void setLater(Later later);
const Later& later();

}  // namespace groupmanagelater
