#pragma once
// The members view of one group: a header with the group's photo and name, a search field, the
// member list with a role badge on each row, an add button that opens the invitation window, and
// a per-row menu through which the user changes roles, bans, removes or leaves. Shown in a window
// of its own ("MainVCPopupEditGroupVC") and as the members page of the group settings window,
// which hands it the group through setSelectGroup(). Also the contact card's performer of member
// operations. The service decides who may act; its refusals are shown. GUI thread only; replies
// come back on it and are dropped once the view is gone.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/MemberInfoGroupDelegate.h"
#include "ui/groupmanage/members/GroupContactsWait.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class CustomTittleWindowController;
class GroupInviteContactViewController;
class GroupMemberInfoViewModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class EditGroupViewController : public DNMRAlertBaseViewController,
                                public GroupMemberCellViewDelegate,
                                public MemberInfoGroupDelegate {
  Q_OBJECT

 public:
  // What a row-menu item does.
  enum class MenuAction {
    SetAdmin,
    RemoveAdmin,
    UnBan,
    Ban,
    Leave,
    RemoveMember,
    TransferRoot,
  };
  struct MenuItem {
    QString key;
    MenuAction action;
  };

  explicit EditGroupViewController(QWidget* parent = nullptr);
  ~EditGroupViewController() override;

  // --- Inputs ---
  // Null is ignored. Shows the group, closes an open invitation window, and for a group the user
  // has not joined hides the header area and the add button.
  void setSelectGroup(const GroupInfoPtr& group);
  const GroupInfoPtr& selectGroup() const { return selectGroup_; }
  // The invitation window for the group (made once, then raised).
  void showInviteVC();
  // Called after the view closed its window itself.
  std::function<void()> closeWindowCompletion;

  // --- What the view shows ---
  void reloadUI();
  // The rows shown: the search result while searching, else every member.
  const QList<ContactPtr>& shownMembers() const { return searching_ ? searchResult_ : members_; }
  const QList<ContactPtr>& members() const { return members_; }
  bool searching() const { return searching_; }
  int selfPosition() const { return selfPosition_; }
  bool haveAdmin() const { return haveAdmin_; }
  bool contactKicking() const { return contactKicking_; }
  // The member and bot contacts are still being read; the list fills when they come.
  bool membersLoading() const { return memberContacts_.loading(); }
  // The own identity: the login account name, or the anonymous name in an anonymous group.
  QString ownIdentity() const;
  // The own identity holds position 9, 10 or 11.
  bool isAdmin() const;
  bool isBannedMember(const ContactPtr& contact) const;
  // The items the row's menu offers, in order.
  QList<MenuItem> rowMenuItems(int row) const;
  GroupMemberTable* tableView() const { return tableView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  QPushButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  BVStyleButton* addBtn() const { return addBtn_; }
  QWidget* topBackGroupView() const { return topBackGroupView_; }
  QLabel* groupNameLabel() const { return groupNameLabel_; }
  QLabel* groupMemberTipLabel() const { return groupMemberTipLabel_; }
  // The header's initials ("G" for no name) and whether the photo shows instead.
  const QString& headerInitials() const { return headerInitials_; }
  bool headerShowsPhoto() const { return headerShowsPhoto_; }
  CustomTittleWindowController* inviteWindowController() const { return inviteWindowController_; }
  GroupMemberInfoViewModel* viewModel() const { return groupMemberInfoViewModel_; }

  // --- Actions ---
  void searchDataSourceAndUpdateTableView();
  void cancelSearchAction();
  void addBtnAction();
  void photoBtnAction();
  // The crop sheet for a chosen picture (a later part's window, through its hook).
  void openCropImageWindow(const QImage& image);
  void onAvatarImageView();
  // The cropped new photo; null is ignored.
  void uploadImageSuccess(const QImage& image);
  // The row menu's item for the row (as the menu's action does).
  void performMenuAction(MenuAction action, int row);
  void closeSelf();

  // GroupMemberCellViewDelegate
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override;
  void groupMemberCellViewAction(GroupMemberCellView* cell) override;

  // MemberInfoGroupDelegate
  void memberInfoSetAdminStateForContact(const ContactPtr& contact, bool setAdmin, Done done) override;
  void memberInfoSetBannedStateForContact(const ContactPtr& contact, bool setBanned, Done done) override;
  void memberInfoKickMemberForContact(const ContactPtr& contact, Done done) override;

  // --- Member actions ---
  void setPosition(const ContactPtr& contact, int position, int row);
  void changeBotAccount(const ContactPtr& contact, int position);
  void setMemberPosition(const ContactPtr& contact, int position, Done done = {});
  void removeMember(int row);
  void doUpdateMember(const QString& accountName, bool banned, bool isAnonymous, Done done = {});
  void leaveGroup();
  void transferRoot(int row);
  void showRootLeaveAlert();
  void showTransferRoot();

  using DNMRAlertBaseViewController::showAlert;

 public Q_SLOTS:
  void didCloseWindow(CustomTittleWindowController* windowController) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cutsomUI();
  void reloadHeader();
  void showHeaderPhoto(const QImage& image);
  void showHeaderInitials();
  void reloadNormalMemberUI();
  void showMembers();
  void updateMemberCountLabel();
  void configureRow(GroupMemberCellView& cell, int row);
  void showContactInfo(const ContactPtr& contact);
  void groupInfoUpdate(const platform::Notification& notification);
  void logout();
  ContactPtr contactAt(int row) const;
  int positionOf(const ContactPtr& contact) const;
  bool isOwnContact(const ContactPtr& contact) const;
  void removeFromGroup_Kick(const ContactPtr& contact);
  void removeFromBot_Kick(const ContactPtr& contact);
  void afterLeave(qint64 status);

  GroupInfoPtr selectGroup_;
  QList<ContactPtr> members_;
  QList<ContactPtr> searchResult_;
  bool searching_ = false;
  int selfPosition_ = 0;
  bool haveAdmin_ = false;
  bool contactKicking_ = false;
  GroupContactsWait memberContacts_{*this};
  quint64 rowReadGeneration_ = 0;
  QImage ownAvatar_;
  QString headerInitials_;
  bool headerShowsPhoto_ = false;
  QImage headerPhoto_;
  qint64 headerPhotoGroupId_ = 0;  // the group whose photo the header shows

  GroupMemberInfoViewModel* groupMemberInfoViewModel_ = nullptr;
  QPointer<CustomTittleWindowController> inviteWindowController_;
  QPointer<CustomTittleWindowController> editContactWindowController_;
  QPointer<QMenu> rowMenu_;

  QWidget* topBackGroupView_ = nullptr;
  QLabel* avatarImageView_ = nullptr;
  QLabel* groupNameLabel_ = nullptr;
  QLabel* groupMemberTipLabel_ = nullptr;
  QWidget* lineView_ = nullptr;
  QWidget* searchContentView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  QPushButton* cancelSearchBtn_ = nullptr;
  QPushButton* photoBtn_ = nullptr;
  GroupMemberTable* tableView_ = nullptr;
  BVStyleButton* addBtn_ = nullptr;
  QList<platform::NotificationCenter::ObserverToken> observers_;
};
