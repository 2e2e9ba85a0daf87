/*
 * Lays out, paints and hit-tests chips that are painted items, not child widgets. A subclass fills
 * chips_ and hands placeChips one width per chip in the same order; the resulting places_ serve
 * both painting and clicks, so the two agree on where a chip is. After a resize relayout must
 * place the chips again, as the line breaks depend on the width.
 */
#include "ui/kanban/BoardSearchChipRow.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/kanban/BoardSearchChipFlow.h"

BoardSearchChipRow::BoardSearchChipRow(Flow flow, QWidget* parent) : QWidget(parent), flow_(flow) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

BoardSearchChipRow::~BoardSearchChipRow() = default;

QSize BoardSearchChipRow::sizeHint() const {
  return QSize(width(), heightForWidth(width()));
}

double BoardSearchChipRow::flowHeight(const QList<double>& chipWidths, int width) const {
  return boardsearchflow::height(chipWidths, wrapWidth(width), flow_.chipHeight, flow_.lineSpacing);
}

void BoardSearchChipRow::placeChips(const QList<double>& chipWidths) {
  places_ = boardsearchflow::layout(chipWidths, wrapWidth(width()), flow_.chipHeight, flow_.lineSpacing);
}

QRectF BoardSearchChipRow::chipRect(int index) const {
  // A chip without a place yet gets an empty rectangle, which intersects nothing and so is not
  // painted.
  if (index < 0 || index >= places_.size()) return {};
  return places_.at(index).translated(flow_.sideMargin, flow_.top);
}

void BoardSearchChipRow::paintChips(QPainter& painter, const QRect& dirty) const {
  for (int i = 0; i < chipCount(); ++i) {
    const QRectF rect = chipRect(i);
    if (rect.intersects(dirty)) chips_[size_t(i)].paint(&painter, rect);
  }
}

void BoardSearchChipRow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintChips(painter, event->rect());
}

int BoardSearchChipRow::chipHitAt(const QPointF& point) const {
  for (int i = 0; i < chipCount(); ++i)
    if (hitRect(i).contains(point)) return i;
  return -1;
}

void BoardSearchChipRow::mousePressEvent(QMouseEvent* event) {
  // -1 stands for no chip pressed; such a press goes to QWidget, which ignores it and lets the
  // parent have it.
  pressedChip_ = event->button() == Qt::LeftButton ? chipHitAt(event->position()) : -1;
  if (pressedChip_ < 0) QWidget::mousePressEvent(event);
}

void BoardSearchChipRow::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release on the chip that was pressed acts.
  const int index = chipHitAt(event->position());
  const bool click = event->button() == Qt::LeftButton && index >= 0 && index == pressedChip_;
  // Cleared before chipClicked, whose handler may rebuild the chips and their indexes.
  pressedChip_ = -1;
  if (click)
    chipClicked(index);
  else
    QWidget::mouseReleaseEvent(event);
}

void BoardSearchChipRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}
