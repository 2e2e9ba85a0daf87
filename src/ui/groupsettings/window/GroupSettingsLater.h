#pragma once
// Pages of the settings window that are built elsewhere, each made anew for the conversation
// shown: the name and photo page (mode 1) and the own nickname and photo page of an anonymous
// group (mode 0), the members page of an anonymous group and the conversation's tags page. A maker that is unset, or
// that makes nothing, leaves the pane empty (logged). Registered once at start on the GUI thread.
#include <QtGlobal>
#include <functional>
#include <memory>

#include "core/groupsettings/ChatroomSettingRoom.h"

class GroupInfo;
class QWidget;

namespace groupsettingslater {

struct Later {
  // The page takes the conversation (setRoomInfo) and the mode.
  std::function<QWidget*(const ChatroomSettingRoom& room, qint32 mode)> profilePage;
  // The page takes the anonymous group (setGroupInfo).
  std::function<QWidget*(const std::shared_ptr<GroupInfo>& group)> anonymousMembersPage;
  // The page takes the conversation (setRoom).
  std::function<QWidget*(const ChatroomSettingRoom& room)> tagsPage;
};

void setLater(Later later);
const Later& later();

}  // namespace groupsettingslater
