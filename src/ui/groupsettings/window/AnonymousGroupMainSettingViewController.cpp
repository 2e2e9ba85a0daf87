#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/groupmanage/members/EditGroupViewController.h"
#include "ui/groupmanage/subgroups/SubGroupListViewController.h"
#include "ui/groupsettings/chatroom/AnonymousChatroomSettingViewController.h"
#include "ui/groupsettings/pages/AnonymousGroupDescViewController.h"
#include "ui/groupsettings/window/GroupSettingsLater.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/rows/SettingItemTableRowView.h"

using Kind = ChatroomSettingRoom::Kind;

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// "Admin Settings"/"Members" for a manager, else "Members".
QString membersTitle(bool manager) {
  return manager ? QStringLiteral("%1/%2").arg(text("Admin Settings"), text("Members")) : text("Members");
}

}  // namespace

AnonymousGroupMainSettingViewController::AnonymousGroupMainSettingViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tableView_ = new QWidget(this);
  tableView_->setFixedWidth(220);
  listLayout_ = new QVBoxLayout(tableView_);
  listLayout_->setContentsMargins(0, 8, 0, 8);
  listLayout_->setSpacing(0);
  listLayout_->addStretch(1);
  layout->addWidget(tableView_);
  centerLineView_ = new QWidget(this);
  centerLineView_->setFixedWidth(1);
  widgetcolors::setBackground(centerLineView_, StyleUtil::colorWithHex(QStringLiteral("e6e9f2")));
  layout->addWidget(centerLineView_);
  rightContentView_ = new QWidget(this);
  paneLayout_ = new QVBoxLayout(rightContentView_);
  paneLayout_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rightContentView_, 1);
  setMinimumSize(820, 560);
  createDefaultItems();
  reloadList();
}

AnonymousGroupMainSettingViewController::~AnonymousGroupMainSettingViewController() = default;

void AnonymousGroupMainSettingViewController::setRoomInfo(const ChatroomSettingRoom& room) {
  roomInfo_ = room;
  createDefaultItems();
  changeViewType(currentIndex_);
  reloadList();
}

void AnonymousGroupMainSettingViewController::checkPreIndex() {
  if (preIndex_ == 0) return;
  setCurrentIndex(preIndex_);
  reloadList();
}

void AnonymousGroupMainSettingViewController::setCurrentIndex(qint32 index) {
  if (index == currentIndex_) return;
  currentIndex_ = index;
  changeViewType(index);
}

void AnonymousGroupMainSettingViewController::createDefaultItems() {
  QList<GroupSettingItem> items;
  const bool manager = roomInfo_.isManager();
  switch (roomInfo_.kind()) {
    case Kind::AnonymousGroup:
      items.append(GroupSettingItem::createItem(text("Secret Chat Name/Photo"), 1));
      items.append(GroupSettingItem::createItem(text("Secret Chat Description"), 2));
      items.append(GroupSettingItem::createItem(membersTitle(manager), 3));
      items.append(GroupSettingItem::createItem(text("Edit Personal Profile"), 4));
      items.append(GroupSettingItem::createItem(text("Chatroom Settings"), 5));
      if (manager) items.append(GroupSettingItem::createItem(text("Group Management"), 6));
      break;
    case Kind::Group:
      items.append(GroupSettingItem::createItem(text("Group Name/Profile Photo"), 1));
      items.append(GroupSettingItem::createItem(membersTitle(manager), 2));
      items.append(GroupSettingItem::createItem(text("Chatroom Settings"), 3));
      items.append(GroupSettingItem::createItem(text("Tags"), 4));
      if (manager)
        items.append(GroupSettingItem::createItem(roomInfo_.group()->mainGroupId.value_or(0) > 0
                                                      ? text("window_title_subgroup_management")
                                                      : text("Group Management"),
                                                  5));
      break;
    case Kind::Chat: {
      const bool hideout = roomInfo_.isPersonalHideout();
      if (!hideout) items.append(GroupSettingItem::createItem(text("Name / Note"), 1));
      items.append(GroupSettingItem::createItem(text("Chatroom Settings"), 2));
      if (!hideout) items.append(GroupSettingItem::createItem(text("Tags"), 3));
      break;
    }
    case Kind::None:
      break;
  }
  items_ = items;
}

// ---- Pages ----

void AnonymousGroupMainSettingViewController::changeViewType(qint32 page) {
  switch (roomInfo_.kind()) {
    case Kind::AnonymousGroup:
      changeAnonymousViewType(page);
      break;
    case Kind::Group:
      changeGroupViewType(page);
      break;
    default:
      changeChatViewType(page);
      break;
  }
}

void AnonymousGroupMainSettingViewController::changeAnonymousViewType(qint32 page) {
  const auto& hooks = groupsettingslater::later();
  const auto group = roomInfo_.group();
  switch (page) {
    case 1:
      addLaterPage(hooks.profilePage ? hooks.profilePage(roomInfo_, 1) : nullptr, "profile");
      break;
    case 2: {
      auto* description = new AnonymousGroupDescViewController;
      description->setGroupInfo(group);
      addNewVCToRight(description);
      break;
    }
    case 3:
      addLaterPage(hooks.anonymousMembersPage ? hooks.anonymousMembersPage(group) : nullptr, "anonymous members");
      break;
    case 4:
      addLaterPage(hooks.profilePage ? hooks.profilePage(roomInfo_, 0) : nullptr, "own profile");
      break;
    case 5: {
      auto* settings = new AnonymousChatroomSettingViewController;
      settings->setRoom(roomInfo_);
      addNewVCToRight(settings);
      break;
    }
    case 6: {
      auto* management = new GroupManagementViewController;
      management->isTempGroup = false;
      management->setRoom(group);
      addNewVCToRight(management);
      break;
    }
    case 7: {
      auto* subGroups = new SubGroupListViewController;
      subGroups->mainGroupInfo = group;
      addNewVCToRight(subGroups);
      break;
    }
    default:
      break;
  }
}

void AnonymousGroupMainSettingViewController::changeGroupViewType(qint32 page) {
  const auto& hooks = groupsettingslater::later();
  const auto group = roomInfo_.group();
  switch (page) {
    case 1:
      addLaterPage(hooks.profilePage ? hooks.profilePage(roomInfo_, 1) : nullptr, "profile");
      break;
    case 2: {
      auto* members = new EditGroupViewController;
      members->setSelectGroup(group);
      addNewVCToRight(members);
      break;
    }
    case 3: {
      auto* settings = new AnonymousChatroomSettingViewController;
      settings->setRoom(roomInfo_);
      addNewVCToRight(settings);
      break;
    }
    case 4:
      addLaterPage(hooks.tagsPage ? hooks.tagsPage(roomInfo_) : nullptr, "tags");
      break;
    case 5: {
      auto* management = new GroupManagementViewController;
      management->isTempGroup = group->disbandTimestamp.value_or(0) > 0;
      management->setRoom(group);
      addNewVCToRight(management);
      break;
    }
    case 6: {
      auto* subGroups = new SubGroupListViewController;
      subGroups->mainGroupInfo = group;
      addNewVCToRight(subGroups);
      break;
    }
    default:
      break;
  }
}

void AnonymousGroupMainSettingViewController::changeChatViewType(qint32 page) {
  const auto& hooks = groupsettingslater::later();
  switch (page) {
    case 1:
      addLaterPage(hooks.profilePage ? hooks.profilePage(roomInfo_, 1) : nullptr, "name and note");
      break;
    case 2: {
      auto* settings = new AnonymousChatroomSettingViewController;
      settings->setRoom(roomInfo_);
      addNewVCToRight(settings);
      break;
    }
    case 3:
      addLaterPage(hooks.tagsPage ? hooks.tagsPage(roomInfo_) : nullptr, "tags");
      break;
    default:
      break;
  }
}

void AnonymousGroupMainSettingViewController::addLaterPage(QWidget* page, const char* what) {
  if (page) {
    addNewVCToRight(page);
    return;
  }
  DLogDebug("group settings: no %s page to show", what);
  if (QWidget* previous = tempController_) previous->deleteLater();
  tempController_ = nullptr;
}

void AnonymousGroupMainSettingViewController::addNewVCToRight(QWidget* controller) {
  if (QWidget* previous = tempController_) {
    previous->hide();
    previous->deleteLater();
  }
  tempController_ = controller;
  controller->setParent(rightContentView_);
  paneLayout_->addWidget(controller);
  controller->show();
}

// ---- List ----

QList<SettingItemTableRowView*> AnonymousGroupMainSettingViewController::rowViews() const {
  QList<SettingItemTableRowView*> views;
  for (int i = 0; i < listLayout_->count(); ++i)
    if (auto* row = qobject_cast<SettingItemTableRowView*>(listLayout_->itemAt(i)->widget())) views.append(row);
  return views;
}

void AnonymousGroupMainSettingViewController::reloadList() {
  for (SettingItemTableRowView* view : rowViews()) {
    view->hide();
    listLayout_->removeWidget(view);
    view->deleteLater();
  }
  for (int row = 0; row < items_.size(); ++row) {
    auto* view = new SettingItemTableRowView(tableView_);
    view->setFixedHeight(60);
    auto* cell = new SettingItemCellView();
    cell->itemLabel->setText(items_[row].title);
    cell->arrowImageView->hide();
    view->setCell(cell);
    view->setIsSelecting(items_[row].item == currentIndex_);
    view->clicked = [this, row] { tableViewSelectionDidChange(row); };
    listLayout_->insertWidget(row, view);
    view->show();
  }
}

void AnonymousGroupMainSettingViewController::tableViewSelectionDidChange(int row) {
  if (row < 0 || row >= items_.size()) return;
  setCurrentIndex(items_[row].item);
  reloadList();
}

void AnonymousGroupMainSettingViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  checkPreIndex();
}
