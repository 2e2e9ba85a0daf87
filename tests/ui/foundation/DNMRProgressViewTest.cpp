// The busy overlay: its dim colour over the whole bounds, the centred indicator, and that it
// spins while shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "TestSupport.h"
#include "ui/foundation/DNMRProgressView.h"

namespace {

QImage indicatorFrame(const DNMRProgressView& progress) {
  return progress.indicator()->grab().toImage();
}

// Waits until the indicator draws differently from `than` (a turn takes one second).
bool changesFrom(const DNMRProgressView& progress, const QImage& than) {
  return testsupport::spinUntil([&] { return indicatorFrame(progress) != than; }, 1500);
}

}  // namespace

TEST(DNMRProgressViewTest, DimsItsWholeBoundsAndCentresTheIndicator) {
  QWidget host;
  host.resize(500, 200);
  host.setAutoFillBackground(true);
  QPalette palette = host.palette();
  palette.setColor(QPalette::Window, Qt::white);
  host.setPalette(palette);
  auto* overlay = new DNMRProgressView(QRect(0, 0, 300, 200), &host);
  host.show();
  EXPECT_EQ(overlay->view()->geometry(), QRect(0, 0, 300, 200));
  EXPECT_EQ(overlay->indicator()->geometry().center(), QRect(0, 0, 300, 200).center());

  // Black at 20 % over the white host; the host beside it untouched.
  const QImage image = host.grab().toImage();
  const QColor over = image.pixelColor(5, 5);
  EXPECT_EQ(image.pixelColor(400, 5), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(299, 199), over);
  EXPECT_NEAR(over.red(), 204, 1);
  EXPECT_NEAR(over.green(), 204, 1);
  EXPECT_NEAR(over.blue(), 204, 1);
  EXPECT_FALSE(testsupport::saveSnapshot(&host, QStringLiteral("DNMRProgressView-overWhite")).isNull());

  // The content view keeps the bounds on every layout pass.
  overlay->resize(500, 120);
  EXPECT_EQ(overlay->view()->geometry(), QRect(0, 0, 500, 120));
  EXPECT_EQ(overlay->indicator()->geometry().center(), QRect(0, 0, 500, 120).center());
  // The indicator draws something in its middle ring.
  const QImage frame = indicatorFrame(*overlay);
  int opaque = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) opaque += frame.pixelColor(x, y).alpha() > 128;
  EXPECT_GT(opaque, 20);
}

TEST(DNMRProgressViewTest, SpinsWhileShownAndRestsWhileHidden) {
  DNMRProgressView progress(QRect(0, 0, 200, 200));
  progress.show();
  QImage frame = indicatorFrame(progress);
  EXPECT_TRUE(changesFrom(progress, frame));
  frame = indicatorFrame(progress);
  EXPECT_TRUE(changesFrom(progress, frame));

  progress.hide();
  frame = indicatorFrame(progress);
  testsupport::spinFor(300);
  EXPECT_EQ(indicatorFrame(progress), frame);

  progress.show();
  EXPECT_TRUE(changesFrom(progress, frame));
  EXPECT_FALSE(testsupport::saveSnapshot(&progress, QStringLiteral("DNMRProgressView-spinning")).isNull());
}
