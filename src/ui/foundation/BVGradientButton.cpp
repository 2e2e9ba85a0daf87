/*
 * Paints a push button's image and title itself, covers them with a linear gradient and shows the
 * text again in a child label above it. The label is made on demand by label(), which needs at
 * least one colour, so the colours decide whether a title lands on the label or on the button.
 * Changes to the label's text end in layoutLabel(), which also runs on every resize.
 */
#include "ui/foundation/BVGradientButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "ui/foundation/GradientPainter.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kLabelInset = 16;
constexpr int kTitleFontSize = 14;
constexpr int kImageTitleSpacing = 4;

QFont systemFont(int pixelSize) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

BVGradientButton::BVGradientButton(QWidget* parent) : LayeredWidget(parent), foundation::GradientAxis(0) {
  setupView();
}

BVGradientButton::~BVGradientButton() = default;

void BVGradientButton::setupView() {
  layer_.backgroundColor = QColor(Qt::transparent);
  // With these ratios the axis runs from the top left corner to the bottom right: for a 200 by 40
  // button drawRect gets (0, 0) and (200, 40).
  startWidthRatio_ = 0;
  startHeightRatio_ = 1;
  widthRatio_ = 1;
  heightRatio_ = 0;
  fillAllColor_ = true;
  setFont(systemFont(kTitleFontSize));
}

void BVGradientButton::redrawView() {
  update();
}

// The colours are stored before label() is called, since it looks at them to decide whether to
// create the label. An empty list creates none but shows an existing one again. An attributed
// title takes precedence over the plain text.
void BVGradientButton::setColorArray(const std::optional<QList<QColor>>& colors) {
  colorArray_ = colors;
  QLabel* titleLabel = label();
  if (colorArray_) {
    if (titleLabel) {
      titleLabel->show();
      if (attributedTitle_)
        showOnLabel(*attributedTitle_);
      else if (!text().isEmpty())
        showOnLabel(text());
    }
  } else if (titleLabel) {
    titleLabel->hide();  // kept for the next colours
  }
  redrawView();
}

QLabel* BVGradientButton::label() {
  if (!label_ && colorArray_ && !colorArray_->isEmpty()) {
    auto* created = new QLabel(this);
    created->setText(QString());
    // Kept apart from the label's current font, so that showOnLabel can return to it after a title
    // with a font of its own.
    labelFont_ = systemFont(kTitleFontSize);
    created->setFont(labelFont_);
    created->setFrameShape(QFrame::NoFrame);
    created->setTextInteractionFlags(Qt::NoTextInteraction);
    created->setAutoFillBackground(false);
    // The button stays the one that is clicked.
    created->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a button a child would take the button's text role; the label paints its own.
    created->setForegroundRole(QPalette::WindowText);
    QPalette palette = created->palette();
    const QColor white = palette::white();
    // All three groups, so the text stays white in a disabled button or an inactive window.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, QPalette::WindowText, white);
    created->setPalette(palette);
    created->setAlignment(Qt::AlignCenter);
    // Must be set before layoutLabel(), which does nothing without a label.
    label_ = created;
    layoutLabel();
    // A child added to a parent that is already visible stays hidden until it is shown.
    created->show();
  }
  return label_;
}

void BVGradientButton::setTitle(const QString& title) {
  if (label()) {
    showOnLabel(title);  // a null text shows as empty
    return;
  }
  attributedTitle_.reset();  // a plain title replaces the attributed one
  setText(title);
  update();
}

void BVGradientButton::setAttributedTitle(const foundation::AttributedTitle& title) {
  // Unlike setTitle, this goes on after filling the label: the button keeps the title as given,
  // and setColorArray reads it from there. Only colour and alignment are overridden in the copy;
  // the font passes through.
  if (label()) {
    foundation::AttributedTitle copy = title;
    copy.alignment = Qt::AlignHCenter;
    copy.foregroundColor = QColor(Qt::white);
    showOnLabel(copy);
  }
  attributedTitle_ = title;
  setText(title.text);
  update();
}

void BVGradientButton::showOnLabel(const QString& text) {
  if (!label_) return;
  // Font, colour and alignment are all reset, so nothing remains of an attributed title shown
  // before.
  label_->setFont(labelFont_);
  QPalette palette = label_->palette();
  const QColor white = palette::white();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, white);
  label_->setPalette(palette);
  label_->setAlignment(Qt::AlignCenter);
  label_->setText(text);
  layoutLabel();
}

void BVGradientButton::showOnLabel(const foundation::AttributedTitle& title) {
  if (!label_) return;
  label_->setFont(title.font.value_or(labelFont_));
  QPalette palette = label_->palette();
  const QColor color = title.foregroundColor.value_or(QColor(Qt::white));
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, color);
  label_->setPalette(palette);
  // The title carries only a horizontal alignment, so the vertical one is added here.
  label_->setAlignment(title.alignment.value_or(Qt::AlignHCenter) | Qt::AlignVCenter);
  label_->setText(title.text);
  // After the font and text, because the label's height comes from its size hint.
  layoutLabel();
}

void BVGradientButton::layoutLabel() {
  if (!label_) return;
  // Both sides 16 inside the button's, centred both ways at the label's fitting height.
  const int labelHeight = label_->sizeHint().height();
  // A 200 by 40 button with a label 18 high gives x 16, y 11, width 168. Below 32 wide the width
  // stays 0 instead of going negative.
  const int labelWidth = std::max(0, width() - 2 * kLabelInset);
  label_->setGeometry(kLabelInset, (height() - labelHeight) / 2, labelWidth, labelHeight);
}

void BVGradientButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  layoutLabel();
}

// QPushButton's own painting is not called, so the style draws no frame or title. The border comes
// last so that the gradient cannot cover it.
void BVGradientButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds = rect();
  layer_.drawBackground(painter, bounds);
  drawRect(painter);
  layer_.drawBorder(painter, bounds);
}

void BVGradientButton::drawRect(QPainter& painter) {
  // Drawn first, so it lies under the gradient and is plainly visible only when there are no
  // colours.
  drawImageAndTitle(painter);
  if (!colorArray_ || colorArray_->isEmpty()) return;

  // The whole widget, also on partial repaints, so that a repaint under the label draws the
  // same gradient as a full one.
  const qreal w = width();
  const qreal h = height();
  // Lies under the gradient and shows wherever that leaves it uncovered.
  if (fillAllColor_) painter.fillRect(QRectF(0, 0, w, h), colorArray_->last());
  // Top-down drawing coordinates: the height ratios count from the bottom edge.
  const QPointF start(startWidthRatio_ * w, std::abs(1 - startHeightRatio_) * h);
  const QPointF end(widthRatio_ * w, std::abs(1 - heightRatio_) * h);
  foundation::drawLinearGradient(painter, *colorArray_, start, end);
}

// Lays image and title out as one block in a row. With an image 16 wide and a title 60 wide the
// block is 16 + 4 + 60 = 80; centred in 200 it starts at x = 60 and the title at 80.
void BVGradientButton::drawImageAndTitle(QPainter& painter) {
  const QRect bounds = rect();
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  // Requested at the screen's pixel ratio for sharpness, which is why the layout below measures it
  // in device-independent units.
  const QPixmap image = icon().isNull() ? QPixmap() : icon().pixmap(iconSize(), devicePixelRatioF(), mode);
  const QString titleText = attributedTitle_ ? attributedTitle_->text : text();

  QFont titleFont = font();
  QColor titleColor = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
  Qt::Alignment alignment = Qt::AlignHCenter;
  if (attributedTitle_) {
    titleFont = attributedTitle_->font.value_or(titleFont);
    titleColor = attributedTitle_->foregroundColor.value_or(titleColor);
    alignment = attributedTitle_->alignment.value_or(alignment);
  }

  const QFontMetrics metrics(titleFont);
  const int textWidth = titleText.isEmpty() ? 0 : metrics.horizontalAdvance(titleText);
  const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
  // The gap counts only when there is something on both sides of it.
  const int spacing = (!image.isNull() && textWidth > 0) ? kImageTitleSpacing : 0;
  const int contentWidth = imageSize.width() + spacing + textWidth;

  int x = bounds.left() + (bounds.width() - contentWidth) / 2;
  if (alignment & Qt::AlignLeft) x = bounds.left();
  // QRect's right() is left + width - 1, hence the 1 added back.
  if (alignment & Qt::AlignRight) x = bounds.right() + 1 - contentWidth;

  if (!image.isNull()) {
    painter.drawPixmap(QPoint(x, bounds.top() + (bounds.height() - imageSize.height()) / 2), image);
    x += imageSize.width() + spacing;
  }
  if (textWidth > 0) {
    painter.save();
    painter.setFont(titleFont);
    painter.setPen(titleColor);
    // x already includes the alignment, so the text is simply drawn from the left of a box of its
    // own width.
    painter.drawText(QRect(x, bounds.top(), textWidth, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, titleText);
    painter.restore();
  }
}
