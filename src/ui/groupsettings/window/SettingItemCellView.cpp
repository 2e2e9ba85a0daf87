#include "ui/groupsettings/window/SettingItemCellView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

SettingItemCellView::SettingItemCellView(QWidget* parent) : DefaultTableCellView(parent) {
  setFixedHeight(60);
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 0, 16, 0);
  itemLabel = new QLabel(this);
  QFont font = itemLabel->font();
  font.setPixelSize(14);
  itemLabel->setFont(font);
  widgetcolors::setTextColor(itemLabel, StyleUtil::colorWithHex(QStringLiteral("03071A")));
  layout->addWidget(itemLabel, 1);
  arrowImageView = new QLabel(this);
  arrowImageView->setText(QStringLiteral("\u203A"));
  layout->addWidget(arrowImageView);
}

void SettingItemCellView::setIsSelecting(bool selecting) {
  if (isSelecting_ == selecting) return;
  isSelecting_ = selecting;
  update();
}

void SettingItemCellView::paintEvent(QPaintEvent* event) {
  if (isSelecting_ || hover_) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StyleUtil::colorWithHex(isSelecting_ ? QStringLiteral("E6E9F2") : QStringLiteral("F0F2F7")));
    painter.drawRoundedRect(rect().adjusted(8, 4, -8, -4), 8, 8);
  }
  DefaultTableCellView::paintEvent(event);
}

void SettingItemCellView::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  DefaultTableCellView::enterEvent(event);
}

void SettingItemCellView::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  DefaultTableCellView::leaveEvent(event);
}

void SettingItemCellView::mouseReleaseEvent(QMouseEvent* event) {
  DefaultTableCellView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
}
