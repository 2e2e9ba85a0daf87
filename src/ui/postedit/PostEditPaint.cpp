/*
 * Paints a round remove button and a video's play mark with the caller's painter, keeping no state
 * between calls.
 */
#include "ui/postedit/PostEditPaint.h"

#include <QPainter>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace posteditpaint {

namespace {
constexpr double kCrossInset = 0.3;  // of the button's side
const char* const kVideoMarkImage = "icon_schedule_video_play";
}  // namespace

void drawCloseButton(QPainter& painter, const QRectF& rect) {
  // Pen, brush and render hint are put back by restore(), so the caller's later painting is
  // unaffected.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette::black(0.5));
  painter.drawEllipse(rect);
  painter.setPen(QPen(palette::white(), 1.5, Qt::SolidLine, Qt::RoundCap));
  // A 24 wide button gives an inset of 7.2 and a cross 9.6 wide.
  const double inset = rect.width() * kCrossInset;
  const QRectF cross = rect.adjusted(inset, inset, -inset, -inset);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
  painter.restore();
}

void drawVideoMark(QPainter& painter, const QRectF& tile, int side) {
  // The casts drop fractions, keeping the mark on whole pixels.
  const QRect mark(static_cast<int>(tile.center().x() - side / 2.0), static_cast<int>(tile.center().y() - side / 2.0),
                   side, side);
  painter.drawPixmap(mark, StyleUtil::getPixmapByName(QLatin1String(kVideoMarkImage), side));
}

}  // namespace posteditpaint
