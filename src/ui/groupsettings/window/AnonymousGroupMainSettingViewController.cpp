#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "ui/foundation/Palette.h"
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

constexpr int kListWidth = 220;
// A language with longer entries widens the list up to this; the page keeps its width.
constexpr int kMaxListWidth = 300;
constexpr int kPaneWidth = 639;
constexpr int kMinimumPaneWidth = 599;

// The list's width for the longest entry any conversation may show, so that the window keeps
// its width from one conversation to the next.
int listWidth() {
  const QStringList titles{text("Secret Chat Name/Photo"),
                           text("Secret Chat Description"),
                           membersTitle(true),
                           text("Edit Personal Profile"),
                           text("Chatroom Settings"),
                           text("Group Management"),
                           text("Group Name/Profile Photo"),
                           text("window_title_subgroup_management"),
                           text("Tags"),
                           text("Name / Note")};
  return SettingItemCellView::columnWidthFor(titles, kListWidth, kMaxListWidth);
}

}  // namespace

AnonymousGroupMainSettingViewController::AnonymousGroupMainSettingViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tableView_ = new QWidget(this);
  tableView_->setFixedWidth(listWidth());
  listLayout_ = new QVBoxLayout(tableView_);
  listLayout_->setContentsMargins(0, 8, 0, 8);
  listLayout_->setSpacing(0);
  listLayout_->addStretch(1);
  layout->addWidget(tableView_);
  centerLineView_ = new QWidget(this);
  centerLineView_->setFixedWidth(1);
  widgetcolors::setBackground(centerLineView_, palette::selectedBackground());
  layout->addWidget(centerLineView_);
  rightContentView_ = new QWidget(this);
  paneLayout_ = new QVBoxLayout(rightContentView_);
  paneLayout_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rightContentView_, 1);
  setMinimumSize(tableView_->minimumWidth() + 1 + kMinimumPaneWidth, 560);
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
  // The groups' entries are numbered in order from 1; a chat's numbers stay when some are hidden.
  QStringList titles;
  switch (roomInfo_.kind()) {
    case Kind::AnonymousGroup:
      titles = {text("Secret Chat Name/Photo"), text("Secret Chat Description"), membersTitle(manager),
                text("Edit Personal Profile"), text("Chatroom Settings")};
      if (manager) titles.append(text("Group Management"));
      break;
    case Kind::Group:
      titles = {text("Group Name/Profile Photo"), membersTitle(manager), text("Chatroom Settings"), text("Tags")};
      if (manager)
        titles.append(roomInfo_.group()->mainGroupId.value_or(0) > 0 ? text("window_title_subgroup_management")
                                                                     : text("Group Management"));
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
  for (qsizetype i = 0; i < titles.size(); ++i)
    items.append(GroupSettingItem::createItem(titles[i], static_cast<qint32>(i + 1)));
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
  const auto group = roomInfo_.group();
  switch (page) {
    case 1:
      return showProfilePage(1, "profile");
    case 2: {
      auto* description = new AnonymousGroupDescViewController;
      description->setGroupInfo(group);
      return addNewVCToRight(description);
    }
    case 3: {
      const auto& hooks = groupsettingslater::later();
      return addLaterPage(hooks.anonymousMembersPage ? hooks.anonymousMembersPage(group) : nullptr,
                          "anonymous members");
    }
    case 4:
      return showProfilePage(0, "own profile");
    case 5:
      return showChatroomSettingsPage();
    case 6:
      return showManagementPage(false);
    case 7:
      return showSubGroupsPage();
    default:
      return;
  }
}

void AnonymousGroupMainSettingViewController::changeGroupViewType(qint32 page) {
  const auto group = roomInfo_.group();
  switch (page) {
    case 1:
      return showProfilePage(1, "profile");
    case 2: {
      auto* members = new EditGroupViewController;
      members->setSelectGroup(group);
      return addNewVCToRight(members);
    }
    case 3:
      return showChatroomSettingsPage();
    case 4:
      return showTagsPage();
    case 5:
      return showManagementPage(group->disbandTimestamp.value_or(0) > 0);
    case 6:
      return showSubGroupsPage();
    default:
      return;
  }
}

void AnonymousGroupMainSettingViewController::changeChatViewType(qint32 page) {
  switch (page) {
    case 1:
      return showProfilePage(1, "name and note");
    case 2:
      return showChatroomSettingsPage();
    case 3:
      return showTagsPage();
    default:
      return;
  }
}

void AnonymousGroupMainSettingViewController::showProfilePage(qint32 mode, const char* what) {
  const auto& hooks = groupsettingslater::later();
  addLaterPage(hooks.profilePage ? hooks.profilePage(roomInfo_, mode) : nullptr, what);
}

void AnonymousGroupMainSettingViewController::showTagsPage() {
  const auto& hooks = groupsettingslater::later();
  addLaterPage(hooks.tagsPage ? hooks.tagsPage(roomInfo_) : nullptr, "tags");
}

void AnonymousGroupMainSettingViewController::showChatroomSettingsPage() {
  auto* settings = new AnonymousChatroomSettingViewController;
  settings->setRoom(roomInfo_);
  addNewVCToRight(settings);
}

void AnonymousGroupMainSettingViewController::showManagementPage(bool isTempGroup) {
  auto* management = new GroupManagementViewController;
  management->isTempGroup = isTempGroup;
  management->setRoom(roomInfo_.group());
  addNewVCToRight(management);
}

void AnonymousGroupMainSettingViewController::showSubGroupsPage() {
  auto* subGroups = new SubGroupListViewController;
  subGroups->mainGroupInfo = roomInfo_.group();
  addNewVCToRight(subGroups);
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
    // An entry longer than the widest list allows takes a second line rather than being cut.
    cell->itemLabel->setWordWrap(true);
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

QSize AnonymousGroupMainSettingViewController::sizeHint() const {
  return {tableView_->minimumWidth() + 1 + kPaneWidth, 600};
}

void AnonymousGroupMainSettingViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  checkPreIndex();
}
