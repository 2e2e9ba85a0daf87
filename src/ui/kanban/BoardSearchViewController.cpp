/*
 * Builds the search panel and keeps its rows in step with the model. The rows report through
 * callbacks that change the model or the mode, and the fill methods then push the model's state
 * back into the rows, so the rows are a view of the model and of filterMode_. Showing the panel
 * starts a label load, whose reply comes back through dataSourceNeedReload and refills everything.
 * The leave and search actions just call the owner, which reads criteria() when it needs the
 * values.
 */
#include "ui/kanban/BoardSearchViewController.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/SearchBarView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchAndOrCellView.h"
#include "ui/kanban/BoardSearchExecutorContainerCellView.h"
#include "ui/kanban/BoardSearchSelectionCellView.h"
#include "ui/kanban/BoardSearchTagContainerCellView.h"
#include "ui/kanban/BoardSearchTexts.h"

namespace {
constexpr int kButtonWidth = 136;
constexpr int kButtonHeight = 36;
}  // namespace

// The mode is set before setupUi runs, because setupUi ends with reloadData, which hands
// filterMode_ to the all/any row.
BoardSearchViewController::BoardSearchViewController(QWidget* parent)
    : QWidget(parent),
      viewModel_(new BoardSearchViewModel(this)),
      filterMode_(QString::fromLatin1(BoardSearchViewModel::kFilterModeAnd)) {
  setupUi();
}

BoardSearchViewController::~BoardSearchViewController() {
  // Replies still in flight find the callback gone.
  viewModel_->dataSourceNeedReload = nullptr;
}

void BoardSearchViewController::setupUi() {
  setObjectName(QStringLiteral("BoardSearchViewController"));
  // A plain QWidget subclass ignores a style sheet background without this attribute. The #name
  // selector below matches the object name set above and keeps the colour from spreading to child
  // widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#BoardSearchViewController { background: #%1; }").arg(kanbansearch::kPanelBackground));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  searchBarView_ = new SearchBarView(this);
  searchBarView_->setContentsMargins(12, 12, 12, 4);
  layout->addWidget(searchBarView_);

  scrollView_ = new QScrollArea(this);
  scrollView_->setFrameShape(QFrame::NoFrame);
  // The row container follows the viewport's width, which is why the horizontal bar can stay off.
  scrollView_->setWidgetResizable(true);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollView_->viewport()->setAutoFillBackground(false);
  tableView_ = new QWidget(scrollView_);
  tableView_->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(tableView_);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(0);
  selectionCell_ = new BoardSearchSelectionCellView(tableView_);
  andOrCell_ = new BoardSearchAndOrCellView(tableView_);
  tagCell_ = new BoardSearchTagContainerCellView(tableView_);
  executorCell_ = new BoardSearchExecutorContainerCellView(tableView_);
  rows->addWidget(selectionCell_);
  rows->addWidget(andOrCell_);
  rows->addWidget(tagCell_);
  rows->addWidget(executorCell_);
  // The stretch keeps the rows at the top when they are shorter than the viewport.
  rows->addStretch(1);
  scrollView_->setWidget(tableView_);
  // The rows show the panel's own background (setWidget fills the widget's).
  tableView_->setAutoFillBackground(false);
  scrollView_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  layout->addWidget(scrollView_, 1);

  bottomView_ = new QWidget(this);
  auto* buttons = new QHBoxLayout(bottomView_);
  buttons->setContentsMargins(16, 16, 16, 16);
  buttons->setSpacing(12);
  exitBtn_ = new BVStyleButton(bottomView_);
  exitBtn_->initialize();
  exitBtn_->setupStyle(1, foundation::localized(kanbansearch::kExitSearch));
  searchBtn_ = new BVStyleButton(bottomView_);
  searchBtn_->initialize();
  searchBtn_->setupStyle(2, foundation::localized(kanbansearch::kSearch));
  for (BVStyleButton* button : {exitBtn_, searchBtn_}) button->setMinimumSize(kButtonWidth, kButtonHeight);
  buttons->addStretch(1);
  buttons->addWidget(exitBtn_);
  buttons->addWidget(searchBtn_);
  layout->addWidget(bottomView_);
  connect(exitBtn_, &QAbstractButton::clicked, this, &BoardSearchViewController::onExitBtn);
  connect(searchBtn_, &QAbstractButton::clicked, this, &BoardSearchViewController::onSearchBtn);

  searchBarView_->textField()->installEventFilter(this);

  // The rows' reports; they hold the controller weakly.
  const QPointer<BoardSearchViewController> self(this);
  // A removed chip may be a label or a person, so all rows are filled again and the matching mark
  // goes away in its own row.
  selectionCell_->didSelectionCanceled = [self](int index) {
    if (!self) return;
    self->viewModel_->removeSelectedAt(index);
    self->reloadData();
  };
  // Only stored: the row that reports the change is not filled again, and criteria() picks the
  // mode up when it is called.
  andOrCell_->onFilterModeChanged = [self](const QString& mode) {
    if (self) self->filterMode_ = mode;
  };
  tagCell_->selectTagItem = [self](const BoardTagPtr& tag) {
    if (!self) return;
    self->viewModel_->toggleTag(tag);
    self->reloadData();
  };
  executorCell_->selectExecutor = [self](const ContactPtr& person) {
    if (!self) return;
    self->viewModel_->toggleUser(person);
    self->reloadSelectionRows();
  };
  // Set before any load can start, since loads begin in showEvent. The destructor clears it again.
  viewModel_->dataSourceNeedReload = [self] {
    if (self) self->reloadData();
  };
  reloadData();
}

// The all/any row shows the new mode at its next fill, for example after reloadData.
void BoardSearchViewController::setFilterMode(const QString& mode) {
  filterMode_ = mode;
}

void BoardSearchViewController::setupUsers(const QList<ContactPtr>& users) {
  viewModel_->setUsers(users);
}

void BoardSearchViewController::focusSearchTextField() {
  searchBarView_->textField()->setFocus(Qt::OtherFocusReason);
}

void BoardSearchViewController::clearSearch() {
  searchBarView_->textField()->clear();
  viewModel_->clearSelected();
}

// The callback is copied before the call, so the running function stays alive even if it replaces
// didPressedExit or destroys the panel. Nothing may touch members after the call for the same
// reason.
void BoardSearchViewController::onExitBtn() {
  const std::function<void()> exit = didPressedExit;
  if (exit) exit();
}

// Shared by the button and by Return in the field; the callback is copied as in onExitBtn.
void BoardSearchViewController::onSearchBtn() {
  const std::function<void()> search = didPressedSearch;
  if (search) search();
}

QString BoardSearchViewController::searchText() const {
  return searchBarView_->textField()->text();
}

// Built anew on each call from the field's current text, so a result taken earlier does not follow
// later typing.
BoardSearchCriteria BoardSearchViewController::criteria() const {
  return viewModel_->criteria(searchText(), filterMode_);
}

void BoardSearchViewController::reloadData() {
  fillSelectionRow();
  fillAndOrRow();
  fillTagRow();
  fillExecutorRow();
}

void BoardSearchViewController::reloadSelectionRows() {
  fillSelectionRow();
  fillAndOrRow();
}

void BoardSearchViewController::fillSelectionRow() {
  selectionCell_->setSelectedArr(viewModel_->selectedArr());
}

void BoardSearchViewController::fillAndOrRow() {
  andOrCell_->setFilterMode(filterMode_);
}

// The label row and the person row both receive the whole selection, labels and persons mixed.
void BoardSearchViewController::fillTagRow() {
  // Without labels the row collapses to nothing.
  tagCell_->setVisible(!viewModel_->tags().isEmpty());
  tagCell_->setTags(viewModel_->tags());
  tagCell_->setupSelectedTags(viewModel_->selectedArr());
}

void BoardSearchViewController::fillExecutorRow() {
  executorCell_->setExecutorArr(viewModel_->users());
  executorCell_->setupSelectedUsers(viewModel_->selectedArr());
}

// The rows keep their present content until the model calls dataSourceNeedReload.
void BoardSearchViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewModel_->getKanbanTagsFromServer();
}

// Handles just Return, keypad Enter and Escape in the search field; every other event goes on to
// the base class. One key stroke can pass here twice: Qt first sends ShortcutOverride to ask
// whether the focused widget wants the key, and once that is accepted it delivers the KeyPress,
// which starts the search.
bool BoardSearchViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched != searchBarView_->textField()) return QWidget::eventFilter(watched, event);
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool isEscape = key->key() == Qt::Key_Escape;
  if (!isReturn && !isEscape) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // The field keeps both keys from the window's shortcuts.
    event->accept();
    return false;
  }
  // Return starts the search; Escape is taken and does nothing else.
  if (isReturn) onSearchBtn();
  // Returning true ends delivery, so the line edit never sees the key and does not emit
  // returnPressed for it.
  return true;
}
