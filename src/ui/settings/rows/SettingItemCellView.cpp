/*
 * Lays out one list entry in a horizontal row where the title takes all the free width and the
 * other labels and the arrow follow it. The list fills the public labels directly, while the inset
 * and the arrow go through setters. The same layout also serves as a ruler: columnWidthFor()
 * builds a throwaway cell and measures it, so a change to margins, spacing or title font carries
 * over to the computed list width.
 */
#include "ui/settings/rows/SettingItemCellView.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <algorithm>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

QLabel* rowLabel(QWidget* parent, const char* hex) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(16);
  label->setFont(font);
  widgetcolors::setTextColor(label, StyleUtil::colorWithHex(QLatin1String(hex)));
  return label;
}

}  // namespace

SettingItemCellView::SettingItemCellView(QWidget* parent) : DefaultTableCellView(parent) {
  setCursor(Qt::PointingHandCursor);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(16, 0, 16, 0);
  layout_->setSpacing(8);
  itemLabel = rowLabel(this, DNMR_HEX_MAIN_TEXT);
  layout_->addWidget(itemLabel, 1);
  centerLabel = rowLabel(this, DNMR_HEX_MAIN_TEXT);
  layout_->addWidget(centerLabel);
  linkLabel = rowLabel(this, DNMR_HEX_ACCENT);
  linkLabel->hide();
  layout_->addWidget(linkLabel);
  arrowImageView = new QLabel(this);
  arrowImageView->setFixedSize(16, 16);
  arrowImageView->setAlignment(Qt::AlignCenter);
  layout_->addWidget(arrowImageView);
  setArrowImageName(QStringLiteral("down"));
}

// Leaves the title text, the inset and the arrow as they were, so the next entry has to set those
// itself.
void SettingItemCellView::prepareForReuse() {
  itemLabel->show();
  linkLabel->hide();
  centerLabel->clear();
}

int SettingItemCellView::leadingConstraint() const {
  return layout_->contentsMargins().left();
}

void SettingItemCellView::setLeadingConstraint(int points) {
  QMargins margins = layout_->contentsMargins();
  margins.setLeft(points);
  layout_->setContentsMargins(margins);
}

int SettingItemCellView::columnWidthFor(const QStringList& titles, int minimum, int maximum) {
  // What the cell's own margins and neighbours take, measured on a laid-out cell.
  constexpr int kProbeWidth = 1000;
  // The probe is never shown, so activate() has to run the layout by hand before the title label
  // has its real width. The arrow is hidden first so that neither it nor its spacing is counted.
  SettingItemCellView probe;
  probe.arrowImageView->hide();
  probe.resize(kProbeWidth, 60);
  probe.layout_->activate();
  const int around = kProbeWidth - probe.itemLabel->contentsRect().width();
  const QFontMetrics metrics(probe.itemLabel->font());
  int widest = 0;
  for (const QString& title : titles)
    widest = std::max(widest, metrics.boundingRect(QRect(), Qt::TextSingleLine, title).width());
  // With 60 points taken around the title and a widest title of 190, the result is 250 before the
  // limits apply. The inner max keeps the upper bound from falling below the lower one, which
  // std::clamp requires; an empty list of titles counts as width 0.
  return std::clamp(widest + around, minimum, std::max(minimum, maximum));
}

void SettingItemCellView::setArrowImageName(const QString& name) {
  arrowImageName_ = name;
  const QImage image = StyleUtil::getImageByName(name);
  arrowImageView->setPixmap(QPixmap::fromImage(image).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
