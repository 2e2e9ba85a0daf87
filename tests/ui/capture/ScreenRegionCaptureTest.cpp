// The capture the chat views use: through a mock portal on a private bus (the picture read back,
// a cancel told apart from a failure), through the region picker where no portal answers, one
// capture at a time, and the test hook that stands in for both.
#include "ui/capture/ScreenRegionCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QUrl>
#include <optional>

#include "DesktopNotificationsTestSupport.h"
#include "ScreenshotPortalMock.h"
#include "common/TestSupport.h"
#include "platform/ScreenshotPortal.h"
#include "ui/capture/ScreenRegionPicker.h"

using dbusmocktest::kStartTimeoutMs;
using dbusmocktest::PrivateBus;

namespace {

// What a capture reported. An image means success, a failure text means an error, and neither
// means the user cancelled.
struct Answer {
  std::optional<QImage> image;
  QString failure;
};

class ScreenRegionCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus.isUp()); }

  // Starts a capture and runs the event loop until the callback has answered or the timeout
  // passes. On a timeout the result is empty, so tests assert on it before reading its fields.
  // whilePicking runs after the request and before the wait, which lets a test operate the picker
  // while the capture is pending.
  std::optional<Answer> capture(ScreenRegionCapture& regionCapture, const std::function<void()>& whilePicking = {}) {
    std::optional<Answer> answer;
    regionCapture.captureRegion([&](const std::optional<QImage>& image, const QString& failure) {
      answer = Answer{image, failure};
    });
    if (whilePicking) whilePicking();
    testsupport::spinUntil([&] { return answer.has_value(); }, kStartTimeoutMs);
    return answer;
  }

  // Finds the picker among the application's top-level windows, since the capture does not hand it
  // out. Hidden ones are skipped, so a picker that has finished but still exists does not count.
  static ScreenRegionPicker* shownPicker() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* picker = qobject_cast<ScreenRegionPicker*>(w); picker && picker->isVisible()) return picker;
    return nullptr;
  }

  // Must stay declared before bus: members are initialised in declaration order, and bus is built
  // from this value.
  QString config = screenshotportalmock::bareBusConfig();
  PrivateBus bus{config};
};

TEST_F(ScreenRegionCaptureTest, ThePortalsPictureIsReadBack) {
  QImage picture(12, 9, QImage::Format_RGB32);
  picture.fill(QColor(10, 200, 30));
  const QString file = QDir(testsupport::freshDir(QStringLiteral("shot"))).filePath(QStringLiteral("shot.png"));
  ASSERT_TRUE(picture.save(file));
  // Response 0 with a file URI is the portal's success answer; the mock has to be on the bus
  // before the capture asks for it.
  ASSERT_TRUE(screenshotportalmock::startPortal(bus, {{"response", 0}, {"uri", QUrl::fromLocalFile(file).toString()}}));
  platform::ScreenshotPortal portal(bus.connection());
  ScreenRegionCapture regionCapture(&portal);

  const auto answer = capture(regionCapture);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->failure.isEmpty());
  ASSERT_TRUE(answer->image);
  EXPECT_EQ(answer->image->size(), QSize(12, 9));
  EXPECT_EQ(answer->image->pixelColor(5, 5), QColor(10, 200, 30));
  EXPECT_FALSE(regionCapture.isCapturing());
  // With a portal answering, the picker must not come up as well.
  EXPECT_EQ(shownPicker(), nullptr);
}

// A cancel says nothing; a refusal, an error or an unreadable picture says so in the user's words.
TEST_F(ScreenRegionCaptureTest, ACancelIsSilentAndAFailureIsToldPlainly) {
  // The file exists but does not decode as an image, so reading it back fails although the portal
  // reported success.
  const QString notAPicture = testsupport::writeFreshFile(QStringLiteral("shot"), QStringLiteral("x.png"), "not png");
  struct Case {
    const char* name;
    QJsonObject parameters;
    bool failed;
  };
  // Only response 1 counts as a cancel. The D-Bus error case also carries response 0, so the error
  // has to win over it.
  const QList<Case> cases{
      {"cancelled", {{"response", 1}}, false},
      {"refused", {{"response", 2}}, true},
      {"D-Bus error", {{"response", 0}, {"error", "no screen"}}, true},
      {"unreadable picture", {{"response", 0}, {"uri", QUrl::fromLocalFile(notAPicture).toString()}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own bus, so the mock started for one case cannot answer the next.
    const QString caseConfig = screenshotportalmock::bareBusConfig();
    PrivateBus caseBus(caseConfig);
    ASSERT_TRUE(caseBus.isUp());
    ASSERT_TRUE(screenshotportalmock::startPortal(caseBus, c.parameters));
    platform::ScreenshotPortal portal(caseBus.connection());
    ScreenRegionCapture regionCapture(&portal);
    const auto answer = capture(regionCapture);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->image);
    EXPECT_EQ(answer->failure, c.failed ? QStringLiteral("The screenshot could not be taken.") : QString());
    EXPECT_FALSE(regionCapture.isCapturing());
  }
}

// No portal on the bus: the picker comes up over the screen; a second request meanwhile is
// answered at once as cancelled and opens no second picker.
TEST_F(ScreenRegionCaptureTest, WithoutAPortalThePickerPicksAndOneCaptureRunsAtATime) {
  platform::ScreenshotPortal portal(bus.connection());
  ScreenRegionCapture regionCapture(&portal);
  std::optional<Answer> second;
  const auto answer = capture(regionCapture, [&] {
    // The picker appears only after the event loop has run, so it is waited for. A failed
    // assertion here leaves just the lambda; capture() then goes on waiting for its answer.
    ASSERT_TRUE(testsupport::spinUntil([] { return shownPicker() != nullptr; }, kStartTimeoutMs));
    ScreenRegionPicker* picker = shownPicker();
    EXPECT_TRUE(regionCapture.isCapturing());
    regionCapture.captureRegion([&](const std::optional<QImage>& image, const QString& failure) {
      second = Answer{image, failure};
    });
    // Nothing runs the event loop between the request and this check, so the second answer has to
    // arrive within the call itself.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->image);
    EXPECT_TRUE(second->failure.isEmpty());
    int pickers = 0;
    // Counts every visible picker, because shownPicker() stops at the first and would miss a
    // second.
    for (QWidget* w : QApplication::topLevelWidgets())
      pickers += w->isVisible() && qobject_cast<ScreenRegionPicker*>(w);
    EXPECT_EQ(pickers, 1);

    // The drag runs from (10, 10) to (40, 30), so the picture is expected to be 40 - 10 = 30 wide
    // and 30 - 10 = 20 high.
    QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(picker, QPoint(40, 30));
    QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(40, 30));
  });
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->failure.isEmpty());
  ASSERT_TRUE(answer->image);
  EXPECT_EQ(answer->image->size() / answer->image->devicePixelRatio(), QSize(30, 20));
  EXPECT_FALSE(regionCapture.isCapturing());

  // Esc in the picker is a cancel: no picture, nothing to tell.
  const auto cancelled = capture(regionCapture, [] {
    // The same capture object is used again, which shows that the finished capture left it ready
    // for another.
    ASSERT_TRUE(testsupport::spinUntil([] { return shownPicker() != nullptr; }, kStartTimeoutMs));
    QTest::keyClick(shownPicker(), Qt::Key_Escape);
  });
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->image);
  EXPECT_TRUE(cancelled->failure.isEmpty());
}

TEST_F(ScreenRegionCaptureTest, TheTestHookAnswersInsteadOfPortalAndPicker) {
  QImage fake(3, 2, QImage::Format_RGB32);
  fake.fill(Qt::magenta);
  int asked = 0;
  // The hook is static and outlives this test's objects, while the lambda refers to locals, so it
  // is cleared right after the capture.
  ScreenRegionCapture::setRegionCaptureForTesting([&](ScreenRegionCapture::Completion done) {
    ++asked;
    done(fake, QString());
  });
  // No portal is needed, since the hook answers in its place.
  ScreenRegionCapture regionCapture(nullptr);
  const auto answer = capture(regionCapture);
  ScreenRegionCapture::setRegionCaptureForTesting({});
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(answer && answer->image);
  EXPECT_EQ(answer->image->pixelColor(1, 1), QColor(Qt::magenta));
  EXPECT_EQ(shownPicker(), nullptr);
}

}  // namespace
