#pragma once
// The tag creation window's content: a name (at most 30 UTF-16 units, with its counter) and the
// members picked from the account's tags, groups and contacts, sent in one call on confirm and
// stored once the service accepted them. In add mode (usageType 2) it adds the picked members to
// an existing tag instead; the edited tag and its present members are not offered.
#include <functional>

#include "core/tags/CreateTagPicker.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/members/GroupMemberCellView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class QLabel;
class QLineEdit;
class QPushButton;
class TagMemberTable;
class TagPickerList;

class CreateTagViewController : public DNMRAlertBaseViewController, private GroupMemberCellViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kCreateMode = 1;
  static constexpr int kAddMode = 2;

  explicit CreateTagViewController(QWidget* parent = nullptr);
  ~CreateTagViewController() override;

  // Add mode, before the view is first shown.
  void setUsageType(int type) { usageType_ = type; }
  int usageType() const { return usageType_; }
  void setSelectTag(const TagPtr& tag) { selectTag_ = tag; }
  void setSelectTagMembers(const QList<tags::Member>& members) { selectTagMembers_ = members; }
  // Appends the member to the chosen ones (no duplicate test; a null record is ignored).
  void setupDefaultSelectContact(const tags::Member& member);
  std::function<void()> closeWindowCompletion;

  // Reads the picker list off the GUI thread; `loaded` (tests) runs once it is shown.
  void loadData();
  std::function<void()> loaded;
  const tags::CreateTagPicker& picker() const { return picker_; }
  bool createGrouping() const { return createGrouping_; }
  QLineEdit* groupNameTextField() const { return groupNameTextField_; }
  QLabel* groupNameCountLabel() const { return groupNameCountLabel_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  QPushButton* clearGroupNameBtn() const { return clearGroupNameBtn_; }
  QPushButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  TagPickerList* contactListTableView() const { return contactListTableView_; }
  TagMemberTable* selectedContactsListTableView() const { return selectedContactsListTableView_; }
  BVStyleButton* createBtn() const { return createBtn_; }
  BVStyleButton* cancelBtn() const { return cancelBtn_; }

  // A click on a picker row (of the rows shown).
  void tableViewDidClickRow(int row);
  void createBtnAction();
  void cancelBtnAction();
  // Empties the name (the counter back to 0 of 30) and hides itself.
  void onClearTagNameButton();
  // Ends the search: the field emptied, its cancel button hidden, the full list shown.
  void cancelSearchBtnAction();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  QWidget* makeSearchBox();
  QWidget* makeNameArea();
  void reloadLists();
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override;
  void lock(bool locked);
  void stopObserving();

  int usageType_ = kCreateMode;
  TagPtr selectTag_;
  QList<tags::Member> selectTagMembers_;
  tags::CreateTagPicker picker_;
  bool createGrouping_ = false;
  bool loadedOnce_ = false;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  QLineEdit* groupNameTextField_ = nullptr;
  QLabel* groupNameCountLabel_ = nullptr;
  QPushButton* clearGroupNameBtn_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  QPushButton* cancelSearchBtn_ = nullptr;
  TagPickerList* contactListTableView_ = nullptr;
  TagMemberTable* selectedContactsListTableView_ = nullptr;
  BVStyleButton* cancelBtn_ = nullptr;
  BVStyleButton* createBtn_ = nullptr;
};
