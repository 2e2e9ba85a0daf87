/*
 * Shows the banned members of one group and changes their ban through a row menu. Setting the
 * group leads to loadData, which waits for the contacts and then refills the table from the group
 * record. A ban change goes to the service first, and the list reloads only on an OK answer. Group
 * announcements take a longer path: the group is reread, and only the newest read may reload the
 * list. Logging out closes the window.
 */
#include "ui/groupmanage/members/GroupBanMemberListViewController.h"

#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>

#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberBan.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupContactsRead.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"

using namespace groupmembertexts;

GroupBanMemberListViewController::GroupBanMemberListViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("GroupBanMemberListViewController"));
  // A QWidget subclass paints a style sheet background only with this attribute. The object name
  // selector keeps the colour from spreading to child widgets.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#GroupBanMemberListViewController { background: #%1; }").arg(kBackgroundColor));
  resize(380, 480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 8);
  tableView_ = new GroupMemberTable(this);
  tableView_->cellDelegate = this;
  // The table asks for its rows through these callbacks, so members_ must be changed before
  // reloadData is called.
  tableView_->numberOfRows = [this] { return static_cast<int>(members_.size()); };
  tableView_->viewForRow = [this](GroupMemberCellView& cell, int row) { configureRow(cell, row); };
  layout->addWidget(tableView_);
  QPointer<GroupBanMemberListViewController> weakSelf(this);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Both observers are delivered on the main queue and hold the view weakly, because a
  // notification may already be queued when the view goes away.
  observers_ << center.addObserver(foundation::kUserLogoutNotification, QVariant(), platform::DispatchQueue::main(),
                                   [weakSelf](const platform::Notification&) {
                                     if (weakSelf) weakSelf->closeSelf();
                                   });
  observers_ << center.addObserver(foundation::kMessageUpdatedImmediateNotification, QVariant(),
                                   platform::DispatchQueue::main(), [weakSelf](const platform::Notification& n) {
                                     if (weakSelf) weakSelf->groupInfoUpdate(n);
                                   });
}

GroupBanMemberListViewController::~GroupBanMemberListViewController() {
  // The notification center outlives this view, so each stored token has to be given back.
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void GroupBanMemberListViewController::setSelectGroup(const GroupInfoPtr& group) {
  selectGroup_ = group;
  loadData();
}

void GroupBanMemberListViewController::loadData() {
  // Without a group the table is emptied at once. With one, the old rows stay until the contacts
  // are in.
  if (!selectGroup_) {
    members_.clear();
    tableView_->reloadData();
    return;
  }
  QPointer<GroupBanMemberListViewController> weakSelf(this);
  const GroupInfoPtr group = selectGroup_;
  memberContacts_.wait(group, [weakSelf, group] {
    weakSelf->members_ = group->getBannedMemberUsers();
    weakSelf->tableView_->reloadData();
  });
}

void GroupBanMemberListViewController::configureRow(GroupMemberCellView& cell, int row) {
  // A row past the end, or no group, leaves the cell as it is.
  if (row < 0 || row >= members_.size() || !selectGroup_) return;
  const ContactPtr contact = members_.at(row);
  cell.type = 1;
  cell.setData(contact, false);
  const int position = selectGroup_->memberPositionWithUserName(contact->accountName).toInt();
  cell.setPositionHidden(false);
  if (position == groupmembers::kPositionAdmin)
    cell.setPositionText(foundation::localized(kAdminKey));
  else if (position == groupmembers::kPositionOwner)
    cell.setPositionText(foundation::localized(kOwnerKey));
  else if (position == groupmembers::kPositionCreator)
    cell.setPositionText(foundation::localized(kCreatorKey));
  else {
    cell.setPositionText(QString());
    // A plain member has no title, so the text is cleared and the label hidden. Cells are
    // configured again on reload, and an old title would otherwise remain.
    cell.setPositionHidden(true);
  }
  const bool own = contact->accountName == LoginManager::instance().loginAccountName();
  // The creator's row has no menu button for other viewers, but the creator still gets one on
  // their own row. Rows of other positions always show it.
  cell.setDeleteBtnHidden(position == groupmembers::kPositionCreator && !own);
  if (own) cell.setDeleteBtnHidden(false);
  cell.setDeleteBtnImage(GroupMemberCellView::kMenuImage);
  cell.enableFakeButtonCursor(!own);
}

QString GroupBanMemberListViewController::menuItemKey(int row) const {
  // The empty key means that there is no menu for this row; the button handler stops on it.
  if (row < 0 || row >= members_.size() || !selectGroup_) return QString();
  return groupmembers::isBannedMember(*selectGroup_, members_.at(row)->accountName) ? kBannedReleaseKey : kBannedKey;
}

void GroupBanMemberListViewController::groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) {
  if (!cell) return;
  const int row = cell->row;
  const QString key = menuItemKey(row);
  if (key.isEmpty()) return;
  // menu_ is a QPointer, so it turns null by itself once a closed menu has deleted itself.
  if (menu_) menu_->deleteLater();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* item = menu->addAction(foundation::localized(key));
  // The direction is fixed when the menu is built, so a click does what the entry's label said
  // even if the ban state has changed since.
  const bool release = key == kBannedReleaseKey;
  connect(item, &QAction::triggered, this, [this, row, release] {
    if (release)
      unBanMemeber(row);
    else
      banMemeber(row);
  });
  menu_ = menu;
  menu->popup(QCursor::pos());
}

void GroupBanMemberListViewController::banMemeber(int row) {
  // The range is checked again because the list may have shrunk while the menu was open.
  if (row >= 0 && row < members_.size()) doUpdateMember(members_.at(row)->accountName, true);
}

void GroupBanMemberListViewController::unBanMemeber(int row) {
  if (row >= 0 && row < members_.size()) doUpdateMember(members_.at(row)->accountName, false);
}

void GroupBanMemberListViewController::doUpdateMember(const QString& accountName, bool banned) {
  QPointer<GroupBanMemberListViewController> weakSelf(this);
  groupmembers::setMemberSpeak(selectGroup_, accountName, banned, [weakSelf](const QString& errorText, qint64 status) {
    if (!weakSelf) return;
    // Only a null string means no error text; an empty but non-null one would still raise an
    // alert.
    if (!errorText.isNull()) return weakSelf->showAlert(errorText);
    // Any other status: nothing shown, nothing changed.
    if (status == groupmembers::kStatusOK) weakSelf->loadData();
  });
}

void GroupBanMemberListViewController::groupInfoUpdate(const platform::Notification& notification) {
  // A notification without a type reads as 0 and is ignored like other types.
  if (notification.userInfo.value(engine::hub::kTypeKey).toInt() != 4) return;
  const GroupInfoPtr changed = notification.userInfo.value(engine::hub::kChatKey).value<GroupInfoPtr>();
  // The id must be present before comparing, since two unset optionals compare equal and would
  // pass as the same group.
  if (!changed || !selectGroup_ || !changed->groupId || changed->groupId != selectGroup_->groupId) return;
  // The row is read again off the GUI thread; a newer announcement's read takes the place of this one.
  const GroupInfoPtr group = selectGroup_;
  // Each announcement takes a new number. If two arrive in a row, they get 1 and 2, and when the
  // first read ends it finds 2 stored and doesn't reload.
  const quint64 generation = ++rowReadGeneration_;
  QPointer<GroupBanMemberListViewController> weakSelf(this);
  groupcontacts::reread(group, weakSelf, [weakSelf, group, generation] {
    if (weakSelf && weakSelf->selectGroup_ == group && weakSelf->rowReadGeneration_ == generation) weakSelf->loadData();
  });
}

void GroupBanMemberListViewController::closeSelf() {
  // When the view is its own top-level window there is no host to close, and only the completion
  // runs.
  if (QWidget* host = window(); host && host != this) host->close();
  if (closeWindowCompletion) closeWindowCompletion();
}
