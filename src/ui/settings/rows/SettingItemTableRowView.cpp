/*
 * Paints a list row's background from four flags and turns a left-button release into a call of
 * the clicked callback. Each flag setter returns early when nothing changes and otherwise
 * schedules a repaint, in which paintEvent() asks tintColor() for the colour. Hover is fed by the
 * enter and leave events, the other flags by the owner of the row.
 */
#include "ui/settings/rows/SettingItemTableRowView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/settings/rows/SettingItemCellView.h"

SettingItemTableRowView::SettingItemTableRowView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void SettingItemTableRowView::setIsExpand(bool expand) {
  if (isExpand_ == expand) return;
  isExpand_ = expand;
  update();
}

void SettingItemTableRowView::setMouseInside(bool inside) {
  if (mouseInside_ == inside) return;
  mouseInside_ = inside;
  update();
}

void SettingItemTableRowView::setIsSelecting(bool selecting) {
  if (isSelecting_ == selecting) return;
  isSelecting_ = selecting;
  update();
}

void SettingItemTableRowView::setSelected(bool selected) {
  if (isSelected_ == selected) return;
  isSelected_ = selected;
  update();
}

QColor SettingItemTableRowView::tintColor() const {
  // The order is the priority: an expanded row keeps its colour under the pointer, and hover wins
  // over the selecting state.
  if (isExpand_) return palette::inkLine();
  if (mouseInside_) return palette::inkHover();
  if (isSelecting_) return palette::selectedBackground();
  return {};
}

void SettingItemTableRowView::setCell(SettingItemCellView* cell) {
  if (cell_ == cell) return;
  // The previous cell is destroyed here, so pointers to it must not be kept across this call.
  // Passing null leaves the row empty.
  delete cell_;
  cell_ = cell;
  if (!cell) return;
  cell->setParent(this);
  layout()->addWidget(cell);
  cell->show();
}

void SettingItemTableRowView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (isSelected_) painter.fillRect(rect(), palette::selectedBackground());
  const QColor tint = tintColor();
  if (tint.isValid()) painter.fillRect(rect(), tint);
}

void SettingItemTableRowView::enterEvent(QEnterEvent* event) {
  setMouseInside(true);
  QWidget::enterEvent(event);
}

void SettingItemTableRowView::leaveEvent(QEvent* event) {
  setMouseInside(false);
  QWidget::leaveEvent(event);
}

void SettingItemTableRowView::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // A press that is dragged off the row and released outside does not count as a click. An unset
  // callback is skipped, since calling an empty std::function throws.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
}
