// The screenshot portal client against a mock portal (a python3-dbusmock template of our own) on a
// private bus: the call it makes, the request path it predicts, the picture's path on success,
// cancel, a refusal, a D-Bus error, and whether a portal answers at all.
#include "platform/ScreenshotPortal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QUrl>
#include <optional>

#include "DesktopNotificationsTestSupport.h"
#include "ScreenshotPortalMock.h"
#include "common/TestSupport.h"

using dbusmocktest::kStartTimeoutMs;
using dbusmocktest::PrivateBus;
using platform::ScreenshotPortal;
using screenshotportalmock::bareBusConfig;

namespace {

// Each test has a bus of its own and starts the mock itself with the answer it wants; a test that
// starts none sees a bus without a portal.
class ScreenshotPortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config is made in a member initialiser, where ASSERT cannot be used, so its result is
    // checked here.
    ASSERT_FALSE(config.isNull());
    ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
  }

  bool startPortal(const QJsonObject& parameters) { return screenshotportalmock::startPortal(bus, parameters); }

  // Asks for one shot and waits for the answer; the result is empty when none came within
  // kStartTimeoutMs.
  std::optional<ScreenshotPortal::Result> take(ScreenshotPortal& portal) {
    std::optional<ScreenshotPortal::Result> result;
    int calls = 0;
    portal.screenshot([&](const ScreenshotPortal::Result& r) {
      result = r;
      ++calls;
    });
    testsupport::spinUntil([&] { return result.has_value(); }, kStartTimeoutMs);
    // Exactly once, also after a while.
    testsupport::spinUntil([] { return false; }, 100);
    // With an answer the count must be exactly 1, so a second callback during the extra 100 ms
    // fails the test; without one it must be 0.
    EXPECT_EQ(calls, result ? 1 : 0);
    return result;
  }

  // Must stay declared before bus: members are built in order of declaration, and bus is built
  // from config.
  QString config = bareBusConfig();
  PrivateBus bus{config};
};

TEST_F(ScreenshotPortalTest, SuccessAnswersThePicturesPathAndTheCallAsksForAnInteractiveModalShot) {
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The blank in the name is a character URIs treat specially; the answered path must still equal
  // the local one.
  const QString file = QDir(testsupport::freshDir(QStringLiteral("shot"))).filePath(QStringLiteral("Screenshot 1.png"));
  ASSERT_TRUE(picture.save(file));
  ASSERT_TRUE(startPortal({{"response", 0}, {"uri", QUrl::fromLocalFile(file).toString()}}));

  ScreenshotPortal portal(bus.connection());
  const auto result = take(portal);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, ScreenshotPortal::Outcome::Taken) << result->failure.toStdString();
  EXPECT_EQ(result->path, file);
  EXPECT_EQ(QImage(result->path).pixelColor(3, 3), QColor(Qt::red));

  const auto calls = bus.calls(QStringLiteral("Screenshot"));
  ASSERT_EQ(calls.size(), 1);
  ASSERT_EQ(calls.first().args.size(), 2);
  EXPECT_EQ(calls.first().args.at(0).toString(), QString());
  // qdbus_cast also unpacks a map that still sits in a QDBusArgument, which toMap() would read as
  // empty.
  const QVariantMap options = qdbus_cast<QVariantMap>(calls.first().args.at(1));
  EXPECT_TRUE(options.value("interactive").toBool());
  EXPECT_TRUE(options.value("modal").toBool());
  // In the portal protocol this token ends the path of the request object, which lets a client
  // know the path before the call returns.
  EXPECT_FALSE(options.value("handle_token").toString().isEmpty());
}

// The answers that are not a picture.
TEST_F(ScreenshotPortalTest, CancelRefusalErrorAndMissingFileAreToldApart) {
  // Response 0 means success, 1 a cancel by the user and 2 any other end. A 0 alone is not enough:
  // with no uri, or with an https one, the outcome is still Failed.
  struct Case {
    const char* name;
    QJsonObject parameters;
    ScreenshotPortal::Outcome outcome;
  };
  const QList<Case> cases{
      {"cancelled", {{"response", 1}}, ScreenshotPortal::Outcome::Cancelled},
      {"refused", {{"response", 2}}, ScreenshotPortal::Outcome::Failed},
      {"no uri", {{"response", 0}}, ScreenshotPortal::Outcome::Failed},
      {"remote uri", {{"response", 0}, {"uri", "https://example.org/a.png"}}, ScreenshotPortal::Outcome::Failed},
      {"D-Bus error", {{"response", 0}, {"error", "no screen"}}, ScreenshotPortal::Outcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString caseConfig = bareBusConfig();
    // The mock's answer is fixed when it starts, so each case gets its own bus and mock, and the
    // fixture's bus stays unused.
    PrivateBus caseBus(caseConfig);
    ASSERT_TRUE(caseBus.isUp());
    ASSERT_TRUE(screenshotportalmock::startPortal(caseBus, c.parameters));
    ScreenshotPortal portal(caseBus.connection());
    const auto result = take(portal);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, c.outcome);
    EXPECT_TRUE(result->path.isEmpty());
    // A cancel carries no failure text, while each Failed case must give one.
    EXPECT_EQ(result->failure.isEmpty(), c.outcome == ScreenshotPortal::Outcome::Cancelled);
  }
}

TEST_F(ScreenshotPortalTest, AvailabilityIsAskedOnceAndRemembered) {
  ASSERT_TRUE(startPortal({{"response", 1}}));
  ScreenshotPortal portal(bus.connection());
  // This tests that the optional is empty, meaning not asked yet. A remembered "no" is an optional
  // holding false, as the next test expects, and would fail here.
  EXPECT_FALSE(portal.knownAvailable());
  QList<bool> answers;
  portal.available([&](bool yes) { answers.append(yes); });
  // Asked again before the loop has been spun for the first answer: both callbacks must still be
  // called.
  portal.available([&](bool yes) { answers.append(yes); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() == 2; }, kStartTimeoutMs));
  EXPECT_EQ(answers, (QList<bool>{true, true}));
  // Known now: answered at once.
  bool now = false;
  portal.available([&](bool yes) { now = yes; });
  // Nothing spins in between, so this holds only if the callback ran inside the call.
  EXPECT_TRUE(now);
}

TEST_F(ScreenshotPortalTest, NoPortalOnTheBusIsNotAvailable) {
  ScreenshotPortal portal(bus.connection());
  std::optional<bool> answer;
  portal.available([&](bool yes) { answer = yes; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }, kStartTimeoutMs));
  EXPECT_FALSE(*answer);
  EXPECT_EQ(portal.knownAvailable(), std::optional<bool>(false));
}

}  // namespace
