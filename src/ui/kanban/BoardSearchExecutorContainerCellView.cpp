/*
 * Paints a heading and a column of persons in one widget and turns mouse positions into row
 * indexes. setExecutorArr rebuilds rows_ and asked_ to the length of executorArr_, so one index
 * addresses a person in each of them. A click flips the mark on its row and reports the person,
 * but leaves selectedUsers_ alone; the next setupSelectedUsers or setExecutorArr derives the marks
 * from selectedUsers_ again.
 */
#include "ui/kanban/BoardSearchExecutorContainerCellView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchHeading.h"
#include "ui/kanban/BoardSearchTexts.h"

namespace {
// Top of the one-point line, inside the 52-point heading band, so 7 points stay free between it
// and the first row.
constexpr int kLineY = 44;
}  // namespace

BoardSearchExecutorContainerCellView::BoardSearchExecutorContainerCellView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Without tracking Qt sends mouse moves only while a button is held, and the hover would not
  // follow the pointer.
  setMouseTracking(true);
  delegateLabel_ = kanbansearch::makeHeading(this, kanbansearch::kExecutor, kSideMargin);
}

BoardSearchExecutorContainerCellView::~BoardSearchExecutorContainerCellView() = default;

void BoardSearchExecutorContainerCellView::setExecutorArr(const QList<ContactPtr>& executors) {
  executorArr_ = executors;
  // Cleared first, because resize alone would keep the old rows with their marks and photos.
  rows_.clear();
  rows_.resize(size_t(executors.size()));
  asked_.assign(size_t(executors.size()), false);
  for (qsizetype i = 0; i < executors.size(); ++i) rows_[size_t(i)].setContact(executors[i], false);
  // Both indexes refer to the previous list and could point past the end of the new one.
  hoverRow_ = -1;
  pressedRow_ = -1;
  applySelection();
  updateGeometry();
}

void BoardSearchExecutorContainerCellView::setupSelectedUsers(const QList<BoardSearchItem>& items) {
  selectedUsers_ = BoardSearchViewModel::contactsIn(items);
  applySelection();
}

void BoardSearchExecutorContainerCellView::applySelection() {
  for (qsizetype i = 0; i < executorArr_.size(); ++i) {
    const ContactPtr& person = executorArr_[i];
    // Persons are matched by isEqual, not by pointer; a null entry keeps its row but is never
    // marked as chosen.
    const bool chosen = person && std::any_of(selectedUsers_.begin(), selectedUsers_.end(),
                                              [&](const ContactPtr& other) { return other->isEqual(*person); });
    rows_[size_t(i)].setIsSelectedStyle(chosen);
  }
  update();
}

QSize BoardSearchExecutorContainerCellView::sizeHint() const {
  // Three persons give 52 + 3 * 52 + 8 = 216.
  return QSize(width(), kHeadingHeight + int(scrollViewHeightConstraint()) + kBottomMargin);
}

QRect BoardSearchExecutorContainerCellView::rowRect(int index) const {
  const int h = int(BoardSearchUserCellView::kRowHeight);
  return QRect(0, kHeadingHeight + index * h, width(), h);
}

int BoardSearchExecutorContainerCellView::rowAt(const QPoint& point) const {
  // The heading must be ruled out before the division: it truncates toward zero, so y = 10 would
  // give (10 - 52) / 52 = 0, the first row. Below it, y = 110 gives 58 / 52 = 1, the second row.
  if (point.y() < kHeadingHeight || point.x() < 0 || point.x() >= width()) return -1;
  const int row = (point.y() - kHeadingHeight) / int(BoardSearchUserCellView::kRowHeight);
  return row < rowCount() ? row : -1;
}

void BoardSearchExecutorContainerCellView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(QRectF(kSideMargin, kLineY, width() - 2 * kSideMargin, 1),
                   StyleUtil::colorWithHex(kanbansearch::kSeparatorColor));
  // Only the rows in the exposed area: a group may have hundreds of members.
  const int h = int(BoardSearchUserCellView::kRowHeight);
  // An exposed area from y = 120 to 219 gives 68 / 52 = 1 and 167 / 52 = 3, so rows 1 to 3 are
  // painted. With no persons last is -1 and the loop does not run.
  const int first = std::max(0, (event->rect().top() - kHeadingHeight) / h);
  const int last = std::min(rowCount() - 1, (event->rect().bottom() - kHeadingHeight) / h);
  for (int i = first; i <= last; ++i) {
    const QRect rect = rowRect(i);
    ContactNSTableRowView background;
    background.setMouseInside(i == hoverRow_);
    background.drawBackgroundInRect(&painter, rect);
    rows_[size_t(i)].paint(&painter, rect);
    if (asked_[size_t(i)]) continue;
    // Set before the request, so later repaints do not ask again; setExecutorArr resets it.
    asked_[size_t(i)] = true;
    rows_[size_t(i)].requestAvatar(
        [cell = QPointer<BoardSearchExecutorContainerCellView>(this), i](const QString& name, const QImage& image) {
          // The widget may be gone or the list shorter by the time the photo arrives. If another
          // person now has this index, avatarArrived still gets the name the photo belongs to, and
          // its result decides whether to repaint.
          if (!cell || size_t(i) >= cell->rows_.size()) return;
          if (cell->rows_[size_t(i)].avatarArrived(name, image)) cell->update(cell->rowRect(i));
        });
  }
}

void BoardSearchExecutorContainerCellView::setHoverRow(int row) {
  if (row == hoverRow_) return;
  // Two rows change their background at most, the one left and the one entered, so just these are
  // repainted.
  if (hoverRow_ >= 0) update(rowRect(hoverRow_));
  hoverRow_ = row;
  if (hoverRow_ >= 0) update(rowRect(hoverRow_));
}

void BoardSearchExecutorContainerCellView::mouseMoveEvent(QMouseEvent* event) {
  setHoverRow(rowAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void BoardSearchExecutorContainerCellView::leaveEvent(QEvent* event) {
  setHoverRow(-1);
  QWidget::leaveEvent(event);
}

void BoardSearchExecutorContainerCellView::mousePressEvent(QMouseEvent* event) {
  pressedRow_ = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
  if (pressedRow_ < 0) QWidget::mousePressEvent(event);
}

void BoardSearchExecutorContainerCellView::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  const bool click = event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_;
  pressedRow_ = -1;
  if (!click) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  BoardSearchUserCellView& cell = rows_[size_t(row)];
  cell.setIsSelectedStyle(!cell.isSelectedStyle());
  update(rowRect(row));
  // Held by value, so the person outlives a callback that replaces executorArr_.
  const ContactPtr person = executorArr_.value(row);
  // A copy: the panel may set the callback again from inside the call.
  const std::function<void(const ContactPtr&)> select = selectExecutor;
  if (select && person) select(person);
}
