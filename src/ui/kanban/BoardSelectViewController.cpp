/*
 * Lets the user pick at most one list and hands it over on confirmation. The choice lives in
 * selectBoardData_, and the table and the Done button are both derived from it: the table asks
 * isChosen while painting, and updateButtonStatus enables the button. Row clicks and outside
 * callers change it through setSelectBoardData, which refreshes both, so the member should not be
 * assigned directly.
 */
#include "ui/kanban/BoardSelectViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardMeTexts.h"
#include "ui/kanban/BoardSelectCellView.h"

namespace {

constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;
constexpr QSize kButtonSize{96, 36};

}  // namespace

BoardSelectViewController::BoardSelectViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BoardSelectViewController::~BoardSelectViewController() = default;

void BoardSelectViewController::setupUi() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette::windowBackground());
  setPalette(palette);

  tableView_ = new BoardSelectTableView(this);
  // Both callbacks read borads_ at the time of the call, so the table needs no copy of the lists,
  // just a reload after they change.
  tableView_->rowCount = [this] { return int(borads_.size()); };
  tableView_->bindCell = [this](BoardSelectCellView& cell, int row) {
    // A null entry still counts as a row but stays blank, because the cell is left unfilled.
    if (row < 0 || row >= borads_.size() || !borads_.at(row)) return;
    cell.setTitle(borads_.at(row)->title, isChosen(borads_.at(row)));
  };
  connect(tableView_, &BoardSelectTableView::rowClicked, this, &BoardSelectViewController::tableViewSelectionDidChange);

  toolbar_ = new QWidget(this);
  toolbar_->setAutoFillBackground(true);
  toolbar_->setPalette(palette);
  toolbar_->setFixedHeight(kToolbarHeight);
  cancelButton_ = new BVStyleButton(toolbar_);
  confirmButton_ = new BVStyleButton(toolbar_);
  for (BVStyleButton* button : {cancelButton_, confirmButton_}) {
    button->initialize();
    button->setFixedSize(kButtonSize);
  }
  cancelButton_->setupStyle(kBorderedStyle, foundation::localized(boardme::kCancelKey));
  confirmButton_->setupStyle(kGradientStyle, foundation::localized(boardme::kDoneKey));
  confirmButton_->setEnabled(false);
  connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelBtnAction(); });
  connect(confirmButton_, &QAbstractButton::clicked, this, [this] { confirmBtnAction(); });
  auto* bar = new QHBoxLayout(toolbar_);
  bar->setContentsMargins(20, 12, 20, 12);
  bar->setSpacing(12);
  bar->addStretch(1);
  bar->addWidget(cancelButton_);
  bar->addWidget(confirmButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tableView_, 1);
  layout->addWidget(toolbar_);
  updateButtonStatus();
}

// Lists are compared by boardId, not by pointer, so the mark survives when setBorads brings new
// objects for the same lists.
bool BoardSelectViewController::isChosen(const BoardDataPtr& board) const {
  return selectBoardData_ && board && selectBoardData_->boardId == board->boardId;
}

void BoardSelectViewController::reloadTable() {
  tableView_->reloadData();
}

// The choice is left as it was; clearSelectBoard drops it.
void BoardSelectViewController::setBorads(const QList<BoardDataPtr>& borads) {
  borads_ = borads;
  reloadTable();
}

void BoardSelectViewController::clearSelectBoard() {
  setSelectBoardData(nullptr);
  reloadTable();
}

// The choice is stored first, since the repaint and the button state both read it.
void BoardSelectViewController::setSelectBoardData(const BoardDataPtr& board) {
  selectBoardData_ = board;
  reloadTable();
  updateButtonStatus();
}

void BoardSelectViewController::updateButtonStatus() {
  const bool chosen = selectBoardData_ != nullptr;
  confirmButton_->setEnabled(chosen);
  // The look follows the state (the disabled gradient greys out).
  confirmButton_->setupStyle(kGradientStyle, foundation::localized(boardme::kDoneKey));
}

// With list A chosen, a click on B moves the choice to B, and a second click on B leaves none and
// disables Done. A click on a null entry keeps the choice.
void BoardSelectViewController::tableViewSelectionDidChange(int row) {
  if (row < 0 || row >= borads_.size() || !borads_.at(row)) return;
  const BoardDataPtr board = borads_.at(row);
  setSelectBoardData(isChosen(board) ? nullptr : board);
}

// The disabled button sends no clicks, so this check serves direct callers. The signal also
// carries this chooser, which lets the receiver find the window to close.
void BoardSelectViewController::confirmBtnAction() {
  if (!selectBoardData_) return;
  Q_EMIT boardSelect_didSelectBoard(selectBoardData_, this);
}

// window() is the top-level ancestor, or the chooser itself when it has none, so embedding the
// chooser in a larger window makes Cancel close that whole window.
void BoardSelectViewController::cancelBtnAction() {
  if (QWidget* host = window()) host->close();
}

// Showing the chooser again keeps an earlier choice and displays it.
void BoardSelectViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  reloadTable();
  updateButtonStatus();
}
