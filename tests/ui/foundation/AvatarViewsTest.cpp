// The initials avatar, the full-size avatar window and the aspect-fill view: colours, shapes,
// sizes and texts as drawn.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>

#include "TestSupport.h"
#include "ui/foundation/AspectFillView.h"
#include "ui/foundation/AvatarImageViewController.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// The widget drawn on a clear canvas, without any window background.
QImage renderClear(QWidget* widget) {
  // An unshown widget has not had its final style and font applied yet; polishing first makes the
  // drawing match what a shown one would give.
  widget->ensurePolished();
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  // QImage leaves its pixels uninitialised, so without this fill the alpha checks would read
  // garbage wherever the widget paints nothing.
  image.fill(Qt::transparent);
  // The default render flags also include DrawWindowBackground, which could make the corners
  // opaque. With DrawChildren alone, a pixel nobody painted keeps alpha 0.
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Counts the opaque pixels of `area` whose red, green and blue each differ from `color` by at most
// `tolerance`. QRect's bottom() and right() are the last row and column inside the rectangle,
// hence the inclusive loops. `area` must lie within the image.
int countNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 8) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Demanding alpha 255 leaves out the half-covered pixels along antialiased edges.
      if (c.alpha() == 255 && std::abs(c.red() - color.red()) <= tolerance &&
          std::abs(c.green() - color.green()) <= tolerance && std::abs(c.blue() - color.blue()) <= tolerance)
        ++n;
    }
  }
  return n;
}

TEST(NameAvatarViewTest, LabelStartsEmptyInWhiteTwentyPointSystemFont) {
  NameAvatarView avatar(QRect(0, 0, 40, 40));
  ASSERT_NE(avatar.view, nullptr);
  ASSERT_FALSE(avatar.nameLabel.isNull());
  EXPECT_TRUE(avatar.nameLabel->text().isEmpty());
  EXPECT_EQ(avatar.nameLabel->font().pixelSize(), 20);
  EXPECT_EQ(avatar.nameLabel->font().family(), QGuiApplication::font().family());
  EXPECT_EQ(avatar.nameLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(avatar.view->geometry(), QRect(0, 0, 40, 40));
  // Half the 40-point side, which turns the square view into a circle.
  EXPECT_DOUBLE_EQ(avatar.viewLayer().cornerRadius, 20);
  EXPECT_FALSE(avatar.viewLayer().backgroundColor.isValid());  // callers colour it
}

TEST(NameAvatarViewTest, DrawsAColouredCircleWithAWhiteLetter) {
  const QColor colour = StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(colour.isValid());
  NameAvatarView avatar(QRect(0, 0, 40, 40));
  avatar.setViewBackgroundColor(colour);
  avatar.nameLabel->setText(QStringLiteral("A"));
  const QImage shot = renderClear(&avatar);

  // The circle has its centre at (20, 20) and radius 20. The middle of pixel (20, 2) is about 17.5
  // away, so it is filled; that of (1, 1) is about 26 away, so it must stay clear.
  EXPECT_EQ(shot.pixelColor(20, 2), colour);  // inside the circle, near its top
  EXPECT_EQ(shot.pixelColor(4, 20), colour);
  EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 0);  // corners stay clear: a circle, not a square
  EXPECT_EQ(shot.pixelColor(38, 38).alpha(), 0);
  // A minimum instead of an exact count, since the glyph's shape depends on the system font.
  EXPECT_GT(countNear(shot, QRect(12, 10, 16, 20), Qt::white), 10);  // the letter
  EXPECT_EQ(countNear(shot, QRect(0, 0, 40, 8), Qt::white), 0);
  testsupport::saveSnapshot(&avatar, QStringLiteral("NameAvatarView-letter"));
}

TEST(NameAvatarViewTest, StaysRoundWhenResizedByItsParent) {
  QWidget parent;
  parent.resize(100, 100);
  // The parent on the stack owns the avatar and deletes it at the end of the test.
  auto* avatar = new NameAvatarView(&parent);
  avatar->setViewBackgroundColor(StyleUtil::getAvatarBGColor(3));
  avatar->setGeometry(10, 10, 60, 60);
  // Qt holds back the resize event of a hidden widget until it is shown, so the parent is shown
  // before the geometry and radius are read.
  parent.show();
  EXPECT_EQ(avatar->view->geometry(), QRect(0, 0, 60, 60));
  EXPECT_DOUBLE_EQ(avatar->viewLayer().cornerRadius, 30);
  const QImage shot = renderClear(avatar);
  // Now the radius is 30: (30, 2) is about 27.5 from the centre and coloured, while (3, 3) is
  // about 37.5 away and clear.
  EXPECT_EQ(shot.pixelColor(30, 2), StyleUtil::getAvatarBGColor(3));
  EXPECT_EQ(shot.pixelColor(3, 3).alpha(), 0);
  avatar->nameLabel->setText(QStringLiteral("M"));
  testsupport::saveSnapshot(avatar, QStringLiteral("NameAvatarView-resized"));
}

TEST(AvatarImageViewControllerTest, ShowsTheStoredImageOnBlackWhenItAppears) {
  QImage image(50, 30, QImage::Format_ARGB32);
  image.fill(QColor(255, 40, 40));
  AvatarImageViewController controller;
  EXPECT_EQ(controller.palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_TRUE(controller.autoFillBackground());

  // Setup only stores the picture. The size hint follows it at once, but the image view receives
  // it when the controller is shown.
  controller.setupImageWithImage(image);
  EXPECT_TRUE(controller.imageView->image().isNull());  // not before it appears
  EXPECT_EQ(controller.sizeHint(), QSize(50, 30));      // full size

  controller.resize(100, 100);
  controller.show();
  ASSERT_FALSE(controller.imageView->image().isNull());
  EXPECT_EQ(controller.imageView->image().size(), QSize(50, 30));
  // Unlike renderClear(), grab() includes the window background, which is the black being checked
  // here.
  const QImage shot = controller.grab().toImage();
  // Centred in 100 x 100, the 50 x 30 image covers x 25 to 74 and y 35 to 64. Scaled to fit, it
  // would be 60 high and start at y 20, so the check at (50, 30) also shows that it is not
  // enlarged.
  EXPECT_EQ(shot.pixelColor(50, 50), QColor(255, 40, 40));  // centred at full size
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(50, 30), QColor(Qt::black));  // just above the image
  testsupport::saveSnapshot(&controller, QStringLiteral("AvatarImageViewController-image"));
}

TEST(AvatarImageViewControllerTest, WithoutAnImageItIsAllBlack) {
  AvatarImageViewController controller;
  controller.resize(60, 60);
  controller.show();
  EXPECT_TRUE(controller.imageView->image().isNull());
  const QImage shot = controller.grab().toImage();
  EXPECT_EQ(shot.pixelColor(30, 30), QColor(Qt::black));
  testsupport::saveSnapshot(&controller, QStringLiteral("AvatarImageViewController-empty"));
}

TEST(AspectFillViewTest, NeitherColourNorImageIsClear) {
  AspectFillView view;
  view.resize(40, 40);
  // An invalid colour and a null image both mean "nothing to draw", so not even a default
  // background may appear.
  view.setupWithColor(QColor(), QImage());
  EXPECT_TRUE(view.getCurrentImage().isNull());
  const QImage shot = renderClear(&view);
  EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(shot.pixelColor(20, 20).alpha(), 0);
}

TEST(AspectFillViewTest, PlainColour) {
  AspectFillView view;
  view.resize(60, 30);
  // Leaving out the image argument amounts to having no image.
  view.setupWithColor(QColor(0x34, 0xB7, 0xFF));
  EXPECT_TRUE(view.getCurrentImage().isNull());
  const QImage shot = renderClear(&view);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x34, 0xB7, 0xFF));
  EXPECT_EQ(shot.pixelColor(59, 29), QColor(0x34, 0xB7, 0xFF));
  testsupport::saveSnapshot(&view, QStringLiteral("AspectFillView-color"));
}

TEST(AspectFillViewTest, ImageFillsAndOverflowIsCropped) {
  // 200 x 100 in four 50-wide bands: green, red, blue, yellow. Filling 100 x 100 keeps the
  // scale at 1 and centres it, so only red and blue show.
  QImage image(200, 100, QImage::Format_ARGB32);
  const QColor bands[] = {Qt::green, Qt::red, Qt::blue, Qt::yellow};
  for (int b = 0; b < 4; ++b) {
    for (int y = 0; y < 100; ++y)
      for (int x = b * 50; x < b * 50 + 50; ++x) image.setPixelColor(x, y, bands[b]);
  }
  AspectFillView view;
  view.resize(100, 100);
  view.setupWithImage(image);
  // The whole 200 x 100 image is kept; cropping happens only in the drawing.
  EXPECT_EQ(view.getCurrentImage(), image);
  QImage shot = renderClear(&view);
  EXPECT_EQ(shot.pixelColor(25, 50), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(75, 50), QColor(Qt::blue));
  // 100 columns overflow, 50 on each side, so view x equals image x minus 50. Columns 49 and 50
  // are therefore image columns 99 and 100, the last red and the first blue one, which pins the
  // centring to the pixel.
  EXPECT_EQ(shot.pixelColor(50, 0), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(49, 99), QColor(Qt::red));
  EXPECT_EQ(countNear(shot, shot.rect(), Qt::green), 0);
  EXPECT_EQ(countNear(shot, shot.rect(), Qt::yellow), 0);

  // A tall view: the height decides (scale 2), the sides are cut.
  view.resize(50, 200);
  // The crop follows the new size without another setup call. At scale 2 the image is 400 wide and
  // loses 175 on each side, so view x 10 falls near image x 92 (red) and x 40 near 107 (blue).
  shot = renderClear(&view);
  EXPECT_EQ(shot.size(), QSize(50, 200));
  EXPECT_EQ(shot.pixelColor(10, 100), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(40, 100), QColor(Qt::blue));
  testsupport::saveSnapshot(&view, QStringLiteral("AspectFillView-image"));
}

TEST(AspectFillViewTest, ColourShowsBehindTransparentImage) {
  QImage image(10, 10, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 4; x < 7; ++x) image.setPixelColor(x, y, Qt::black);
  AspectFillView view;
  view.resize(20, 20);
  view.setupWithColor(QColor(Qt::white), image);
  EXPECT_EQ(view.getCurrentImage(), image);
  const QImage shot = renderClear(&view);
  // Scaled by 2, the black columns 4 to 6 cover x 8 to 13 of the view. So x 2 lies over
  // transparent pixels and x 11 inside the stripe.
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(11, 10), QColor(Qt::black));

  // Setting up again replaces both.
  view.setupWithColor(QColor(Qt::red));
  // The call without an image drops the earlier one, so the pixel that was black turns red.
  EXPECT_TRUE(view.getCurrentImage().isNull());
  EXPECT_EQ(renderClear(&view).pixelColor(11, 10), QColor(Qt::red));
}

}  // namespace
