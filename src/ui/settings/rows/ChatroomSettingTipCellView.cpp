/*
 * Builds a notice row from a grey box sized by the outer layout and a one-point line placed by
 * hand. The line is in no layout, so both the constructor and each resize have to call
 * placeBottomLine(). Emptying the row for reuse goes through setTip(), which keeps the stored text
 * and the label equal.
 */
#include "ui/settings/rows/ChatroomSettingTipCellView.h"

#include <QVBoxLayout>

#include "ui/foundation/Palette.h"
#include "ui/settings/rows/SettingRowLabels.h"

ChatroomSettingTipCellView::ChatroomSettingTipCellView(QWidget* parent) : DefaultTableCellView(parent) {
  auto* outer = new QVBoxLayout(this);
  // The line sits 16 points above the bottom, under the grey box.
  outer->setContentsMargins(0, 0, 0, 17);
  bgView = new QWidget(this);
  widgetcolors::setBackground(bgView, palette::selectedBackground());
  auto* inner = new QVBoxLayout(bgView);
  inner->setContentsMargins(16, 10, 16, 10);
  tipLabel = settingrows::makeLabel(bgView, 15, DNMR_HEX_SECONDARY_TEXT, true);
  tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  inner->addWidget(tipLabel);
  outer->addWidget(bgView);
  bottomLine = new QWidget(this);
  widgetcolors::setBackground(bottomLine, palette::selectedBackground());
  placeBottomLine();
}

void ChatroomSettingTipCellView::setTip(const QString& tip) {
  tip_ = tip;
  tipLabel->setText(tip);
  tipLabel->adjustSize();
}

void ChatroomSettingTipCellView::prepareForReuse() {
  setTip(QString());
}

// Moves only the lower edge of the grey box; the line keeps its fixed distance from the row's
// bottom.
void ChatroomSettingTipCellView::setContentBottom(int points) {
  QMargins margins = layout()->contentsMargins();
  margins.setBottom(points);
  layout()->setContentsMargins(margins);
}

void ChatroomSettingTipCellView::resizeEvent(QResizeEvent* event) {
  DefaultTableCellView::resizeEvent(event);
  placeBottomLine();
}

void ChatroomSettingTipCellView::placeBottomLine() {
  // In a row 80 high the line lands at y = 63 with 16 points below it, exactly where the box ends
  // under the default bottom margin of 17.
  bottomLine->setGeometry(0, height() - 16 - 1, width(), 1);
  bottomLine->raise();
}
