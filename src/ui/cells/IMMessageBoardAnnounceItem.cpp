/*
 * Measures a centred text, builds a rounded box around it and paints that box. Measurement and
 * painting share one layout routine, so both wrap by the same rules. The display size comes from
 * the title and the label's font on each call, while the first mediaView() copies text, font,
 * colours and size into a view that is then kept. Title, border and colours therefore have to be
 * set before that first call; later changes move the reported size but not the painted box.
 */
#include "ui/cells/IMMessageBoardAnnounceItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <memory>

#include "ui/cells/LayoutStandIns.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedLines.h"
#include "ui/foundation/StyleUtil.h"

namespace {

QTextOption labelOption() {
  QTextOption option(Qt::AlignHCenter);
  // Breaks between words where it can and inside a word only where it must: a word is never
  // split while a space would do, and a long run without spaces still wraps by character.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// Lays the text out at the width; the used rectangle (origin top-left). Line breaks in the text
// start new lines. With `emoji`, its colour emoji stand in.
QRectF layoutText(QTextLayout& layout, const QString& text, const QFont& font, double width,
                  LayoutStandIns* emoji = nullptr) {
  if (text.isEmpty()) return {};
  layout.setText(stackedlines::withLineSeparators(text));
  layout.setFont(font);
  layout.setTextOption(labelOption());
  if (emoji) emoji->setFormats(layout, {}, !LayoutStandIns::holdsRightToLeft(layout.text()));
  const stackedlines::Extent extent = stackedlines::stack(layout, width, false);
  if (emoji) emoji->place(layout);
  return QRectF(0, 0, extent.usedWidth, extent.height);
}

class AnnounceBoxView : public MessageItemView {
 public:
  AnnounceBoxView(QSizeF size, bool bordered, QColor background, IMMessageBoardAnnounceItem::TopLabel label)
      : size_(size), bordered_(bordered), background_(background), label_(std::move(label)) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the corner of the given rectangle counts; the size is the one fixed at construction.
    const QRectF box(rect.topLeft(), size_);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    if (background_.isValid()) painter.fillPath(path, background_);
    if (bordered_) {
      QPainterPath inner;
      // Half a point of inset puts the one-point stroke wholly inside the box, and the radius
      // shrinks with it to stay concentric.
      inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
      painter.setPen(QPen(palette::inkHint(), 1));
      painter.drawPath(inner);
    }
    const QRectF frame = label_.frame.translated(rect.topLeft());
    // Laid out at the first paint and kept: the view is the item's for its life.
    if (!layout_) {
      layout_ = std::make_unique<QTextLayout>();
      layout_->setCacheEnabled(true);
      // Centring depends on the layout width, so this uses the label's frame width, not the
      // 476-point bound.
      layoutText(*layout_, label_.text, label_.font, frame.width(), &emoji_);
    }
    painter.setPen(label_.color);
    painter.setClipRect(box);
    layout_->draw(&painter, frame.topLeft());
    emoji_.paint(painter, frame.topLeft());
    painter.restore();
  }

 private:
  QSizeF size_;
  bool bordered_;
  QColor background_;
  IMMessageBoardAnnounceItem::TopLabel label_;
  // Mutable because the const paint() fills it on first use.
  mutable std::unique_ptr<QTextLayout> layout_;
  mutable LayoutStandIns emoji_;
};

}  // namespace

IMMessageBoardAnnounceItem::IMMessageBoardAnnounceItem() = default;

// Created on first use and shared by measuring and building, so a font set here before the first
// mediaView() changes both.
IMMessageBoardAnnounceItem::TopLabel& IMMessageBoardAnnounceItem::topLabel() {
  if (!topLabel_) {
    topLabel_.emplace();
    topLabel_->font = DefaultStyle::detailFont11(QFont::Bold, true);
    topLabel_->color = palette::inkMedium();
  }
  return *topLabel_;
}

// A used size of 100.3 by 15.2 gives 101 + 2 + 2 + 4 = 109 wide and 16 + 2 = 18 high. An empty but
// non-null title still gives 8 by 14; a null one gives nothing, leaving just the padding.
QRectF IMMessageBoardAnnounceItem::getMsgRect() {
  if (title.isNull()) return {};
  QTextLayout layout;
  const QRectF used = layoutText(layout, getTopText(), topLabel().font, kTextMaxWidth);
  const double width = std::ceil(used.width()) + kLabelAlignmentInset + kLabelAlignmentInset;
  const double height = std::max(std::ceil(used.height()) + 2, 14.0);
  return QRectF(0, 0, width + 4, height);
}

double IMMessageBoardAnnounceItem::getContentNeedWidth() {
  return std::ceil(getMsgRect().width() + 2 * kHorizontalPadding);
}

double IMMessageBoardAnnounceItem::getContentNeedHeight() {
  return std::ceil(getMsgRect().height() + 2 * kVerticalPadding);
}

QSizeF IMMessageBoardAnnounceItem::mediaViewDisplaySize() {
  return {getContentNeedWidth(), getContentNeedHeight()};
}

MessageItemView* IMMessageBoardAnnounceItem::mediaView() {
  if (!cachedView_) {
    const QRectF msgRect = getMsgRect();
    TopLabel& label = topLabel();
    label.frame = QRectF(kHorizontalPadding, kVerticalPadding, msgRect.width(), msgRect.height());
    label.text = getTopText();
    if (fontColor.isValid()) label.color = fontColor;
    // The view takes its own copy of the label, so editing topLabel() afterwards does not reach
    // it.
    cachedView_ = std::make_unique<AnnounceBoxView>(QSizeF(getContentNeedWidth(), getContentNeedHeight()), bordered,
                                                    backgroundColor, label);
  }
  return cachedView_.get();
}
