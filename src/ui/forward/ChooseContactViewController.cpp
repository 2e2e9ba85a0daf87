/*
 * Lets the user pick contacts and groups from a searchable, sectioned list and hands the choice to
 * callbacks or, for shared groups, posts a notification. Loading goes in three steps: loadData
 * queues one request on the main queue, runLoadStep reads the database off the GUI thread, and
 * applyLoaded takes over the result. Changes to the lists, the search text, the collapsed sections
 * or the ticked entries are shown through reloadAllTable, which rebuilds the rows that the model
 * and delegate read. The selection is kept apart from the rows and compared by identity, so
 * rebuilding them does not disturb it.
 */
#include "ui/forward/ChooseContactViewController.h"

#include <QGuiApplication>

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/forward/ChooseContactList.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

using choose::Entry;

ChooseContactViewController::ChooseContactViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(kNibName);
  // viewDidLoad: both collapse sets start empty, the selection exists, a load is queued.
  customUI();
  // The load is only queued here. The options are read when it runs, so fields that the creator
  // sets right after construction still count.
  loadData();
  reloadAllTable();
}

ChooseContactViewController::~ChooseContactViewController() = default;

QSize ChooseContactViewController::sizeHint() const {
  return QSize(400, 600);
}

// Must run before reloadAllTable, which uses the table, its selection model and the list model
// without null checks.
void ChooseContactViewController::customUI() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* searchBox = new QWidget(this);
  auto* searchLayout = new QHBoxLayout(searchBox);
  searchLayout->setContentsMargins(16, 12, 16, 8);
  searchField_ = new QLineEdit(searchBox);
  searchField_->setObjectName(QStringLiteral("searchField"));
  searchField_->setPlaceholderText(foundation::localized(kSearchHolderKey));
  searchField_->setFrame(false);
  searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  searchField_->setFixedHeight(32);
  searchField_->setStyleSheet(
      QStringLiteral("QLineEdit { background: #" DNMR_HEX_INK_FIELD "; border-radius: 8px; padding: 0 30px 0 10px; }"));
  searchField_->installEventFilter(this);
  connect(searchField_, &QLineEdit::textChanged, this, &ChooseContactViewController::controlTextDidChange);
  cancelSearchButton_ = new QPushButton(searchField_);
  cancelSearchButton_->setObjectName(QStringLiteral("cancelSearchButton"));
  cancelSearchButton_->setFlat(true);
  cancelSearchButton_->setCursor(Qt::PointingHandCursor);
  cancelSearchButton_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_close")))));
  cancelSearchButton_->setFixedSize(24, 24);
  cancelSearchButton_->move(0, 4);
  cancelSearchButton_->hide();
  connect(cancelSearchButton_, &QPushButton::clicked, this, &ChooseContactViewController::cancelSearchBtnAction);
  searchLayout->addWidget(searchField_);
  layout->addWidget(searchBox);

  tableView_ = new QListView(this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->setFrameShape(QFrame::NoFrame);
  // Headers and entries differ in height, so the view has to ask the delegate for the size of each
  // row.
  tableView_->setUniformItemSizes(false);
  tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only a click picks a row: the list takes no keyboard focus, so neither the window's activation
  // (which would make the first row current) nor the arrow keys tick an entry.
  tableView_->setFocusPolicy(Qt::NoFocus);
  tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableView_->setMouseTracking(true);
  tableView_->viewport()->setAttribute(Qt::WA_Hover);
  tableView_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  model_ = new ChooseContactListModel(this);
  delegate_ = new ChooseContactListDelegate(this);
  tableView_->setModel(model_);
  tableView_->setItemDelegate(delegate_);
  connect(tableView_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    // A row becomes current by a press of the pointer on it, and only then is it a choice.
    if (current.isValid() && (QGuiApplication::mouseButtons() & Qt::LeftButton))
      tableViewSelectionDidChange(current.row());
  });
  layout->addWidget(tableView_, 1);

  optionView_ = new QWidget(this);
  optionView_->setObjectName(QStringLiteral("optionView"));
  optionView_->setFixedHeight(0);
  optionView_->hide();
  auto* optionLayout = new QHBoxLayout(optionView_);
  optionLayout->setContentsMargins(16, 0, 16, 0);
  optionLayout->setSpacing(8);
  optionCheckBox_ = new CursorButton(optionView_);
  optionCheckBox_->setObjectName(QStringLiteral("optionCheckBox"));
  optionCheckBox_->setFlat(true);
  optionCheckBox_->setFixedSize(24, 24);
  optionCheckBox_->setIconSize(QSize(20, 20));
  optionCheckBox_->setCursor(Qt::PointingHandCursor);
  connect(optionCheckBox_, &QPushButton::clicked, this, &ChooseContactViewController::onOptionCheck);
  optionLabel_ = new QLabel(foundation::localized(kDefaultOptionKey), optionView_);
  optionLabel_->setObjectName(QStringLiteral("optionLabel"));
  optionLayout->addWidget(optionCheckBox_);
  optionLayout->addWidget(optionLabel_, 1);
  layout->addWidget(optionView_);
  const QString login = LoginManager::instance().loginAccountName();
  optionChecked_ = AccountPreferenceManager::instance().getShowForwardResourceByAccountName(login) != 0;
  updateOptionCheckImage();

  bottomView_ = new QWidget(this);
  bottomView_->setObjectName(QStringLiteral("bottomView"));
  bottomView_->setFixedHeight(kButtonBarHeight);
  auto* buttons = new QHBoxLayout(bottomView_);
  buttons->setContentsMargins(16, 12, 16, 16);
  buttons->setSpacing(12);
  cancelButton_ = new BVStyleButton(bottomView_);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  cancelButton_->initialize();
  cancelButton_->setupStyle(1, foundation::localized(kCancelKey));
  cancelButton_->setFixedHeight(36);
  connect(cancelButton_, &QPushButton::clicked, this, &ChooseContactViewController::cancelBtnAction);
  okButton_ = new BVStyleButton(bottomView_);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->initialize();
  okButton_->setupStyle(2, foundation::localized(confirmButtonStr_.isEmpty() ? kSendKey : confirmButtonStr_));
  okButton_->setFixedHeight(36);
  connect(okButton_, &QPushButton::clicked, this, &ChooseContactViewController::okBtnAction);
  buttons->addWidget(cancelButton_, 1);
  buttons->addWidget(okButton_, 1);
  layout->addWidget(bottomView_);
}

void ChooseContactViewController::setConfirmButtonStr(const QString& title) {
  // Holds a localization key, not the shown text; an empty one falls back to kSendKey, here and in
  // customUI.
  confirmButtonStr_ = title;
  if (okButton_) okButton_->setupTitle(foundation::localized(title.isEmpty() ? kSendKey : title));
}

void ChooseContactViewController::updateOptionCheckImage() {
  const QString name = optionChecked_ ? ContactChooseCellView::kCheckOnImage : ContactChooseCellView::kCheckOffImage;
  optionCheckBox_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(name))));
}

void ChooseContactViewController::reloadDataSource() {
  optionView_->setVisible(showOptionView);
  optionView_->setFixedHeight(showOptionView ? kOptionViewHeight : 0);
  optionLabel_->setText(customOptionViewTitle.isNull() ? QString() : customOptionViewTitle);
  // The old choice is dropped at once, while the rows are replaced only when the queued load has
  // finished. A contacts list that is already set is kept and not read again.
  selectedContacts.clear();
  loadData();
}

choose::Options ChooseContactViewController::currentOptions() const {
  choose::Options options;
  options.chooseType = chooseType;
  options.showSBcontact = showSBcontact;
  options.hideRecent = hideRecent;
  options.hideGroup = hideGroup;
  options.hideBot = hideBot;
  options.hideFavorite = hideFavorite;
  options.hideSecretGroup = hideSecretGroup;
  return options;
}

void ChooseContactViewController::loadData() {
  // One queued step serves every request made before it runs.
  if (loadQueued_) return;
  loadQueued_ = true;
  QPointer<ChooseContactViewController> weakSelf(this);
  platform::DispatchQueue::main()->async([weakSelf] {
    if (!weakSelf) return;
    // Cleared before the step runs, so a request made from then on queues a step of its own.
    weakSelf->loadQueued_ = false;
    weakSelf->runLoadStep();
  });
}

void ChooseContactViewController::runLoadStep() {
  // The worker gets copies taken on the GUI thread and does not touch the controller, which may
  // change or go away meanwhile.
  const choose::Options options = currentOptions();
  const QString login = LoginManager::instance().loginAccountName();
  // Once contacts is set, whether from outside or by an earlier load, the loader is told not to
  // read them again.
  const bool contactsWereSet = contacts.has_value();
  // If load 2 starts while load 1 is still running, load 1 carries 1 against a current 2 and its
  // result is dropped, whichever finishes first.
  const int generation = ++loadGeneration_;
  QPointer<ChooseContactViewController> weakSelf(this);
  foundation::runOffGuiThread(
      [options, login, contactsWereSet] { return choose::ChooseContactLoader::load(options, login, !contactsWereSet); },
      [weakSelf, contactsWereSet, generation](const choose::Lists& loaded) {
        // A later load supersedes this one.
        if (!weakSelf || generation != weakSelf->loadGeneration_) return;
        weakSelf->applyLoaded(loaded, contactsWereSet);
      });
}

void ChooseContactViewController::applyLoaded(choose::Lists loaded, bool contactsWereSet) {
  // The secret base stays once found, also when the option is later turned off.
  if (loaded.sbContact) lists_.sbContact = loaded.sbContact;
  lists_.favorites = loaded.favorites;
  lists_.recentContacts = loaded.recentContacts;
  lists_.groups = loaded.groups;
  lists_.anonymousGroups = loaded.anonymousGroups;
  // A contacts list set while the load was running wins over the loaded one. If contacts were set
  // at the start, nothing was loaded for them, and they stay as they are.
  if (!contacts) {
    if (!contactsWereSet && loaded.contacts) contacts = loaded.contacts;
  }
  lists_.contacts = contacts;
  // The results were drawn from the old lists, so an active search is run again before the rows
  // are rebuilt.
  if (searching_) results_ = choose::search(lists_, searchText_);
  ++loadCount_;
  reloadAllTable();
}

void ChooseContactViewController::reloadAllTable() {
  lists_.contacts = contacts;
  rows_ = choose::layoutRows(lists_, results_, searching_, searching_ ? searchCollapsed_ : collapsed_);
  // Read before the reset, which clears the current index. Only the row number is kept, not the
  // entry: after a collapse further up, the same number can stand for another entry.
  const QModelIndex current = tableView_->selectionModel()->currentIndex();
  const int keptRow = current.isValid() ? current.row() : -1;
  model_->reload();
  // The list keeps its selected row across reloads, as long as the row exists.
  if (keptRow >= 0 && keptRow < rows_.size()) {
    // Blocked so that restoring the row does not reach the currentChanged handler, which would
    // take it for a new choice while the mouse button is still down.
    const QSignalBlocker blocker(tableView_->selectionModel());
    tableView_->selectionModel()->setCurrentIndex(model_->index(keptRow), QItemSelectionModel::ClearAndSelect);
  }
}

int ChooseContactViewController::getSectionByRow(int row) const {
  if (row < 0 || row >= rows_.size()) return choose::kSectionSecretBase;
  return rows_.at(row).section;
}

std::optional<Entry> ChooseContactViewController::getObjectByRow(int row) const {
  if (row < 0 || row >= rows_.size()) return std::nullopt;
  return rows_.at(row).entry;
}

int ChooseContactViewController::rowHeight(int row) const {
  if (row < 0 || row >= rows_.size()) return 0;
  if (!rows_.at(row).header) return ContactChooseCellView::kRowHeight;
  // The flat types hide headers by a height of 0; the rows still exist and count in the row
  // numbers.
  const bool flat = chooseType == choose::kChooseTypeContactsOnly || chooseType == choose::kChooseTypeSharedGroups;
  return flat ? 0 : kHeaderHeight;
}

QString ChooseContactViewController::headerText(int section) const {
  // Counts the section's list and not its rows, so a collapsed header still shows the full number;
  // during a search it is the number of matches.
  const qsizetype count = choose::sectionEntries(lists_, results_, searching_, section).size();
  switch (section) {
    case choose::kSectionFavorite:
      return foundation::withBracketed(foundation::localized(kFavoriteKey), QString::number(count));
    case choose::kSectionRecent:
      return platform::stringWithFormat("%@ (%lu)", foundation::localized(kRecentKey), count);
    case choose::kSectionGroup:
      return platform::stringWithFormat(foundation::localized(kGroupKey), count);
    case choose::kSectionAnonymousGroup:
      return platform::stringWithFormat("%@ (%lu)", foundation::localized(kAnonymousKey), count);
    case choose::kSectionContact:
      return platform::stringWithFormat(foundation::localized(kContactKey), count);
    default:
      return QString();
  }
}

// Returns the stored entry, which can be another object than the one asked about: a reload brings
// new records for the same account or group, and these still match.
std::optional<Entry> ChooseContactViewController::selectedContactsContainObj(const Entry& entry) const {
  for (const Entry& chosen : selectedContacts) {
    if (choose::sameEntry(chosen, entry)) return chosen;
  }
  return std::nullopt;
}

void ChooseContactViewController::selectedContactsAddObj(const Entry& entry) {
  if (!selectedContactsContainObj(entry)) selectedContacts.append(entry);
}

void ChooseContactViewController::selectedContactsRemoveObj(const Entry& entry) {
  selectedContacts.removeIf([&entry](const Entry& chosen) { return choose::sameEntry(chosen, entry); });
}

void ChooseContactViewController::toggleEntry(const Entry& entry) {
  if (selectedContactsContainObj(entry)) {
    selectedContactsRemoveObj(entry);
  } else {
    selectedContactsAddObj(entry);
  }
}

void ChooseContactViewController::toggleRow(int row) {
  if (const std::optional<Entry> entry = getObjectByRow(row)) toggleEntry(*entry);
}

void ChooseContactViewController::tableViewSelectionDidChange(int row) {
  if (row < 0 || row >= rows_.size()) return;
  // A reference into rows_, valid only until reloadAllTable replaces the list, so that call comes
  // last.
  const choose::Row& selected = rows_.at(row);
  if (chooseType == choose::kChooseTypeSharedGroups) {
    const auto group = selected.entry ? choose::groupOf(*selected.entry) : nullptr;
    if (!group) return;
    // A click on a group is the whole choice here: the window closes first and the group id
    // follows as a notification. The local pointer shares ownership of the record, so it stays
    // valid after the close; a missing id is sent as 0.
    closeWindow();
    platform::NotificationCenter::defaultCenter().post(
        foundation::kLocalNotificationProcessNotification, {},
        {{QStringLiteral("group"), QVariant::fromValue(group->groupId.value_or(0))}});
    return;
  }
  if (selected.entry) {
    toggleEntry(*selected.entry);
  } else if (selected.header && chooseType != choose::kChooseTypeContactsOnly) {
    QSet<int>& set = searching_ ? searchCollapsed_ : collapsed_;
    // remove tells whether the section was in the set: a collapsed section is expanded by that
    // call alone, and an open one is then added.
    if (!set.remove(selected.section)) set.insert(selected.section);
  }
  reloadAllTable();
}

void ChooseContactViewController::contactChooseCellCheckBoxBtnAction(ContactChooseCellView* cell) {
  Q_UNUSED(cell);
  toggleRow(delegate_->checkBoxRow());
  reloadAllTable();
}

void ChooseContactViewController::controlTextDidChange(const QString& text) {
  cancelSearchButton_->setHidden(text.isEmpty());
  // Keeps the button 4 pixels off the right edge at the field's current width: in a field 300
  // wide, the 24 wide button goes to 272.
  cancelSearchButton_->move(searchField_->width() - cancelSearchButton_->width() - 4, 4);
  searchDataSourceAndUpdateTableView();
}

void ChooseContactViewController::searchDataSourceAndUpdateTableView() {
  searchText_ = searchField_->text();
  if (searchText_.isEmpty()) {
    // All results are dropped with the mode, but searchCollapsed_ is not reset, so the next search
    // starts with the same sections collapsed.
    results_ = {};
    searching_ = false;
  } else {
    results_ = choose::search(lists_, searchText_);
    searching_ = true;
  }
  reloadAllTable();
}

void ChooseContactViewController::cancelSearchBtnAction() {
  results_.contacts.clear();
  searching_ = false;
  reloadAllTable();
  {
    // With signals blocked, clearing the field does not start controlTextDidChange, so the text
    // and the button are reset by hand below.
    const QSignalBlocker blocker(searchField_);
    searchField_->clear();
  }
  searchText_.clear();
  cancelSearchButton_->hide();
}

bool ChooseContactViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // These keys end here and do not reach the field. Return on a non-empty text does nothing
    // more, as each change of the text has already searched.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      if (key == Qt::Key_Escape) cancelSearchBtnAction();
      // After Escape the field is empty, so this runs then too and drops the results of the other
      // sections.
      if (searchField_->text().isEmpty()) searchDataSourceAndUpdateTableView();
      return true;
    }
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

void ChooseContactViewController::onOptionCheck() {
  optionChecked_ = !optionChecked_;
  updateOptionCheckImage();
  // Stored at once for the signed-in account, whether or not the user goes on to send.
  AccountPreferenceManager::instance().setShowForwardResource(optionChecked_ ? 1 : 0,
                                                              LoginManager::instance().loginAccountName());
}

void ChooseContactViewController::closeWindow() {
  // Inside the custom-title window, that window is closed; as a top-level widget the page closes
  // itself; embedded in any other window it does nothing.
  if (auto* window = qobject_cast<CustomTittleWindowController*>(this->window())) {
    window->closeWindow();
  } else if (isWindow()) {
    close();
  }
}

void ChooseContactViewController::okBtnAction() {
  if (!allowEmptySelection && selectedContacts.isEmpty()) {
    showAlert(foundation::localized(kNeedSelectKey));
    return;
  }
  // The callbacks may drop this controller: keep what they need first.
  const QList<Entry> selected = selectedContacts;
  const auto share = onShareKanbanButton;
  const auto send = onSendButton;
  // The share callback is used only while the option row is shown, and it also gets the state of
  // the check box; otherwise send gets the selection alone.
  const bool useShare = share && showOptionView;
  const bool checked = optionChecked_;
  // Closes the window and runs closeWindowCompletion, so the completion comes before share or
  // send. From here on only the copies are used.
  cancelBtnAction();
  if (useShare) {
    share(selected, checked);
  } else if (send) {
    send(selected);
  }
}

void ChooseContactViewController::cancelBtnAction() {
  closeWindow();
  if (closeWindowCompletion) {
    // Called through a copy, as the completion may replace the member or drop this controller
    // while it runs.
    const auto completion = closeWindowCompletion;
    completion();
  }
}
