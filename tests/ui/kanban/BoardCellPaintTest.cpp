// The split panel fill gives the pixels of one antialiased rounded path: whole and fractional
// places, short panels, a shadow, translucent colours and scaled painters.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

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

TEST(BoardCellPaintTest, StyledBandMatchesAStyleSheetBackground) {
  // The header's and the footer's bands against widgets that carry the style sheets they stand
  // for, each over a strong colour so that every corner pixel counts.
  struct BandCase {
    const char* name;
    QSize size;
    int top;
    int bottom;
    QString sheet;
  };
  const BandCase cases[] = {
      {"header", QSize(315, 62), 12, 12, QStringLiteral("#band { background: #F0F1F7; border-radius: 12px; }")},
      {"tall header", QSize(189, 86), 12, 12, QStringLiteral("#band { background: #F0F1F7; border-radius: 12px; }")},
      {"footer", QSize(315, 62), 0, 12,
       QStringLiteral("#band { background: #F0F1F7; border-bottom-left-radius: 12px; "
                      "border-bottom-right-radius: 12px; }")},
      {"footer over quick creation", QSize(315, 62), 0, 0,
       QStringLiteral("#band { background: #F0F1F7; border-bottom-left-radius: 0px; "
                      "border-bottom-right-radius: 0px; }")},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget styled;
    styled.setObjectName(QStringLiteral("band"));
    styled.setAttribute(Qt::WA_StyledBackground);
    styled.setStyleSheet(c.sheet);
    styled.resize(c.size);
    QImage expected(c.size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(0x33, 0x66, 0x99));
    styled.render(&expected, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage actual(c.size, QImage::Format_ARGB32_Premultiplied);
    actual.fill(QColor(0x33, 0x66, 0x99));
    {
      QPainter painter(&actual);
      boardcellpaint::fillStyledBand(&painter, QRectF(QPoint(0, 0), c.size), c.top, c.bottom, QColor(0xF0, 0xF1, 0xF7));
    }
    EXPECT_EQ(actual, expected);
    // Rounded corners leave the corner pixel; square ones cover it.
    const bool roundBottom = c.bottom > 0;
    EXPECT_EQ(actual.pixelColor(0, c.size.height() - 1) == QColor(0x33, 0x66, 0x99), roundBottom);
    EXPECT_EQ(actual.pixelColor(0, 0) == QColor(0x33, 0x66, 0x99), c.top > 0);
  }
}
