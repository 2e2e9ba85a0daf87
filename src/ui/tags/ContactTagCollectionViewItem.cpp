/*
 * Sizes a tag chip to its name and draws a rounded fill behind it while the mouse is over it.
 * Setting the name fixes the width first and then shortens the text to what that width leaves, so
 * both steps must use the same font and the same kChrome.
 */
#include "ui/tags/ContactTagCollectionViewItem.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/StyleUtil.h"

double ContactTagCollectionViewItem::getCellWidth(const QString& name) {
  if (name.isEmpty()) return 0;
  const QFontMetricsF metrics(DefaultStyle::systemFont(13));
  // Wrapping makes this the width of the widest line, which can be under 120 even for a long name.
  // Bounds of 70.3 give 71 + 36 = 107; a single word wider than 120 is capped and gives 156.
  const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 120, 32), Qt::TextWordWrap, name);
  return std::ceil(std::min(bounds.width(), 120.0)) + kChrome;
}

ContactTagCollectionViewItem::ContactTagCollectionViewItem(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ContactTagCollectionViewItem"));
  setAttribute(Qt::WA_Hover);
  tagImageView_ = new QLabel(this);
  tagImageView_->setObjectName(QStringLiteral("tagImageView"));
  tagImageView_->setFixedSize(16, 16);
  tagImageView_->setScaledContents(true);
  tagImageView_->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_tag"))));
  tagLabel_ = new QLabel(this);
  // A tag's name: never read as markup.
  tagLabel_->setTextFormat(Qt::PlainText);
  tagLabel_->setObjectName(QStringLiteral("tagLabel"));
  tagLabel_->setFont(DefaultStyle::systemFont(13));
  QPalette pal = tagLabel_->palette();
  pal.setColor(QPalette::WindowText, palette::mainText());
  tagLabel_->setPalette(pal);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(4);
  layout->addWidget(tagImageView_);
  layout->addWidget(tagLabel_, 1);
  setFixedHeight(kHeight);
}

void ContactTagCollectionViewItem::setTagName(const QString& name) {
  const int width = static_cast<int>(getCellWidth(name));
  setFixedWidth(width);
  // A name wider than the chip's 120 points ends in an ellipsis rather than being cut off; the
  // whole name is the tool tip.
  const QFontMetricsF metrics(tagLabel_->font());
  // An empty name makes the chip 0 wide, and 0 - 36 would be a negative width without the max.
  tagLabel_->setText(metrics.elidedText(name, Qt::ElideRight, std::max(0, width - kChrome)));
  setToolTip(foundation::plainToolTip(name));
}

void ContactTagCollectionViewItem::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void ContactTagCollectionViewItem::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void ContactTagCollectionViewItem::paintEvent(QPaintEvent*) {
  // Without the mouse over it the chip paints no ground of its own; the icon and the name are
  // child labels and paint themselves.
  if (!hovered_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::softFill());
  painter.drawRoundedRect(rect(), 8, 8);
}
