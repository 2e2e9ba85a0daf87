/*
 * Lets the user pick people for a group from a searchable list on the left and sends the
 * invitations. Candidates are read off the GUI thread, then filtered by the search text. The
 * choice is kept as account names in selected_, which both tables and the contacts' own flags
 * follow, so every change to it is followed by a reload. While an invitation runs the view is
 * locked, and its result either closes the window or shows an alert.
 */
#include "ui/groupmanage/members/GroupInviteContactViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/groupmanage/members/GroupMemberTexts.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace groupmembertexts;

namespace {

// A matching contact id is enough, but differing or missing ids don't rule a match out: the
// account names are compared then.
bool samePerson(const Contact& a, const Contact& b) {
  if (a.contactId() && b.contactId() && *a.contactId() == *b.contactId()) return true;
  return a.accountName == b.accountName;
}

QWidget* line(QWidget* parent, bool vertical) {
  auto* view = new QWidget(parent);
  if (vertical)
    view->setFixedWidth(1);
  else
    view->setFixedHeight(1);
  view->setStyleSheet(QStringLiteral("background: #%1;").arg(kLineColor));
  return view;
}

}  // namespace

GroupInviteContactViewController::GroupInviteContactViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  resize(640, 520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* lists = new QHBoxLayout;
  lists->setSpacing(0);
  auto* left = new QVBoxLayout;
  auto* searchBG = new QWidget(this);
  searchBG->setObjectName(QStringLiteral("searchBGView"));
  searchBG->setAttribute(Qt::WA_StyledBackground, true);
  searchBG->setStyleSheet(QStringLiteral("#searchBGView { background: #%1; }").arg(QStringLiteral(DNMR_HEX_SEPARATOR)));
  auto* searchBox = new QHBoxLayout(searchBG);
  searchBox->setContentsMargins(12, 8, 12, 8);
  auto* searchContent = new QWidget(searchBG);
  searchContent->setObjectName(QStringLiteral("searchContentView"));
  searchContent->setAttribute(Qt::WA_StyledBackground, true);
  searchContent->setStyleSheet(
      QStringLiteral("#searchContentView { background: #%1; border-radius: 16px; }").arg(kBackgroundColor));
  auto* searchRow = new QHBoxLayout(searchContent);
  searchRow->setContentsMargins(12, 4, 8, 4);
  searchTextField_ = new QLineEdit(searchContent);
  searchTextField_->setFrame(false);
  searchTextField_->setPlaceholderText(foundation::localized(kSearchHolderKey));
  searchTextField_->setStyleSheet(QStringLiteral("background: transparent; font-size: 14px;"));
  // Typing, and clearing by code, both arrive here, so the filter follows the field without a
  // separate search button.
  connect(searchTextField_, &QLineEdit::textChanged, this, [this] { search(); });
  searchRow->addWidget(searchTextField_, 1);
  cancelSearchBtn_ = new QPushButton(searchContent);
  cancelSearchBtn_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_close")))));
  cancelSearchBtn_->setFlat(true);
  cancelSearchBtn_->hide();
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchAction(); });
  searchRow->addWidget(cancelSearchBtn_);
  searchBox->addWidget(searchContent);
  left->addWidget(searchBG);
  contactListTableView_ = new GroupMemberTable(this);
  leftClicks_.button = [this](GroupMemberCellView* cell) { toggleContactAt(cell->row); };
  // On the left a click anywhere on the row toggles the contact, just like its button. On the
  // right only the button removes.
  leftClicks_.row = leftClicks_.button;
  contactListTableView_->cellDelegate = &leftClicks_;
  contactListTableView_->numberOfRows = [this] { return static_cast<int>(shownContacts().size()); };
  contactListTableView_->viewForRow = [this](GroupMemberCellView& cell, int row) {
    const ContactPtr contact = shownContacts().at(row);
    cell.type = 1;
    cell.setData(contact, false);
    cell.setDeleteBtnHidden(false);
    cell.setDeleteBtnImage(selected_.contains(contact->accountName) ? kCheckOnImage : kCheckOffImage);
    cell.enableFakeButtonCursor(!inviting_);
  };
  left->addWidget(contactListTableView_, 1);
  lists->addLayout(left, 1);
  lists->addWidget(line(this, true));
  selectedContactsListTableView_ = new GroupMemberTable(this);
  rightClicks_.button = [this](GroupMemberCellView* cell) { removeChosenAt(cell->row); };
  selectedContactsListTableView_->cellDelegate = &rightClicks_;
  selectedContactsListTableView_->numberOfRows = [this] { return static_cast<int>(selected_.size()); };
  selectedContactsListTableView_->viewForRow = [this](GroupMemberCellView& cell, int row) {
    const QList<ContactPtr> chosen = selectContacts();
    // The row count comes from selected_, but selectContacts leaves out names that are not in
    // contacts_, so the resolved list can be shorter than the count.
    if (row >= chosen.size()) return;
    cell.type = 1;
    cell.setData(chosen.at(row), false);
    cell.setDeleteBtnHidden(false);
  };
  lists->addWidget(selectedContactsListTableView_, 1);
  layout->addLayout(lists, 1);
  layout->addWidget(line(this, false));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 12, 16, 12);
  buttons->addStretch();
  cancelBtn_ = new BVStyleButton(this);
  cancelBtn_->setupStyle(1, foundation::localized(kCancelKey));
  cancelBtn_->setFixedSize(120, 36);
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { cancelBtnAction(); });
  addBtn_ = new BVStyleButton(this);
  addBtn_->setupStyle(2, foundation::localized(kAddKey));
  addBtn_->setFixedSize(120, 36);
  connect(addBtn_, &QPushButton::clicked, this, [this] { addBtnAction(); });
  buttons->addWidget(cancelBtn_);
  buttons->addWidget(addBtn_);
  layout->addLayout(buttons);
}

GroupInviteContactViewController::~GroupInviteContactViewController() = default;

// Works out who can be invited. For an ordinary group these are the user's live contacts who
// aren't in it yet; for a group with a main group, they are that main group's members who aren't
// in it yet. It uses no view state, which lets setSelectGroup run it off the GUI thread.
QList<ContactPtr> GroupInviteContactViewController::candidatesFor(const GroupInfoPtr& group) {
  QList<ContactPtr> out;
  if (!group) return out;
  QList<ContactPtr> present = group->getMemberUsers();
  present << group->getBotUsers();
  // An absent main group id counts as 0, so the group is treated as an ordinary one.
  if (group->mainGroupId.value_or(0) < 1) {
    for (const ContactPtr& c : Contact::listAliveContactsCutByMemberListArray(present)) {
      if (c && !c->isDelete) out << c;
    }
    return out;
  }
  const GroupInfoPtr main = GroupInfo::readByGroupID(group->mainGroupId);
  // If the main group can't be read, nobody is offered; there is no fallback to the user's
  // contacts.
  if (!main) return out;
  const QString login = LoginManager::instance().loginAccountName();
  for (const ContactPtr& c : main->getMemberUsers()) {
    // The user is a member of neither list by necessity, so their own account is left out
    // explicitly.
    if (!c || c->accountName == login) continue;
    const bool inGroup =
        std::any_of(present.begin(), present.end(), [&](const ContactPtr& p) { return p && samePerson(*p, *c); });
    if (!inGroup) out << c;
  }
  return out;
}

void GroupInviteContactViewController::setSelectGroup(const GroupInfoPtr& group) {
  if (!group) return;
  selectGroup_ = group;
  loaded_ = false;
  QPointer<GroupInviteContactViewController> weakSelf(this);
  // A copy is read off the GUI thread: the shown record is never touched there.
  const auto copy = std::make_shared<GroupInfo>(*group);
  foundation::runOffGuiThread([copy] { return candidatesFor(copy); },
                              [weakSelf, group](const QList<ContactPtr>& found) {
                                // A result is used only for the group still selected. If group B
                                // is set while A is being read, A's candidates are dropped when
                                // they arrive.
                                if (!weakSelf || weakSelf->selectGroup_ != group) return;
                                weakSelf->contacts_ = found;
                                weakSelf->loaded_ = true;
                                // Runs the filter again, as the user may have typed before the
                                // candidates came, and reloads both tables.
                                weakSelf->search();
                              });
}

// Resolves the chosen names to contacts in the order they were picked. Names without a candidate
// are left out.
QList<ContactPtr> GroupInviteContactViewController::selectContacts() const {
  QList<ContactPtr> out;
  for (const QString& name : selected_) {
    for (const ContactPtr& c : contacts_) {
      if (c->accountName == name) {
        out << c;
        break;
      }
    }
  }
  return out;
}

void GroupInviteContactViewController::toggleContactAt(int row) {
  if (inviting_ || row < 0 || row >= shownContacts().size()) return;
  const QString name = shownContacts().at(row)->accountName;
  // removeOne reports whether the name was there, so one click adds it and the next takes it away.
  if (!selected_.removeOne(name)) selected_ << name;
  for (const ContactPtr& c : contacts_) c->selected = selected_.contains(c->accountName);
  reloadLists();
}

void GroupInviteContactViewController::removeChosenAt(int row) {
  // The row indexes selected_ directly, because the right table lists the choice in that same
  // order.
  if (inviting_ || row < 0 || row >= selected_.size()) return;
  selected_.removeAt(row);
  for (const ContactPtr& c : contacts_) c->selected = selected_.contains(c->accountName);
  reloadLists();
}

void GroupInviteContactViewController::reloadLists() {
  contactListTableView_->reloadData();
  selectedContactsListTableView_->reloadData();
}

// Shows the contacts whose search key, account name or custom id contains the text, ignoring case:
// "ann" finds "Joanna". The choice is untouched, so people who are filtered out stay selected.
void GroupInviteContactViewController::search() {
  const QString text = searchTextField_->text();
  cancelSearchBtn_->setHidden(text.isEmpty());
  searching_ = !text.isEmpty();
  searchResult_.clear();
  if (searching_) {
    for (const ContactPtr& c : contacts_) {
      if (c->searchKey().contains(text, Qt::CaseInsensitive) || c->accountName.contains(text, Qt::CaseInsensitive) ||
          c->customID.contains(text, Qt::CaseInsensitive))
        searchResult_ << c;
    }
  }
  reloadLists();
}

void GroupInviteContactViewController::cancelSearchAction() {
  searchTextField_->clear();
  search();
}

// Blocks everything that could change the choice or close the view during an invitation, including
// the host window's close button. Every lock must be matched by an unlock, which inviteDone does
// first.
void GroupInviteContactViewController::setLocked(bool locked) {
  inviting_ = locked;
  addBtn_->setEnabled(!locked);
  cancelBtn_->setEnabled(!locked);
  searchTextField_->setReadOnly(locked);
  if (auto* window = qobject_cast<CustomTittleWindowController*>(this->window()); window && window->closeButton())
    window->closeButton()->setEnabled(!locked);
  // The row cursor depends on inviting_, so the left table has to be configured again.
  contactListTableView_->reloadData();
}

void GroupInviteContactViewController::addBtnAction() {
  const QList<ContactPtr> chosen = selectContacts();
  if (chosen.isEmpty() || inviting_ || !selectGroup_) return;
  // Locked before the request goes out, so a second click can't send the same invitation twice.
  setLocked(true);
  QPointer<GroupInviteContactViewController> weakSelf(this);
  GroupIMManager::instance().inviteUser(chosen, selectGroup_, [weakSelf](qint64 code, const QJsonValue&) {
    // The answer is moved to the main queue before any widget is touched, and is dropped if the
    // view is gone.
    platform::DispatchQueue::main()->async([weakSelf, code] {
      if (weakSelf) weakSelf->inviteDone(code);
    });
  });
}

void GroupInviteContactViewController::inviteDone(qint64 code) {
  setLocked(false);
  // Code 1 closes the window without a message by reusing the cancel path. Code 31 shows the
  // permission text, and other codes get their text from LoginManager.
  if (code == 1) return cancelBtnAction();
  if (code == 31) {
    showAlert(
        QStringLiteral("%1\n%2").arg(foundation::localized(kNoPermissionKey), foundation::localized(kAdminOnlyKey)));
    return;
  }
  showAlert(LoginManager::getErrorMsgFromState(code));
}

void GroupInviteContactViewController::cancelBtnAction() {
  if (QWidget* host = window(); host && host != this) host->close();
  // Runs after the host has been asked to close. For a window opened by showInviteVC, this clears
  // the stored pointer and schedules the deletion.
  if (closeWindowCompletion) closeWindowCompletion();
}
