// The scrolling parts every chat view shares: whether the user is at the bottom, going there, what
// a move of the table does, the date tip over the first visible row, and the go-down button (each
// view places it above its own input bar).
#include <QScrollBar>
#include <QTimer>

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatBarParts.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kGoDownUpdateDelayMs = 500;

// Whether a row's separator (its date and unread marks above the bubble) shows within the top of
// the rows, as far down as the tip is high (in the coordinates of the table's parent).
bool separatorAtTop(IMTableView& table, const QRect& tip) {
  const QRectF visible = table.visibleRect();
  const int rowsTop = table.geometry().y() + table.viewport()->y();
  const QRect area(tip.left(), rowsTop, tip.width(), tip.height() + IMDateTipView::kTopGap);
  const double origin = rowsTop - visible.top();
  for (int row = std::max(0, table.topVisibleRow()); row >= 0 && row < table.numberOfRows(); ++row) {
    const QRectF rect = table.rectOfRow(row);
    if (rect.isEmpty() || origin + rect.top() > area.bottom()) break;
    const IMTableCellView* cell = table.viewAtRow(row, false);
    if (!cell || !cell->topLabel || cell->topLabel->shownText().isEmpty()) continue;
    const double band = cell->topLabelHeightConstraint.value_or(0);
    if (band <= 0) continue;
    const QRectF marks(area.left(), origin + rect.top(), area.width(), band);
    if (marks.intersects(QRectF(area))) return true;
  }
  return false;
}

}  // namespace

void BaseMessageViewController::showDateTipViewByFirstRow(int row) {
  ConversationSource* conversation = source();
  IMDateTipView* tip = conversation ? conversation->pageDateTip() : nullptr;
  if (!tip) return;
  const QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
  if (row < 0 || row >= rows.size()) return;
  tip->setText(StyleUtil::normalrizeDateString(rows[row]->date));
  layoutDateTipView();
  // A row's own date or unread mark at the top of the rows already tells the day.
  if (separatorAtTop(conversation->pageTable(), tip->geometry())) {
    tip->hide();
    return;
  }
  tip->show();
  tip->raise();
}

void BaseMessageViewController::layoutDateTipView() {
  ConversationSource* conversation = source();
  IMDateTipView* tip = conversation ? conversation->pageDateTip() : nullptr;
  if (!tip) return;
  const IMTableView& table = conversation->pageTable();
  const QRect frame = table.geometry();
  // In the band the table keeps above its rows, centred over the rows, not over the scroller.
  const int rowsWidth = frame.width() - table.verticalScrollBar()->width();
  const QSize size = tip->sizeHint();
  const int width = std::min(size.width(), std::max(0, rowsWidth));
  tip->setGeometry(frame.x() + (rowsWidth - width) / 2, frame.y() + IMDateTipView::kTopGap, width, size.height());
}

double BaseMessageViewController::getLastCellHeight() {
  ConversationSource* conversation = source();
  if (!conversation || conversation->pageRows().isEmpty()) return 0;
  const QList<IMMessageUIModelPtr>& rows = conversation->pageRows();
  const int last = static_cast<int>(rows.size()) - 1;
  return conversation->pageRowHeight(*rows[last], last);
}

bool BaseMessageViewController::currentIsbottom() {
  ConversationSource* conversation = source();
  if (!conversation) return true;
  const IMTableView& table = conversation->pageTable();
  const QRectF visible = table.visibleRect();
  return visible.top() + visible.height() >= table.documentHeight() - getLastCellHeight();
}

void BaseMessageViewController::tableViewScrollToBottom() {
  if (ConversationSource* conversation = source())
    conversation->pageTable().scrollRowToVisible(static_cast<int>(conversation->pageRows().size()) - 1);
  setGoDownButtonHidden(true);
}

CursorButton* BaseMessageViewController::goDownButton() const {
  return goDownButton_;
}

void BaseMessageViewController::setGoDownButtonHidden(bool hidden) {
  if (goDownButton_) goDownButton_->setHidden(hidden);
}

void BaseMessageViewController::updateGoDownButtonHidden() {
  setGoDownButtonHidden(currentIsbottom());
}

void BaseMessageViewController::updateGoDownButton() {
  updateGoDownButtonHidden();
  updateGoDownButtonPosition();
}

void BaseMessageViewController::updateGoDownButtonAfterDelay() {
  if (!goDownTimer_) {
    goDownTimer_ = new QTimer(this);
    goDownTimer_->setSingleShot(true);
    goDownTimer_->setInterval(kGoDownUpdateDelayMs);
    connect(goDownTimer_, &QTimer::timeout, this, [this] { updateGoDownButton(); });
  }
  // Restarting drops the request still pending.
  goDownTimer_->start();
}

void BaseMessageViewController::checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) {
  if (!onlyWhenAtBottom || currentIsbottom()) tableViewScrollToBottom();
}

void BaseMessageViewController::myBoundsChangeNotificationHandler() {
  ConversationSource* conversation = source();
  if (!conversation) return;
  IMTableView& table = conversation->pageTable();
  const QRectF visible = table.visibleRect();
  // The tip tells the day of the first row on screen.
  showDateTipViewByFirstRow(table.topVisibleRow());
  if (!conversation->followsScrolling()) return;
  updateGoDownButtonAfterDelay();
  readPageAtEnd(visible);
}

void BaseMessageViewController::initializeGoDownButton() {
  if (!goDownButton_) {
    goDownButton_ = chatbar::makeGoDownButton(this, [this] { onGoDownButton(); });
  } else {
    const ConversationSource* conversation = source();
    if (!conversation || !conversation->goDownResetsOnShowing()) return;
  }
  updateGoDownButton();
  setGoDownButtonHidden(true);
  goDownButton_->raise();
}

void BaseMessageViewController::onGoDownButton() {
  if (haveMoreNewMessage) {
    // The newest page scrolls to its row once it is applied.
    loadData();
  } else {
    tableViewScrollToBottom();
  }
  if (ConversationSource* conversation = source()) conversation->wentDown();
}
