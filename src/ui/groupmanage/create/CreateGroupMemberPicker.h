#pragma once
// Step 2 of the create-group window: the search box, the candidates on the left and the chosen
// people on the right. Chosen flags live on the contacts, so choices survive searching; after
// every change the chosen list is recomputed in the candidates' order and both lists reload.
// GUI thread only.
#include <QList>
#include <QWidget>
#include <memory>

#include "ui/groupmanage/members/GroupMemberCellView.h"

class Contact;
class CreateGroupCandidateList;
class CursorButton;
class GroupMemberTable;
class QLineEdit;

class CreateGroupMemberPicker : public QWidget, public GroupMemberCellViewDelegate {
  Q_OBJECT

 public:
  using ContactPtr = std::shared_ptr<Contact>;

  explicit CreateGroupMemberPicker(QWidget* parent = nullptr);

  // The candidates (flags as they are); reloads.
  void setContacts(const QList<ContactPtr>& contacts);
  QList<ContactPtr>& contacts() { return contacts_; }
  const QList<ContactPtr>& selectContacts() const { return selectContacts_; }
  // Recomputes the chosen people and reloads both lists.
  void reloadSelection();
  // 16 points, 48 for a sub-group.
  void setSearchTrailing(int points);
  int searchTrailing() const { return searchTrailing_; }

  bool searching() const { return searching_; }
  const QList<ContactPtr>& searchResults() const { return searchResults_; }
  void endSearch();

  QLineEdit* searchTextField() const { return searchTextField_; }
  CursorButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  CreateGroupCandidateList* contactListTableView() const { return contactListTableView_; }
  GroupMemberTable* selectedContactsListTableView() const { return selectedContactsListTableView_; }

  // Row actions, as the lists report them.
  void candidateClicked(int row, bool onCheckBox);
  void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void searchTextChanged(const QString& text);
  QList<ContactPtr> shown() const { return searching_ ? searchResults_ : contacts_; }

  QList<ContactPtr> contacts_;
  QList<ContactPtr> selectContacts_;
  QList<ContactPtr> searchResults_;
  bool searching_ = false;
  int searchTrailing_ = 16;

  QWidget* searchContentView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* cancelSearchBtn_ = nullptr;
  CreateGroupCandidateList* contactListTableView_ = nullptr;
  GroupMemberTable* selectedContactsListTableView_ = nullptr;
  class QHBoxLayout* searchRow_ = nullptr;
};
