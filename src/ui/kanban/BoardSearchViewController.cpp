#include "ui/kanban/BoardSearchViewController.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/SearchBarView.h"

BoardSearchViewController::BoardSearchViewController(QWidget* parent)
    : QWidget(parent),
      viewModel_(new BoardSearchViewModel(this)),
      filterMode_(QString::fromLatin1(BoardSearchViewModel::kFilterModeAnd)) {
  setupUi();
}

BoardSearchViewController::~BoardSearchViewController() = default;

void BoardSearchViewController::setupUi() {
  auto* layout = new QVBoxLayout(this);
  searchBarView_ = new SearchBarView(this);
  layout->addWidget(searchBarView_);
  scrollView_ = new QScrollArea(this);
  tableView_ = new QWidget(scrollView_);
  scrollView_->setWidget(tableView_);
  scrollView_->setWidgetResizable(true);
  layout->addWidget(scrollView_, 1);
  bottomView_ = new QWidget(this);
  auto* buttons = new QHBoxLayout(bottomView_);
  exitBtn_ = new BVStyleButton(bottomView_);
  searchBtn_ = new BVStyleButton(bottomView_);
  buttons->addWidget(exitBtn_);
  buttons->addWidget(searchBtn_);
  layout->addWidget(bottomView_);
  connect(exitBtn_, &QAbstractButton::clicked, this, &BoardSearchViewController::onExitBtn);
  connect(searchBtn_, &QAbstractButton::clicked, this, &BoardSearchViewController::onSearchBtn);
  searchBarView_->textField()->installEventFilter(this);
}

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

void BoardSearchViewController::onExitBtn() {
  if (didPressedExit) didPressedExit();
}

void BoardSearchViewController::onSearchBtn() {
  if (didPressedSearch) didPressedSearch();
}

QString BoardSearchViewController::searchText() const {
  return searchBarView_->textField()->text();
}

BoardSearchCriteria BoardSearchViewController::criteria() const {
  return viewModel_->criteria(searchText(), filterMode_);
}

void BoardSearchViewController::reloadData() {}

void BoardSearchViewController::reloadSelectionRows() {}
void BoardSearchViewController::fillSelectionRow() {}
void BoardSearchViewController::fillAndOrRow() {}
void BoardSearchViewController::fillTagRow() {}
void BoardSearchViewController::fillExecutorRow() {}

void BoardSearchViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewModel_->getKanbanTagsFromServer();
}

bool BoardSearchViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchBarView_->textField() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      onSearchBtn();
      return true;
    }
    if (key->key() == Qt::Key_Escape) return true;
  }
  return QWidget::eventFilter(watched, event);
}
