/*
 * Measures captions and paints the photo bubble from frames its item has already set.
 * IMMessagePhotoItemView::paint() moves the painter to the bubble's own coordinates, clips to the
 * rounded outline and draws from back to front; paintPicture() and paintForwardBand() then work
 * under the clip it has set. Painting changes none of the view's fields, so a picture or colour
 * the item replaces simply shows at the next paint.
 */
#include "ui/cells/IMMessagePhotoItemView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedLines.h"
#include "ui/foundation/StyleUtil.h"

namespace photoview {
namespace {

constexpr double kCornerRadius = 16;
constexpr double kBandHeight = 50;
constexpr double kBandInset = 8;
constexpr double kIconSide = 16;
constexpr double kLabelHeight = 14;

}  // namespace

double layoutCaption(QTextLayout& layout, const QString& text, const QFont& font, double width) {
  // An empty caption leaves the layout untouched, with no lines, and counts as 0 high.
  if (text.isEmpty()) return 0;
  // QTextLayout breaks at the Unicode line separator, not at a plain newline, so the text is
  // converted before it is set.
  layout.setText(stackedlines::withLineSeparators(text));
  layout.setFont(font);
  // A right-to-left caption starts at the right edge (the layout takes the alignment as visual).
  const bool rightToLeft = text.isRightToLeft();
  QTextOption option((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setTextOption(option);
  return stackedlines::stack(layout, width, true).height;
}

ForwardBand makeForwardBand(const QRectF& reference, const RichText& text) {
  ForwardBand band;
  band.frame = QRectF(reference.left(), reference.top(), reference.width(), kBandHeight);
  band.iconFrame = QRectF(band.frame.left() + kBandInset, band.frame.top() + kBandInset, kIconSide, kIconSide);
  // The line runs on 8 points past the band's right edge; the bubble's clip cuts it.
  const double labelLeft = band.iconFrame.right() + 4;
  // For a band 200 wide starting at 0, the icon spans 8 to 24, the label starts at 28 and is 208 -
  // 28 = 180 wide.
  band.labelFrame =
      QRectF(labelLeft, band.frame.top() + kBandInset, band.frame.right() + kBandInset - labelLeft, kLabelHeight);
  band.font = QFont();
  band.font.setPixelSize(12);
  band.text = text;
  const QColor white = palette::white();
  // The runs are whitened along with the text's own colour, so a run that came with a colour of
  // its own does not keep it on the dark band.
  band.text.color = white;
  for (RichTextRun& run : band.text.runs) run.color = white;
  return band;
}

void paintForwardBand(QPainter& painter, const ForwardBand& band) {
  painter.save();
  QLinearGradient shade(band.frame.bottomLeft(), band.frame.topLeft());
  shade.setColorAt(0, palette::black(0));
  shade.setColorAt(1, palette::black(0.3));
  painter.fillRect(band.frame, shade);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage& icon = cells::cellImageNamed(QStringLiteral("icon_sign_forward"), palette::white());
  if (!icon.isNull()) painter.drawImage(band.iconFrame, icon);
  cells::paintRichText(painter, band.text, band.labelFrame, Qt::AlignLeft | Qt::AlignVCenter,
                       DefaultStyle::withEmojiFallback(band.font), band.text.color.value_or(Qt::white));
  painter.restore();
}

void paintPicture(QPainter& painter, const QRectF& frame, const QImage& image,
                  const foundation::AnimatedPicturePtr& gif) {
  QImage shown;
  // A GIF wins over the still picture even when it has no frame to give; then nothing is drawn.
  if (gif)
    shown = gif->frameAt(foundation::FrameClock::instance().nowMs());
  else
    shown = image;
  if (shown.isNull() || frame.isEmpty()) return;
  // Proportionally down, centred: a picture smaller than its frame keeps its own size.
  QSizeF natural = QSizeF(shown.size()) / shown.devicePixelRatio();
  // A 400 x 200 picture in a 200 x 200 frame becomes 200 x 100 with 50 free above and below; a 100
  // x 50 one is only centred.
  if (natural.width() > frame.width() || natural.height() > frame.height())
    natural.scale(frame.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(0, 0), natural);
  target.moveCenter(frame.center());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, shown);
  painter.restore();
}

void IMMessagePhotoItemView::paint(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  const QRectF bubble(QPointF(0, 0), size);
  cells::clipRounded(painter, bubble, kCornerRadius);
  // Filled before the clip narrows to the inner area, so in the normal layout this dimming stays
  // visible as a rim around it.
  painter.fillRect(bubble, palette::black(0.1));

  if (layout == Layout::Normal) {
    cells::clipRounded(painter, innerFrame, kCornerRadius);
    if (gradient) gradient->paint(painter, innerFrame.topLeft());
    painter.fillRect(backdropFrame, palette::mediaBackdrop());
    paintPicture(painter, picture.frame, picture.image, picture.gif);
    if (forward) paintForwardBand(painter, *forward);
    // Only a caption that is already laid out is drawn; the pen supplies its colour, so
    // recolouring needs no new layout.
    if (caption && caption->laidOut) {
      painter.setPen(caption->textColor);
      caption->laidOut->draw(&painter, caption->frame.topLeft());
    }
  } else {
    // Both expired layouts come through here: no gradient, backdrop or caption, just the picture's
    // own rounded frame.
    painter.save();
    cells::clipRounded(painter, picture.frame, picture.cornerRadius);
    paintPicture(painter, picture.frame, picture.image, picture.gif);
    if (expiredOverlay) {
      // The white hides whatever picture is there before the placeholder art goes on it; the band
      // follows, so it stays readable on top.
      painter.fillRect(picture.frame, palette::white());
      const QImage& art = cells::cellImageNamed(QStringLiteral("image_expired_alert_message"));
      paintPicture(painter, picture.frame, art, nullptr);
    }
    if (forward) paintForwardBand(painter, *forward);
    painter.restore();
  }
  painter.restore();
}

}  // namespace photoview
