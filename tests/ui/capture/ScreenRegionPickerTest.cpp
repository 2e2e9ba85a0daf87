// The region picker driven by mouse and key events over a known grab: a four-colour picture at
// twice the screen's pixel density, so that a crop in the wrong pixels or the wrong corner shows in
// its colours.
#include "ui/capture/ScreenRegionPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <optional>

#include "common/TestSupport.h"

namespace {

constexpr int kScale = 2;

// The screen's picture: red top left, green top right, blue bottom left, yellow bottom right.
QImage quadrantGrab(const QSize& logical) {
  QImage grab(logical * kScale, QImage::Format_RGB32);
  const int w = grab.width() / 2;
  const int h = grab.height() / 2;
  for (int y = 0; y < grab.height(); ++y)
    for (int x = 0; x < grab.width(); ++x)
      grab.setPixelColor(x, y, y < h ? (x < w ? Qt::red : Qt::green) : (x < w ? Qt::blue : Qt::yellow));
  grab.setDevicePixelRatio(kScale);
  return grab;
}

class ScreenRegionPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = QGuiApplication::primaryScreen()->geometry();
    picker = new ScreenRegionPicker(quadrantGrab(screen.size()), screen, [this](const std::optional<QImage>& image) {
      ++answers;
      result = image;
    });
    picker->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.data()));
  }
  void TearDown() override { delete picker.data(); }

  // Runs the picker's pending deletion.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  void drag(const QPoint& from, const QPoint& to) {
    QTest::mousePress(picker.data(), Qt::LeftButton, {}, from);
    QTest::mouseMove(picker.data(), (from + to) / 2);
    QTest::mouseMove(picker.data(), to);
    QTest::mouseRelease(picker.data(), Qt::LeftButton, {}, to);
  }

  QRect screen;
  QPointer<ScreenRegionPicker> picker;
  int answers = 0;
  std::optional<QImage> result;
};

// Drags across the middle of the screen in both directions give the same crop, in the grab's
// pixels, with each quadrant in its corner.
TEST_F(ScreenRegionPickerTest, ADragCropsTheGrabAtItsOwnPixelDensity) {
  const QPoint centre = screen.center() - screen.topLeft() + QPoint(1, 1);
  struct Case {
    const char* name;
    QPoint from, to;
  };
  for (const Case& c : {Case{"down-right", centre - QPoint(20, 10), centre + QPoint(30, 40)},
                        Case{"up-left", centre + QPoint(30, 40), centre - QPoint(20, 10)}}) {
    SCOPED_TRACE(c.name);
    if (!picker) SetUp();
    answers = 0;
    drag(c.from, c.to);
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(result);
    const QImage& crop = *result;
    EXPECT_EQ(crop.size(), QSize(50 * kScale, 50 * kScale));
    EXPECT_EQ(crop.devicePixelRatio(), 1.0);
    EXPECT_EQ(crop.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(crop.pixelColor(crop.width() - 1, 0), QColor(Qt::green));
    EXPECT_EQ(crop.pixelColor(0, crop.height() - 1), QColor(Qt::blue));
    EXPECT_EQ(crop.pixelColor(crop.width() - 1, crop.height() - 1), QColor(Qt::yellow));
    // The edge between the quadrants sits where the drag crossed the screen's centre.
    EXPECT_EQ(crop.pixelColor(20 * kScale - 3, 0), QColor(Qt::red));
    EXPECT_EQ(crop.pixelColor(20 * kScale + 1, 0), QColor(Qt::green));
    flushDeletes();
    EXPECT_TRUE(picker.isNull()) << "the picker deletes itself once it answered";
  }
}

// A drag past the screen's edge stops at the edge.
TEST_F(ScreenRegionPickerTest, ADragPastTheEdgeEndsAtTheEdge) {
  drag(QPoint(screen.width() - 10, screen.height() - 6), QPoint(screen.width() + 50, screen.height() + 50));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->size(), QSize(10 * kScale, 6 * kScale));
  EXPECT_EQ(result->pixelColor(result->width() - 1, result->height() - 1), QColor(Qt::yellow));
}

// Every way out that is not a drag answers none, once.
TEST_F(ScreenRegionPickerTest, EscRightClickAClickATinyDragOrClosingCancel) {
  const QPoint at(100, 100);
  struct Case {
    const char* name;
    std::function<void(ScreenRegionPicker*)> act;
  };
  const QList<Case> cases{
      {"Esc", [](ScreenRegionPicker* p) { QTest::keyClick(p, Qt::Key_Escape); }},
      {"right click", [at](ScreenRegionPicker* p) { QTest::mouseClick(p, Qt::RightButton, {}, at); }},
      {"Esc during a drag",
       [at](ScreenRegionPicker* p) {
         QTest::mousePress(p, Qt::LeftButton, {}, at);
         QTest::mouseMove(p, at + QPoint(40, 40));
         QTest::keyClick(p, Qt::Key_Escape);
         QTest::mouseRelease(p, Qt::LeftButton, {}, at + QPoint(40, 40));
       }},
      {"click", [at](ScreenRegionPicker* p) { QTest::mouseClick(p, Qt::LeftButton, {}, at); }},
      {"tiny drag",
       [at](ScreenRegionPicker* p) {
         QTest::mousePress(p, Qt::LeftButton, {}, at);
         QTest::mouseRelease(p, Qt::LeftButton, {}, at + QPoint(40, ScreenRegionPicker::kMinimumDrag - 1));
       }},
      {"closed", [](ScreenRegionPicker* p) { p->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!picker) SetUp();
    answers = 0;
    result = QImage(1, 1, QImage::Format_RGB32);
    c.act(picker.data());
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result);
    EXPECT_FALSE(picker->isVisible());
    flushDeletes();
    EXPECT_TRUE(picker.isNull());
  }
}

// While dragging, the selection shows the screen as it is and the rest dimmed; rendered for a look.
TEST_F(ScreenRegionPickerTest, TheSelectionInProgressShowsUndimmedWithItsSize) {
  const QPoint from(screen.width() / 2 - 120, screen.height() / 2 - 80);
  const QPoint to(screen.width() / 2 + 90, screen.height() / 2 + 70);
  QTest::mousePress(picker.data(), Qt::LeftButton, {}, from);
  QTest::mouseMove(picker.data(), to);
  EXPECT_EQ(picker->selection(), QRect(from, to - QPoint(1, 1)));
  EXPECT_EQ(picker->selectionInGrab().size(), QSize(210 * kScale, 150 * kScale));
  EXPECT_EQ(answers, 0);

  const QImage shown = picker->grab().toImage();
  const auto at = [&](const QPoint& p) { return shown.pixelColor(p * shown.devicePixelRatio()); };
  EXPECT_EQ(at(from + QPoint(10, 10)), QColor(Qt::red));
  EXPECT_EQ(at(to - QPoint(10, 10)), QColor(Qt::yellow));
  const QColor dimmed = at(QPoint(screen.width() - 5, 5));
  EXPECT_LT(dimmed.green(), 160);
  EXPECT_GT(dimmed.green(), 0);
  testsupport::saveSnapshot(picker.data(), QStringLiteral("screen-region-picker-selecting"));
}

}  // namespace
