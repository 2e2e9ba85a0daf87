// The split panel fill gives the pixels of one antialiased rounded path: whole and fractional
// places, short panels, a shadow, translucent colours and scaled painters.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ui/kanban/BoardCellPaint.h"

namespace {

struct PanelCase {
  const char* name;
  QRectF rect;
  double radius;
  QColor color;
  QColor shadow;
  double scale;
};

QImage render(const PanelCase& c, bool reference) {
  QImage image(QSize(360, 760), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x33, 0x66, 0x99));
  QPainter painter(&image);
  painter.scale(c.scale, c.scale);
  // A clip as a list row gives it, which the fill must keep.
  painter.setClipRect(QRectF(0, 0, 360, 700 / c.scale));
  if (reference) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (c.shadow.isValid()) {
      QPainterPath below;
      below.addRoundedRect(c.rect.translated(0, 1), c.radius, c.radius);
      painter.fillPath(below, c.shadow);
    }
    QPainterPath body;
    body.addRoundedRect(c.rect, c.radius, c.radius);
    painter.fillPath(body, c.color);
  } else {
    boardcellpaint::fillRoundedPanel(&painter, c.rect, c.radius, c.color, c.shadow);
  }
  return image;
}

}  // namespace

TEST(BoardCellPaintTest, SplitFillMatchesTheRoundedPath) {
  const QColor panel(0xF0, 0xF1, 0xF7);
  const QColor shadow(0, 0, 0, 51);
  const PanelCase cases[] = {
      {"column with shadow", QRectF(0, 0, 315, 690), 12, panel, shadow, 1},
      {"column past the clip", QRectF(10, 40, 315, 720), 12, panel, shadow, 1},
      {"card", QRectF(14, 30, 287, 96), 12, QColor(0xfa, 0xfa, 0xfa), QColor(), 1},
      {"small card at fractional place", QRectF(8.4, 20, 172.2, 61.2), 12, panel, QColor(), 1},
      {"too short to split", QRectF(0, 0, 315, 40), 12, panel, shadow, 1},
      {"too narrow to split", QRectF(0, 0, 40, 300), 12, panel, shadow, 1},
      {"translucent", QRectF(0, 0, 315, 400), 12, QColor(10, 20, 30, 128), QColor(), 1},
      {"scaled by two", QRectF(0, 0, 150, 300), 12, panel, shadow, 2},
      {"scaled by one and a half", QRectF(0, 0, 151, 301), 12, panel, shadow, 1.5},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage expected = render(c, true);
    const QImage actual = render(c, false);
    EXPECT_EQ(actual, expected);
    // The panel was painted at all.
    EXPECT_NE(actual.pixelColor(c.rect.center().toPoint() * c.scale), QColor(0x33, 0x66, 0x99));
  }
}
