// The service stops while alice is signed in to a client started with the README's commands, her
// computer's network still up: the banner over her chat list says the service cannot be reached,
// not that her network connection is unstable.
#include <QApplication>
#include <QFontMetrics>

#include "SmokeFixture.h"
#include "core/foundation/BundleEx.h"

namespace {

// Where the banner shows in the left column, from the main window's top left corner.
const QRect kBannerArea(72, 85, 330, 55);

class SmokeServiceAway : public smoke::SmokeTest {
 protected:
  void stopEmulator() {
    QProcess stop;
    stop.setProcessEnvironment(environment());
    stop.start(smoke::kSource + QStringLiteral("/scripts/emulator.sh"), {QStringLiteral("--stop")});
    ASSERT_TRUE(stop.waitForFinished(30000));
  }
};

// The red bar's bounds in the area of the shot; empty when it does not show.
QRect bannerIn(const QImage& shot, const QRect& area) {
  const QRect red = smoke::pixelsIn(shot, area, smoke::redColour);
  return red.width() > 200 && red.height() > 20 ? red : QRect();
}

// The width of the bar's text: the white ink between its icon and its close button.
int textInkWidth(const QImage& shot, const QRect& bar) {
  // The icon ends 36 points in, the close button starts 36 points before the end.
  const QRect text(bar.left() + 40, bar.top(), bar.width() - 80, bar.height());
  return smoke::pixelsIn(shot, text,
                         [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200; })
      .width();
}

// The ink width of a text in the bar's font (bold, 15 pixels, the program's default family).
int inkWidth(const QString& text) {
  QFont font = QApplication::font();
  font.setPixelSize(15);
  font.setBold(true);
  return QFontMetrics(font).boundingRect(text).width();
}

}  // namespace

TEST_F(SmokeServiceAway, TheBannerSaysTheServiceCannotBeReachedWhileTheNetworkIsUp) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  EXPECT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  const QRect area = kBannerArea.translated(desktop.geometry(main).topLeft());
  EXPECT_TRUE(bannerIn(settledShot(), area).isEmpty()) << "a banner while the service runs";

  stopEmulator();
  ASSERT_FALSE(HasFatalFailure());
  // The socket's grace period, then its failed reconnects: the banner comes within seconds.
  QImage shot;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        shot = screenshot(QStringLiteral("smoke-service-away.png"));
        return !bannerIn(shot, area).isEmpty();
      },
      60000))
      << "no banner after the service stopped (smoke-service-away.png)\n"
      << qPrintable(alice.output());
  shot = settledShot(QStringLiteral("smoke-service-away.png"));
  const QRect bar = bannerIn(shot, area);
  ASSERT_FALSE(bar.isEmpty());
  // Told apart by the width of their ink, which differs by far more than the measure's error.
  const int service = inkWidth(foundation::localized(QStringLiteral("Service cannot be reached")));
  const int unstable = inkWidth(foundation::localized(QStringLiteral("Network connection unstable")));
  ASSERT_GT(std::abs(service - unstable), 10) << service << " " << unstable;
  const int shown = textInkWidth(shot, bar);
  EXPECT_LE(std::abs(shown - service), 4)
      << "the banner's text is " << shown << " px wide; the service text " << service << ", the unstable one "
      << unstable << " (smoke-service-away.png)";
}
