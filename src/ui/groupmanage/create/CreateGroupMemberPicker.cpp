/*
 * Lets the user search and tick contacts, keeping the choice in each contact's `selected` flag.
 * Clicks in either list change only a flag; reloadSelection then derives the chosen list from all
 * candidates and redraws both sides. Typing swaps the left list between all candidates and the
 * matches. Both lists read the picker's members through callbacks, so the members must be updated
 * before a reload.
 */
#include "ui/groupmanage/create/CreateGroupMemberPicker.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SearchFieldKeys.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/groupmanage/create/CreateGroupCandidateList.h"
#include "ui/groupmanage/members/GroupMemberTable.h"

namespace {

// Writes the colour as #AARRGGBB, which Qt style sheets accept, so alpha is kept.
QString hex(const QString& value) {
  return StyleUtil::colorWithHex(value).name(QColor::HexArgb);
}

// A one-pixel separator, fixed across its thickness only; the layout stretches it the other way.
QWidget* line(QWidget* parent, bool vertical) {
  auto* view = new QWidget(parent);
  view->setAutoFillBackground(true);
  view->setStyleSheet(QStringLiteral("background: %1;").arg(hex(DNMR_HEX_SEPARATOR)));
  if (vertical) {
    view->setFixedWidth(1);
  } else {
    view->setFixedHeight(1);
  }
  return view;
}

}  // namespace

CreateGroupMemberPicker::CreateGroupMemberPicker(QWidget* parent) : QWidget(parent) {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  searchRow_ = new QHBoxLayout;
  searchRow_->setContentsMargins(16, 12, searchTrailing_, 12);
  searchContentView_ = new QWidget(this);
  searchContentView_->setObjectName(QStringLiteral("searchContentView"));
  searchContentView_->setFixedHeight(32);
  // The selector names the object, so the border and rounding do not spread to the field and
  // button inside.
  searchContentView_->setStyleSheet(QStringLiteral("#searchContentView { background: %1; border: 1px solid %2; "
                                                   "border-radius: 16px; }")
                                        .arg(hex(DNMR_HEX_WINDOW_BACKGROUND), hex(DNMR_HEX_FIELD_BORDER)));
  auto* searchLayout = new QHBoxLayout(searchContentView_);
  searchLayout->setContentsMargins(12, 0, 8, 0);
  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setFrame(false);
  searchTextField_->setPlaceholderText(foundation::localized(QStringLiteral("search_holder")));
  QFont font = searchTextField_->font();
  font.setPointSize(16);
  searchTextField_->setFont(font);
  searchTextField_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; }")
                                      .arg(hex(DNMR_HEX_WINDOW_BACKGROUND), hex(DNMR_HEX_INK_MEDIUM)));
  // Sends the field's events through eventFilter first, where the search keys are caught.
  searchTextField_->installEventFilter(this);
  cancelSearchBtn_ = new CursorButton(searchContentView_);
  cancelSearchBtn_->setFixedSize(20, 20);
  cancelSearchBtn_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_close")))));
  cancelSearchBtn_->setFlat(true);
  cancelSearchBtn_->hide();
  searchLayout->addWidget(searchTextField_, 1);
  searchLayout->addWidget(cancelSearchBtn_);
  searchRow_->addWidget(searchContentView_);
  root->addLayout(searchRow_);
  root->addWidget(line(this, false));  // lineView1

  auto* lists = new QHBoxLayout;
  lists->setContentsMargins(0, 0, 0, 0);
  lists->setSpacing(0);
  contactListTableView_ = new CreateGroupCandidateList(this);
  contactListTableView_->shownContacts = [this] { return shown(); };
  // Looks the contact up by shared pointer, so it must be the same object, not an equal copy.
  contactListTableView_->isChosen = [this](const ContactPtr& contact) { return selectContacts_.contains(contact); };
  contactListTableView_->rowClicked = [this](int row, bool onBox) { candidateClicked(row, onBox); };
  selectedContactsListTableView_ = new GroupMemberTable(this);
  selectedContactsListTableView_->numberOfRows = [this] { return static_cast<int>(selectContacts_.size()); };
  selectedContactsListTableView_->viewForRow = [this](GroupMemberCellView& cell, int row) {
    // The table may ask for a row that no longer exists after the chosen list shrank; the cell is
    // then left alone.
    if (row < 0 || row >= selectContacts_.size()) return;
    cell.setContactData(selectContacts_.at(row), true);
    cell.setDeleteBtnHidden(false);
  };
  // Delete clicks in the chosen rows arrive at groupMemverCellDeleteBtnAction.
  selectedContactsListTableView_->cellDelegate = this;
  lists->addWidget(contactListTableView_, 1);
  lists->addWidget(line(this, true));  // lineView4
  lists->addWidget(selectedContactsListTableView_, 1);
  root->addLayout(lists, 1);

  connect(searchTextField_, &QLineEdit::textChanged, this, &CreateGroupMemberPicker::searchTextChanged);
  connect(cancelSearchBtn_, &QAbstractButton::clicked, this, &CreateGroupMemberPicker::endSearch);
}

void CreateGroupMemberPicker::setContacts(const QList<ContactPtr>& contacts) {
  contacts_ = contacts;
  reloadSelection();
}

void CreateGroupMemberPicker::reloadSelection() {
  // Built from all contacts, not from the search results, so people chosen earlier stay listed
  // while a search hides them on the left.
  selectContacts_ = creategroup::selectedContacts(contacts_);
  contactListTableView_->reloadData();
  selectedContactsListTableView_->reloadData();
}

// Stores the value as well as applying it, so searchTrailing() matches the layout.
void CreateGroupMemberPicker::setSearchTrailing(int points) {
  searchTrailing_ = points;
  searchRow_->setContentsMargins(16, 12, points, 12);
}

void CreateGroupMemberPicker::candidateClicked(int row, bool onCheckBox) {
  // The row counts within what is shown. With matches C and F on screen, row 1 is F, wherever F
  // stands among all contacts.
  const QList<ContactPtr> rows = shown();
  if (row < 0 || row >= rows.size() || !rows.at(row)) return;
  // The check box flips its own mark and the contact takes the box's state: both flip.
  (void)onCheckBox;
  // The search results share their contact objects with the full list, so the flag set here is
  // also seen by reloadSelection.
  rows.at(row)->selected = !rows.at(row)->selected;
  reloadSelection();
}

void CreateGroupMemberPicker::groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) {
  // The cell carries its row in the chosen list; a row outside it is ignored.
  if (!cell || cell->row < 0 || cell->row >= selectContacts_.size()) return;
  // Only the flag is cleared. Removing the entry directly would leave the left list's check box
  // ticked.
  selectContacts_.at(cell->row)->selected = false;
  reloadSelection();
}

void CreateGroupMemberPicker::searchTextChanged(const QString& text) {
  cancelSearchBtn_->setVisible(!text.isEmpty());
  // The state is settled before the reload below, because shown() picks its list by searching_
  // while the rows are read. Without a match the results are empty and the left list shows no
  // rows.
  if (text.isEmpty()) {
    searching_ = false;
    searchResults_.clear();
  } else {
    searching_ = true;
    searchResults_ = creategroup::searchContacts(contacts_, text);
  }
  contactListTableView_->reloadData();
}

void CreateGroupMemberPicker::endSearch() {
  searching_ = false;
  searchResults_.clear();
  // Clearing a filled field emits textChanged and so runs searchTextChanged too. An already empty
  // field emits nothing, which is why the state is also reset here.
  searchTextField_->clear();
  cancelSearchBtn_->hide();
  contactListTableView_->reloadData();
}

bool CreateGroupMemberPicker::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows a key that the search handling used, so the field does not act on it
  // as well.
  if (watched == searchTextField_ && searchfieldkeys::take(event, [this] { endSearch(); })) return true;
  return QWidget::eventFilter(watched, event);
}
