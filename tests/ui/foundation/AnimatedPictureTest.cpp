// Animated pictures played by the caller's clock: GIF frames follow their delays and loop, stills
// and broken bytes behave, Lottie frames follow the frame rate at the asked size.
#include <gtest/gtest.h>

#include <QBuffer>

#include "TestPictures.h"
#include "TestSupport.h"
#include "ui/foundation/AnimatedPicture.h"

using foundation::AnimatedPicture;

namespace {

QColor centre(const QImage& image) {
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Where the moving square of testpictures::makeLottie is: the mean x of its red pixels.
double redCentreX(const QImage& image) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).alpha() > 200) {
        sum += x;
        ++count;
      }
  return count ? sum / count : -1;
}

}  // namespace

TEST(AnimatedPictureTest, GifFramesFollowTheirDelaysAndLoop) {
  auto picture = AnimatedPicture::fromData(
      testpictures::makeGif(8, 8, {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)}, 10));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->isAnimated());
  EXPECT_FALSE(picture->isLottie());
  EXPECT_EQ(picture->size(), QSize(8, 8));
  struct Step {
    qint64 ms;
    QColor color;
  };
  // The clock starts at the first call, whatever its value.
  const qint64 base = 5000;
  for (const Step& step : {Step{0, QColor(255, 0, 0)}, Step{99, QColor(255, 0, 0)}, Step{100, QColor(0, 255, 0)},
                           Step{250, QColor(0, 0, 255)}, Step{300, QColor(255, 0, 0)}, Step{420, QColor(0, 255, 0)}}) {
    EXPECT_EQ(centre(picture->frameAt(base + step.ms)), step.color) << step.ms;
  }
  // Only the current frame is held, not the animation.
  EXPECT_LT(picture->heldBytes(), 8 * 8 * 4 * 2 + 2048);
  // Far behind (scrolled away for minutes), it picks up from the clock without a stall.
  EXPECT_FALSE(picture->frameAt(base + 600000).isNull());
  picture->restart();
  EXPECT_EQ(centre(picture->frameAt(1)), QColor(255, 0, 0));
  EXPECT_EQ(centre(picture->firstFrame()), QColor(255, 0, 0));
}

// While a frame shows, the next one is decoded on another thread, so the paint it is due at only
// swaps it in; playing on, every frame still comes in its order.
TEST(AnimatedPictureTest, TheNextGifFrameIsDecodedAheadWhileTheCurrentOneShows) {
  auto picture = AnimatedPicture::fromData(
      testpictures::makeGif(64, 64, {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)}, 10));
  ASSERT_TRUE(picture);
  const qint64 base = 1000;
  // Measured before the first paint: the frame decoded ahead may already be in right after it.
  const qint64 showing = picture->heldBytes();
  EXPECT_EQ(centre(picture->frameAt(base)), QColor(255, 0, 0));
  // The next frame comes in beside the one shown.
  ASSERT_TRUE(testsupport::spinUntil([&] { return picture->heldBytes() >= showing + 64 * 64 * 4; }, 5000));
  EXPECT_EQ(centre(picture->frameAt(base + 100)), QColor(0, 255, 0));
  const QColor order[] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 255, 0)};
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(centre(picture->frameAt(base + 200 + 100 * i)), order[i % 3]) << i;
  }
}

// A picture whose row was off screen for a while moves one frame on when painted again and goes
// on from there: a paint never decodes every frame it missed.
TEST(AnimatedPictureTest, AGifFarBehindMovesOneFrameOnAndGoesOnFromThere) {
  auto picture = AnimatedPicture::fromData(
      testpictures::makeGif(8, 8, {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)}, 10));
  ASSERT_TRUE(picture);
  const qint64 base = 1000;
  EXPECT_EQ(centre(picture->frameAt(base)), QColor(255, 0, 0));
  EXPECT_EQ(centre(picture->frameAt(base + 1350)), QColor(0, 255, 0));
  EXPECT_EQ(centre(picture->frameAt(base + 1449)), QColor(0, 255, 0));
  EXPECT_EQ(centre(picture->frameAt(base + 1450)), QColor(0, 0, 255));
  EXPECT_EQ(centre(picture->firstFrame()), QColor(255, 0, 0));
}

TEST(AnimatedPictureTest, StillsAndBrokenBytes) {
  QImage still(12, 6, QImage::Format_ARGB32);
  still.fill(QColor(10, 20, 30));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  still.save(&buffer, "PNG");
  auto picture = AnimatedPicture::fromData(png);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->isAnimated());
  EXPECT_EQ(picture->size(), QSize(12, 6));
  EXPECT_EQ(centre(picture->frameAt(0)), QColor(10, 20, 30));
  EXPECT_EQ(centre(picture->frameAt(100000)), QColor(10, 20, 30));

  EXPECT_FALSE(AnimatedPicture::fromData(QByteArray()));
  EXPECT_FALSE(AnimatedPicture::fromData(QByteArray("GIF89a broken")));
  EXPECT_FALSE(AnimatedPicture::fromFile(QStringLiteral("/nonexistent/x.gif")));
  EXPECT_FALSE(AnimatedPicture::fromLottieData(QByteArray("{not json")));
  EXPECT_FALSE(AnimatedPicture::fromLottieData(QByteArray("[1,2]")));
}

TEST(AnimatedPictureTest, LottieFramesFollowTheRateAtTheDrawnSize) {
  auto picture = AnimatedPicture::fromLottieData(testpictures::makeLottie(64, 64, 30, 30));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->isLottie());
  EXPECT_TRUE(picture->isAnimated());
  EXPECT_EQ(picture->size(), QSize(64, 64));
  const QImage start = picture->frameAt(1000, QSize(128, 128));
  EXPECT_EQ(start.size(), QSize(128, 128));
  const QImage late = picture->frameAt(1000 + 900, QSize(128, 128));
  const double x0 = redCentreX(start);
  const double x1 = redCentreX(late);
  ASSERT_GE(x0, 0);
  EXPECT_LT(x0, 40);
  EXPECT_GT(x1, 88);
  // One second later it is back near the start (30 frames at 30 per second loop each second).
  EXPECT_LT(redCentreX(picture->frameAt(1000 + 1000, QSize(128, 128))), 40);
  // Small animations keep their rendered frames, bounded by the animation's length.
  EXPECT_GT(picture->heldBytes(), 0);
  EXPECT_LE(picture->heldBytes(), qint64(30) * 128 * 128 * 4 + 4096);
}
