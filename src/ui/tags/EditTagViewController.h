#pragma once
// The tag editing window's content: the tag's name with a rename in place, its members with a
// search, a remove button each and a click that opens the member, an add button that opens the
// creation window in add mode for this tag, and a chat button that closes the window. Each rename
// and removal goes to the service at once and is stored once accepted. Follows every tag change.
#include <QPointer>
#include <functional>

#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/members/GroupMemberCellView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class CreateTagViewController;
class CustomTittleWindowController;
class ProgressIndicatorView;
class QLabel;
class QLineEdit;
class QPushButton;
class TagMemberTable;

class EditTagViewController : public DNMRAlertBaseViewController, private GroupMemberCellViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kNameLimit = 30;

  explicit EditTagViewController(QWidget* parent = nullptr);
  ~EditTagViewController() override;

  // Null is ignored; shows the tag and closes an open add-members window.
  void setSelectTag(const TagPtr& tag);
  const TagPtr& selectTag() const { return selectTag_; }
  void reloadUI();
  std::function<void()> closeWindowCompletion;
  // Runs when the members have been read (tests).
  std::function<void()> membersLoaded;

  const QList<tags::Member>& members() const { return members_; }
  // The members shown: the search results while searching.
  QList<tags::Member> shownMembers() const;
  QLabel* groupNameLabel() const { return groupNameLabel_; }
  QLineEdit* groupNameTextField() const { return groupNameTextField_; }
  QLabel* avatarImageView() const { return avatarImageView_; }
  QPushButton* editGroupNameBtn() const { return editGroupNameBtn_; }
  QWidget* groupNameContentView() const { return groupNameContentView_; }
  QLabel* groupNameCountLabel() const { return groupNameCountLabel_; }
  ProgressIndicatorView* editGroupNameProgress() const { return editGroupNameProgress_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  QPushButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  TagMemberTable* tableView() const { return tableView_; }
  BVStyleButton* addBtn() const { return addBtn_; }
  BVStyleButton* chatBtn() const { return chatBtn_; }
  CustomTittleWindowController* inviteWindowController() const { return inviteWindowController_; }
  bool contactKicking() const { return contactKicking_; }

  void editGroupNameBtnAction();
  void editGroupNameCancelBtnAction();
  void editGroupNameConfirmBtnAction();
  // Asks, then removes the member shown at the row.
  void groupMemverCellDeleteBtnAction(int row);
  void removeTarget(const tags::Member& member);
  void groupMemberCellViewAction(int row);
  void showInviteVC();
  void closeSelf();
  // Ends the search: the field emptied, its cancel button hidden, every member listed.
  void cancelSearchAction();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  QWidget* makeTopArea();
  QWidget* makeSearchBox();
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override;
  void groupMemberCellViewAction(GroupMemberCellView* cell) override;
  void reloadTable();
  void receiveNotifyTagUpdate();
  void setBusy(bool busy);
  void stopObserving();

  TagPtr selectTag_;
  QList<tags::Member> members_;
  bool contactKicking_ = false;
  quint64 loadGeneration_ = 0;
  QList<platform::NotificationCenter::ObserverToken> observers_;
  QPointer<CustomTittleWindowController> inviteWindowController_;

  QLabel* avatarImageView_ = nullptr;
  QLabel* groupNameLabel_ = nullptr;
  QPushButton* editGroupNameBtn_ = nullptr;
  QWidget* groupNameContentView_ = nullptr;
  QLineEdit* groupNameTextField_ = nullptr;
  QLabel* groupNameCountLabel_ = nullptr;
  ProgressIndicatorView* editGroupNameProgress_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  QPushButton* cancelSearchBtn_ = nullptr;
  TagMemberTable* tableView_ = nullptr;
  BVStyleButton* addBtn_ = nullptr;
  BVStyleButton* chatBtn_ = nullptr;
};
