#pragma once
// The members page of a secret chat: the group's photo and name, a tab bar (admins, members) for
// users who hold a role, the member list in which everyone is shown under the nickname and photo
// of this group only, and a bottom button that adds admins or invites through the group's link.
// Each row's menu changes roles, removes members and bots, bans, hands over ownership or leaves.
// The group settings window hosts it and hands it the group through setGroupInfo(). The service
// decides who may act; its refusals are shown. GUI thread only; replies come back on it and are
// dropped once the page is gone.
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/anongroup/AnonymousGroupMemberRules.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/members/GroupContactsWait.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class AnonymousGroupAddModel;
class BVStyleButton;
class CustomTittleWindowController;
class GroupMemberInfoViewModel;
class NameAvatarView;
class QLabel;
class QPushButton;

class AnonymousGroupMemberViewController : public DNMRAlertBaseViewController, public GroupMemberCellViewDelegate {
  Q_OBJECT

 public:
  explicit AnonymousGroupMemberViewController(QWidget* parent = nullptr);
  ~AnonymousGroupMemberViewController() override;

  // --- Inputs ---
  // The group shown; null is ignored.
  void setGroupInfo(const GroupInfoPtr& group);
  const GroupInfoPtr& groupInfo() const { return groupInfo_; }
  // Called after the page closed its window itself (a leave).
  std::function<void()> closeWindowCompletion;

  // --- What the page shows ---
  void getImageAndInfo();
  int sourceType() const { return sourceType_; }
  void setSourceType(int type);
  void reloadDataSource();
  const QList<ContactPtr>& dataSource() const { return dataSource_; }
  int selfPosition() const { return selfPosition_; }
  bool haveAdmin() const { return haveAdmin_; }
  bool contactKicking() const { return contactKicking_; }
  // The member contacts are still being read; the page fills when they come.
  bool membersLoading() const { return roleContacts_.loading() || rowContacts_.loading(); }
  QString ownIdentity() const;
  bool isBannedMember(const ContactPtr& contact) const;
  QList<anongroupmembers::MenuItem> rowMenuItems(int row) const;

  GroupMemberTable* tableView() const { return tableView_; }
  QWidget* segmentContentView() const { return segmentContentView_; }
  QWidget* adminSelectLine() const { return adminSelectLine_; }
  QWidget* memberSelectLine() const { return memberSelectLine_; }
  QPushButton* adminButton() const { return adminButton_; }
  QPushButton* memberButton() const { return memberButton_; }
  BVStyleButton* bottomButton() const { return bottomButton_; }
  QLabel* nameLabel() const { return nameLabel_; }
  NameAvatarView* nameAvatarContentView() const { return nameAvatarContentView_; }
  AnonymousGroupAddModel* model() const { return model_; }
  GroupMemberInfoViewModel* groupMemberInfoViewModel() const { return groupMemberInfoViewModel_; }
  QMenu* rowMenu() const { return rowMenu_; }

  // --- Actions ---
  void onAdminButton() { setSourceType(anongroupmembers::kSourceAdmins); }
  void onMemberButton() { setSourceType(anongroupmembers::kSourceMembers); }
  void onBottomButton();
  void performMenuAction(anongroupmembers::Action action, int row);
  void setPosition(int row, int position);
  void changeBotAccount(const ContactPtr& contact, int position);
  void doUpdateMember(const ContactPtr& contact, bool banned);
  void removeMember(int row);
  void leaveGroup();
  void transferRoot(int row);
  void showRootLeaveAlert();
  void showTransferRoot();
  void showAddAdmin();
  void showForward();
  void closeSelf();

  // GroupMemberCellViewDelegate
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override;
  void groupMemberCellViewAction(GroupMemberCellView* cell) override;

  using DNMRAlertBaseViewController::showAlert;

 public Q_SLOTS:
  void didCloseWindow(CustomTittleWindowController* windowController) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void customUI();
  void reloadUI();
  void configureRow(GroupMemberCellView& cell, int row);
  anongroupmembers::RowFacts factsFor(const ContactPtr& contact) const;
  ContactPtr contactAt(int row) const;
  int positionOf(const ContactPtr& contact) const;
  void afterPositionReply(bool ok, qint64 status);
  void removeFromGroup_Kick(const ContactPtr& contact);
  void removeFromBot_Kick(const ContactPtr& contact);
  void roomChanged(const platform::Notification& notification);
  // The chooser window in the base class's slot, made on first use.
  class ChooseContactViewController* chooser(const QString& title);

  GroupInfoPtr groupInfo_;
  AnonymousGroupAddModel* model_ = nullptr;
  GroupMemberInfoViewModel* groupMemberInfoViewModel_ = nullptr;
  QList<ContactPtr> dataSource_;
  int selfPosition_ = 0;
  int sourceType_ = 0;
  bool haveAdmin_ = false;
  bool contactKicking_ = false;
  // The role facts and the rows each wait for the member contacts; a later wait of either kind
  // takes the place of an earlier one.
  GroupContactsWait roleContacts_{*this};
  GroupContactsWait rowContacts_{*this};
  quint64 rowReadGeneration_ = 0;
  QPointer<QMenu> rowMenu_;

  QLabel* avatarImageView_ = nullptr;
  NameAvatarView* nameAvatarContentView_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QWidget* segmentContentView_ = nullptr;
  QPushButton* adminButton_ = nullptr;
  QPushButton* memberButton_ = nullptr;
  QWidget* adminSelectLine_ = nullptr;
  QWidget* memberSelectLine_ = nullptr;
  GroupMemberTable* tableView_ = nullptr;
  BVStyleButton* bottomButton_ = nullptr;
  QList<platform::NotificationCenter::ObserverToken> observers_;
};
