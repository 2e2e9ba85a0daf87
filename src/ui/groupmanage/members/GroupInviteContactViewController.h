#pragma once
// The window in which a member of a group picks people to add: the user's friends who are not in
// the group yet (for a sub-group: the members of its main group who are not in it yet), chosen
// on the left and listed on the right, then handed to the group-sending manager. Who may add is
// decided by the service (its refusal shows). GUI thread only; the candidates are read off it.
#include <QList>
#include <QPointer>
#include <functional>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class QLineEdit;
class QPushButton;

class GroupInviteContactViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static inline const QString kCheckOffImage = QStringLiteral("icon_sign_radiobutton_off");
  static inline const QString kCheckOnImage = QStringLiteral("icon_login_radiobutton_on");

  explicit GroupInviteContactViewController(QWidget* parent = nullptr);
  ~GroupInviteContactViewController() override;

  // Stores the group and reads its candidates; null changes nothing.
  void setSelectGroup(const GroupInfoPtr& group);
  const GroupInfoPtr& selectGroup() const { return selectGroup_; }
  std::function<void()> closeWindowCompletion;

  // The people that may be added to the group (reads the account's database: never on the GUI
  // thread). Present people are the members and the bots.
  static QList<ContactPtr> candidatesFor(const GroupInfoPtr& group);

  const QList<ContactPtr>& contacts() const { return contacts_; }
  QList<ContactPtr> selectContacts() const;
  // The left list as shown (search results while searching).
  const QList<ContactPtr>& shownContacts() const { return searching_ ? searchResult_ : contacts_; }
  bool inviting() const { return inviting_; }
  bool candidatesLoaded() const { return loaded_; }
  GroupMemberTable* contactListTableView() const { return contactListTableView_; }
  GroupMemberTable* selectedContactsListTableView() const { return selectedContactsListTableView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  BVStyleButton* addBtn() const { return addBtn_; }
  BVStyleButton* cancelBtn() const { return cancelBtn_; }

  void addBtnAction();
  void cancelBtnAction();
  void cancelSearchAction();
  // Flips a left row's choice (refused while inviting).
  void toggleContactAt(int row);

  // Takes a right row's choice back (refused while inviting).
  void removeChosenAt(int row);

  using DNMRAlertBaseViewController::showAlert;

 private:
  // One list's row clicks.
  struct Clicks : GroupMemberCellViewDelegate {
    std::function<void(GroupMemberCellView*)> button;
    std::function<void(GroupMemberCellView*)> row;
    void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override {
      if (button) button(cell);
    }
    void groupMemberCellViewAction(GroupMemberCellView* cell) override {
      if (row) row(cell);
    }
  };

  void reloadLists();
  void search();
  void setLocked(bool locked);
  void inviteDone(qint64 code);

  GroupInfoPtr selectGroup_;
  QList<ContactPtr> contacts_;
  QList<ContactPtr> searchResult_;
  QList<QString> selected_;  // account names, in the order chosen
  bool searching_ = false;
  bool inviting_ = false;
  bool loaded_ = false;
  Clicks leftClicks_;
  Clicks rightClicks_;
  GroupMemberTable* contactListTableView_ = nullptr;
  GroupMemberTable* selectedContactsListTableView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  QPushButton* cancelSearchBtn_ = nullptr;
  BVStyleButton* cancelBtn_ = nullptr;
  BVStyleButton* addBtn_ = nullptr;
};
