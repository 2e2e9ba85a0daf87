#pragma once
// The members of a group (or anonymous group) who are banned from speaking, each with a menu to
// lift the ban (or to ban again). The service is asked directly; the group's member list follows
// its confirmed answer, so a released member leaves the list at once. GUI thread only.
#include <QList>
#include <QPointer>
#include <functional>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/members/GroupContactsWait.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class QMenu;

class GroupBanMemberListViewController : public DNMRAlertBaseViewController, public GroupMemberCellViewDelegate {
  Q_OBJECT

 public:
  explicit GroupBanMemberListViewController(QWidget* parent = nullptr);
  ~GroupBanMemberListViewController() override;

  void setSelectGroup(const GroupInfoPtr& group);
  const GroupInfoPtr& selectGroup() const { return selectGroup_; }
  std::function<void()> closeWindowCompletion;

  const QList<ContactPtr>& members() const { return members_; }
  // The member contacts are still being read; the list fills when they come.
  bool membersLoading() const { return memberContacts_.loading(); }
  GroupMemberTable* tableView() const { return tableView_; }
  // The menu item of a row: "Banned release" for a banned member, else "Banned".
  QString menuItemKey(int row) const;

  void loadData();
  void banMemeber(int row);
  void unBanMemeber(int row);
  void doUpdateMember(const QString& accountName, bool banned);

  // GroupMemberCellViewDelegate
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override;

  using DNMRAlertBaseViewController::showAlert;

 private:
  void configureRow(GroupMemberCellView& cell, int row);
  void groupInfoUpdate(const platform::Notification& notification);
  void closeSelf();

  GroupInfoPtr selectGroup_;
  QList<ContactPtr> members_;
  GroupContactsWait memberContacts_{*this};
  quint64 rowReadGeneration_ = 0;
  GroupMemberTable* tableView_ = nullptr;
  QPointer<QMenu> menu_;
  QList<platform::NotificationCenter::ObserverToken> observers_;
};
