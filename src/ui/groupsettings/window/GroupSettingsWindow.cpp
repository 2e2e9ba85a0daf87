#include "ui/groupsettings/window/GroupSettingsWindow.h"

#include "core/foundation/BundleEx.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsettings/ChatroomSettingRoom.h"
#include "core/rooms/Contact.h"
#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

const QString kRoomInfoKey = QStringLiteral("roomInfo");
const QString kPreIndexKey = QStringLiteral("preIndex");

}  // namespace

GroupSettingsWindow::GroupSettingsWindow() = default;

GroupSettingsWindow::~GroupSettingsWindow() {
  closeAll();
}

QString GroupSettingsWindow::titleFor(const ChatroomSettingRoom& room) {
  switch (room.kind()) {
    case ChatroomSettingRoom::Kind::AnonymousGroup:
      return foundation::localized(QStringLiteral("Secret Chat Settings"));
    case ChatroomSettingRoom::Kind::Group:
      return foundation::localized(QStringLiteral("Group Settings"));
    case ChatroomSettingRoom::Kind::Chat:
      return room.contact()->searchKey();
    case ChatroomSettingRoom::Kind::None:
      break;
  }
  return QString();
}

void GroupSettingsWindow::open(const QVariantMap& userInfo, QWidget* over) {
  const ChatroomSettingRoom room = ChatroomSettingRoom::fromVariant(userInfo.value(kRoomInfoKey));
  const QString title = titleFor(room);
  if (const auto group = room.group(); group && group->memberList.isEmpty()) groupmembers::reloadMemberList(group);
  if (!windowController_ || !viewController_) {
    windowpresent::closeAndDrop(windowController_);
    windowpresent::adopt(windowController_, viewController_, title, new AnonymousGroupMainSettingViewController);
  }
  windowController_->setTitleStr(title);
  viewController_->setRoomInfo(room);
  if (userInfo.contains(kPreIndexKey)) viewController_->setPreIndex(userInfo.value(kPreIndexKey).toInt());
  viewController_->checkPreIndex();
  windowpresent::present(windowController_, over, windowpresent::Place::CentreWhenHidden);
}

void GroupSettingsWindow::closeAll() {
  windowpresent::closeAndDrop(windowController_);
  viewController_ = nullptr;
}
