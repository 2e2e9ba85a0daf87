// One select-menu row: its properties, border and hover cursor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPixmap>

#include "TestSupport.h"
#include "ui/foundation/BVSelectMenuTableViewCell.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

TEST(BVSelectMenuTableViewCellTest, TitleAndIconProperties) {
  EXPECT_EQ(BVSelectMenuTableViewCell::cellReuseIdentifier(), QStringLiteral("BVSelectMenuTableViewCell"));

  BVSelectMenuTableViewCell cell;
  EXPECT_TRUE(cell.title().isEmpty());
  // Qt tells an empty string from a null one; a new cell gives the empty kind.
  EXPECT_FALSE(cell.title().isNull());
  EXPECT_TRUE(cell.iconImage().isNull());

  cell.setTitle(QStringLiteral("Photos"));
  EXPECT_EQ(cell.title(), QStringLiteral("Photos"));
  EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Photos"));

  const QImage icon = StyleUtil::getImageByName(QStringLiteral("icon_sign_close"));
  // Stops here if the name yields no image, since the icon checks below would then have nothing to
  // show.
  ASSERT_FALSE(icon.isNull());
  cell.setIconImage(icon);
  EXPECT_EQ(cell.iconImage(), icon);
  EXPECT_FALSE(cell.iconImageView()->pixmap().isNull());
  // A null image is how an icon is taken away: the pixmap shown before must go too.
  cell.setIconImage(QImage());
  EXPECT_TRUE(cell.iconImageView()->pixmap().isNull());
}

TEST(BVSelectMenuTableViewCellTest, BorderAndRoundedCorners) {
  BVSelectMenuTableViewCell cell;
  cell.resize(400, 64);
  cell.setTitle(QStringLiteral("Files"));
  // grab() draws the cell without showing it. Its pixels match the cell's points only at a device
  // pixel ratio of 1, which the coordinates below rely on.
  const QImage image = cell.grab().toImage();
  const QColor border = DefaultStyle::paleBlueGrayColor();
  // Pins the colour's value, so the border checks do not merely compare the style with itself.
  ASSERT_EQ(border, QColor(0xE6, 0xE9, 0xF2));
  // One-point border on every edge.
  EXPECT_EQ(image.pixelColor(0, 32).rgb(), border.rgb());
  EXPECT_EQ(image.pixelColor(399, 32).rgb(), border.rgb());
  EXPECT_EQ(image.pixelColor(200, 0).rgb(), border.rgb());
  EXPECT_EQ(image.pixelColor(200, 63).rgb(), border.rgb());
  // The 8-point corner leaves the very corner out of the border.
  EXPECT_NE(image.pixelColor(0, 0).rgba(), border.rgba());
  EXPECT_FALSE(testsupport::saveSnapshot(&cell, QStringLiteral("BVSelectMenuTableViewCell-plain")).isNull());
}

TEST(BVSelectMenuTableViewCellTest, PointingHandWhileThePointerIsOver) {
  BVSelectMenuTableViewCell cell;
  cell.resize(400, 64);
  EXPECT_EQ(cell.cursor().shape(), Qt::ArrowCursor);
  // No real pointer is involved: the event is built by hand, with its local, scene and global
  // positions. sendEvent() delivers it before returning, so the cursor can be read straight away.
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(&cell, &enter);
  EXPECT_EQ(cell.cursor().shape(), Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&cell, &leave);
  // Leaving has to undo the hand again, back to the arrow the cell started with.
  EXPECT_EQ(cell.cursor().shape(), Qt::ArrowCursor);
}
