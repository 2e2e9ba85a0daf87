// The clickable tile: its colours with the pointer and its click reports.
#include <gtest/gtest.h>

#include <QLabel>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/MouseEventView.h"
#include "ui/foundation/StyleUtil.h"

using buttonstest::sendMouse;

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// A shown 200 x 48 tile that has already run awakeFromNib and records the sender of each
// userClick. The inside and outside points in the tests below depend on this size.
struct Tile {
  MouseEventView view;
  QList<MouseEventView*> clicks;

  Tile() {
    view.resize(200, 48);
    view.awakeFromNib();
    QObject::connect(&view, &MouseEventView::userClick, [this](MouseEventView* v) { clicks << v; });
    view.show();
  }
  // Reads the centre pixel of the 200 x 48 tile from a fresh rendering, so it checks what is
  // painted and not just the stored layer colour.
  QColor shown() { return buttonstest::render(&view).pixelColor(100, 24); }
};

TEST(MouseEventViewTest, AwakeFromNib) {
  MouseEventView bare;
  EXPECT_FALSE(bare.layer().backgroundColor.isValid());

  Tile tile;
  EXPECT_EQ(tile.view.layer().backgroundColor, hex("f1f1f1"));
  EXPECT_COLOR_NEAR(tile.shown(), hex("f1f1f1"));
  EXPECT_EQ(tile.view.cursor().shape(), Qt::PointingHandCursor);
  const auto images = tile.view.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(images.size(), 1);
  // The one direct child label fills the tile but holds no pixmap yet.
  EXPECT_EQ(images.first()->geometry(), tile.view.rect());
  EXPECT_TRUE(images.first()->pixmap().isNull());
  testsupport::saveSnapshot(&tile.view, "MouseEventView-normal");
}

TEST(MouseEventViewTest, HoverAndPressColours) {
  Tile tile;
  buttonstest::sendEnter(&tile.view);
  EXPECT_COLOR_NEAR(tile.shown(), hex("E5E5E5"));
  testsupport::saveSnapshot(&tile.view, "MouseEventView-hover");
  buttonstest::sendLeave(&tile.view);
  // Leaving gives F2F2F2, which is not quite the initial f1f1f1.
  EXPECT_COLOR_NEAR(tile.shown(), hex("F2F2F2"));
  sendMouse(&tile.view, QEvent::MouseButtonPress, QPointF(10, 10));
  EXPECT_COLOR_NEAR(tile.shown(), hex("E5E5E5"));
  EXPECT_TRUE(tile.clicks.isEmpty());
}

TEST(MouseEventViewTest, ReleaseInsideReportsAClick) {
  Tile tile;
  sendMouse(&tile.view, QEvent::MouseButtonPress, QPointF(10, 10));
  // The release is far from the press but still inside 200 x 48, so the click depends on where the
  // button goes up, not on how far the pointer moved.
  sendMouse(&tile.view, QEvent::MouseButtonRelease, QPointF(190, 40));
  EXPECT_EQ(tile.clicks, (QList<MouseEventView*>{&tile.view}));
  EXPECT_EQ(tile.view.layer().backgroundColor, hex("E5E5E5"));
}

TEST(MouseEventViewTest, ReleaseOutsideReportsNothing) {
  Tile tile;
  // The far edges are exclusive: x runs from 0 to 199 and y from 0 to 47, so x = 200 and y = 48
  // are the first positions outside.
  for (QPointF outside : {QPointF(-1, 10), QPointF(200, 10), QPointF(50, 48), QPointF(50, -20)}) {
    sendMouse(&tile.view, QEvent::MouseButtonPress, QPointF(10, 10));
    sendMouse(&tile.view, QEvent::MouseButtonRelease, outside);
    EXPECT_EQ(tile.view.layer().backgroundColor, hex("F2F2F2")) << outside.x() << "," << outside.y();
  }
  EXPECT_TRUE(tile.clicks.isEmpty());
}

TEST(MouseEventViewTest, OnlyTheMainButtonClicks) {
  Tile tile;
  EXPECT_FALSE(sendMouse(&tile.view, QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton));
  EXPECT_FALSE(sendMouse(&tile.view, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::RightButton));
  EXPECT_TRUE(tile.clicks.isEmpty());
  // The colour is still the initial one, so the right button did not even start the pressed look.
  EXPECT_EQ(tile.view.layer().backgroundColor, hex("f1f1f1"));
}

}  // namespace
