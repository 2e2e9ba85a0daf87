// The shared row background: the colour by state painted into an image, and the hover report.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Paints a row into a small image and returns the colour at its middle. The image starts black,
// which no case expects, so a background that was not painted fails the comparison. The selection
// goes on after the background and covers it.
QColor painted(const ContactNSTableRowView& row, bool selection = false, bool styleNone = false) {
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  row.drawBackgroundInRect(&painter, image.rect());
  if (selection) row.drawSelectionInRect(&painter, image.rect(), styleNone);
  painter.end();
  return image.pixelColor(10, 5);
}

// Both sides are compared through name(), which writes lower-case digits, so "E9FAF7" here matches
// a painted #e9faf7.
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// The cases fix an order of precedence: hover beats highlight, highlight beats header, and header
// beats the custom colour, which shows only on an ordinary row.
TEST(ContactNSTableRowView, PaintsTheColourOfItsState) {
  struct Case {
    const char* name;
    bool highlight, header, inside;
    QColor custom;
    const char* expected;
  };
  const Case cases[] = {
      {"ordinary", false, false, false, QColor(), "fafafa"},
      {"custom white", false, false, false, QColor(Qt::white), "ffffff"},
      {"header", false, true, false, QColor(Qt::white), "fafafa"},
      {"highlight", true, false, false, QColor(), "E9FAF7"},
      {"highlight wins over header", true, true, false, QColor(), "E9FAF7"},
      {"hover over highlight", true, false, true, QColor(), "F0F1F7"},
      {"hover over header", false, true, true, QColor(), "F0F1F7"},
  };
  for (const Case& c : cases) {
    ContactNSTableRowView row;
    row.highlight = c.highlight;
    row.isHeader = c.header;
    row.customBgColor = c.custom;
    row.setMouseInside(c.inside);
    EXPECT_EQ(painted(row).name(), hex(c.expected).name()) << c.name;
  }
}

TEST(ContactNSTableRowView, SelectionColourUnlessTheListShowsNone) {
  ContactNSTableRowView row;
  EXPECT_EQ(painted(row, true, false).name(), hex("e6e9f2").name());
  // With the last argument true the selection paints nothing, and the ordinary background stays
  // visible.
  EXPECT_EQ(painted(row, true, true).name(), hex("fafafa").name());
}

// Four calls give two reports and two repaints, because entering twice or leaving twice does not
// change the state.
TEST(ContactNSTableRowView, HoverChangesAreReportedOncePerChange) {
  ContactNSTableRowView row;
  QList<bool> reports;
  int repaints = 0;
  row.mouseInChanged = [&](bool inside) { reports << inside; };
  row.needsDisplay = [&] { ++repaints; };
  row.mouseEntered();
  row.mouseEntered();
  row.mouseExited();
  row.mouseExited();
  EXPECT_EQ(reports, (QList<bool>{true, false}));
  EXPECT_EQ(repaints, 2);
  EXPECT_FALSE(row.mouseInside());
}

}  // namespace
