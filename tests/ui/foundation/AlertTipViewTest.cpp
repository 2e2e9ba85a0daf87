// The alert tip: its texts, colours and icons, the two buttons with what each stores and
// sends, and the hide-for-the-day rule the main window applies.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NetworkClock.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/AlertTipView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// The tests read and clear the choice under this key, so it must stay equal to the one the tip
// writes and isAlertTipHiddenForDay reads.
const QString kKey = QStringLiteral("dont_show_illegalAlert");
const QColor kRed(255, 59, 48);

class AlertTipViewTest : public ::testing::Test {
 protected:
  // The defaults are shared and outlive a single test. Clearing before the test drops a date left
  // from elsewhere, and clearing afterwards keeps this test's date from hiding the tip in another
  // one.
  void SetUp() override { platform::UserDefaults::standard().removeObjectForKey(kKey); }
  void TearDown() override { platform::UserDefaults::standard().removeObjectForKey(kKey); }
};

// Sends both events straight to the widget, past any hit testing, and sendEvent returns only when
// they are handled, so callers can check results at once. QPoint(-1, -1) stands for "release where
// pressed" and therefore cannot be used as a real release point.
void click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton, QPoint releaseAt = QPoint(-1, -1)) {
  if (releaseAt == QPoint(-1, -1)) releaseAt = at;
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, widget->mapToGlobal(releaseAt), button, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

QPoint centreOf(const QWidget* widget) {
  return widget->rect().center();
}

// Seconds since the epoch for a wall-clock time in the machine's own zone, so the calendar days in
// the tests are local days.
double localDate(int year, int month, int day, int hour, int minute, int second = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch() / 1000.0;
}

// Stores a QDateTime, the same type the tip's button stores; a value of another type is not taken
// as a date.
void storeDate(double seconds) {
  platform::UserDefaults::standard().setObject(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)), kKey);
}

// The colour of the image's most opaque pixel.
QColor mostOpaque(const QImage& image) {
  // Starts fully transparent and the comparison is strict, so the first pixel with the highest
  // alpha wins. This avoids the half-transparent edge pixels of an icon, whose colour can be
  // slightly off through rounding.
  QColor best(0, 0, 0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
  return best;
}

}  // namespace

TEST_F(AlertTipViewTest, TextsColoursAndIcons) {
  QWidget host;
  host.resize(780, 68);
  host.setAutoFillBackground(true);
  QPalette palette = host.palette();
  palette.setColor(QPalette::Window, Qt::white);
  host.setPalette(palette);
  // The host owns the tip through the parent pointer and deletes it, hence the plain new. At 10,
  // 10 a 760 by 48 tip leaves a white margin of 10 on each side of the 780 by 68 host.
  AlertTipView& tip = *new AlertTipView(QRect(10, 10, 760, 48), &host);
  host.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return tip.dontShowAgainTodayView()->height() > 0; }));

  EXPECT_EQ(tip.contentLabel()->text(), foundation::localized(AlertTipView::kPhishingWarningTextKey));
  EXPECT_EQ(tip.dontShowAgainLabel()->text(), foundation::localized(AlertTipView::kDontShowAgainTodayTextKey));
  EXPECT_EQ(tip.contentLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(tip.dontShowAgainLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));

  // Both icons are the named images tinted white.
  const QImage alert = tip.alertIconView()->pixmap().toImage();
  ASSERT_FALSE(alert.isNull());
  // rgb() leaves alpha out, so only the colour has to match, not the opacity.
  EXPECT_EQ(mostOpaque(alert).rgb(), QColor(Qt::white).rgb());
  const QIcon closeIcon = tip.closeButton()->icon();
  ASSERT_FALSE(closeIcon.isNull());
  EXPECT_EQ(mostOpaque(closeIcon.pixmap(16, 16).toImage()).rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(tip.closeButton()->cursor().shape(), Qt::PointingHandCursor);

  // Grabs the host, not the tip, so that whatever lies behind the rounded corners is in the
  // picture. Coordinates count from the tip's top left corner: (759, 47) is its last pixel.
  const QImage image = host.grab(QRect(10, 10, 760, 48)).toImage();
  // Red background with 12-point corners, the host showing in the corners.
  EXPECT_EQ(image.pixelColor(6, 24), kRed);
  EXPECT_EQ(image.pixelColor(380, 3), kRed);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(759, 47), QColor(Qt::white));
  // The capsule: a white border, round ends (half its height), red inside.
  const QRect capsule = tip.dontShowAgainTodayView()->geometry();
  const QPoint topMiddle(capsule.center().x(), capsule.top());
  EXPECT_EQ(image.pixelColor(topMiddle), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(topMiddle + QPoint(0, 2)), kRed);
  EXPECT_EQ(image.pixelColor(capsule.topLeft() + QPoint(1, 1)), kRed) << "corner not rounded";
}

TEST_F(AlertTipViewTest, TextsFollowTheInAppLanguage) {
  // The language has to be set before the tip is built. The expected texts are also looked up
  // before the reset, while the labels are read after it and must have kept their Japanese text.
  BundleEx::setLanguage(QStringLiteral("ja"));
  AlertTipView tip;
  const QString warning = foundation::localized(AlertTipView::kPhishingWarningTextKey);
  const QString dontShow = foundation::localized(AlertTipView::kDontShowAgainTodayTextKey);
  BundleEx::setResourceRootForTesting(QString());  // back to the state at process start
  // If a lookup merely gave back its key, both sides of the label comparisons below would be the
  // same key and prove nothing.
  EXPECT_NE(warning, AlertTipView::kPhishingWarningTextKey);
  EXPECT_NE(dontShow, AlertTipView::kDontShowAgainTodayTextKey);
  EXPECT_EQ(tip.contentLabel()->text(), warning);
  EXPECT_EQ(tip.dontShowAgainLabel()->text(), dontShow);
}

TEST_F(AlertTipViewTest, CloseButtonSendsCloseAndStoresNothing) {
  AlertTipView tip(QRect(0, 0, 760, 48));
  tip.show();
  int closes = 0;
  QObject::connect(&tip, &AlertTipView::alertTipViewClose, [&] { ++closes; });

  click(tip.closeButton(), centreOf(tip.closeButton()));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(kKey).isValid());
  // So the next trigger shows the tip again.
  EXPECT_FALSE(foundation::isAlertTipHiddenForDay(platform::NetworkClock::sharedNetworkClock().networkDate()));
}

TEST_F(AlertTipViewTest, DontShowAgainStoresNowThenSendsClose) {
  AlertTipView tip(QRect(0, 0, 760, 48));
  tip.show();
  QWidget* capsule = tip.dontShowAgainTodayView();
  int closes = 0;
  bool storedBeforeClose = false;
  QObject::connect(&tip, &AlertTipView::alertTipViewClose, [&] {
    ++closes;
    // The lambda runs during the emission itself, so it sees whether the date was already stored
    // when the close signal went out.
    storedBeforeClose = platform::UserDefaults::standard().objectForKey(kKey).isValid();
  });

  // Not a choice: a right click, and a press that is released outside the capsule.
  click(capsule, centreOf(capsule), Qt::RightButton);
  // Pressed in the middle and released 5 pixels past the right edge.
  click(capsule, centreOf(capsule), Qt::LeftButton, QPoint(capsule->width() + 5, 2));
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(kKey).isValid());

  const double before = platform::NetworkClock::sharedNetworkClock().networkDate();
  click(capsule, centreOf(capsule));
  const double after = platform::NetworkClock::sharedNetworkClock().networkDate();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(storedBeforeClose);

  const QVariant stored = platform::UserDefaults::standard().objectForKey(kKey);
  ASSERT_EQ(stored.typeId(), QMetaType::QDateTime);
  const double storedSeconds = stored.toDateTime().toMSecsSinceEpoch() / 1000.0;
  // A QDateTime holds whole milliseconds. With before at 100.0006 s, the stored value may read
  // 100.000 s, so the bounds allow one millisecond.
  EXPECT_GE(storedSeconds, before - 0.001);
  EXPECT_LE(storedSeconds, after + 0.001);
  EXPECT_TRUE(foundation::isAlertTipHiddenForDay(after));

  // The slot alone does the same, without a host connected.
  AlertTipView lonely;
  // The click above left a date behind; without removing it the check below would pass even if the
  // slot stored nothing.
  platform::UserDefaults::standard().removeObjectForKey(kKey);
  lonely.onDontShowAgainButton();
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(kKey).isValid());
  lonely.onCloseButton();
}

TEST_F(AlertTipViewTest, HiddenForTheRestOfTheDayAndTheNext) {
  // Nothing stored: shown on the first trigger.
  EXPECT_FALSE(foundation::isAlertTipHiddenForDay(localDate(2024, 3, 10, 12, 0)));

  // Hiding lasts to the end of the next calendar day, whatever the hour of the choice. Stored on
  // 10 March at 23:59, the tip stays away through 11 March 23:59:59 and is back at 12 March
  // 00:00:00, little more than a day later.
  storeDate(localDate(2024, 3, 10, 23, 59));
  struct Case {
    double now;
    bool hidden;
    const char* what;
  };
  // The last case crosses into a new month: day 1 is lower than day 10, so comparing days of the
  // month alone would give the wrong answer.
  const Case cases[] = {
      {localDate(2024, 3, 10, 23, 59, 30), true, "same minute"},
      {localDate(2024, 3, 11, 0, 0, 1), true, "just after midnight"},
      {localDate(2024, 3, 11, 23, 59, 59), true, "end of the next day"},
      {localDate(2024, 3, 12, 0, 0, 0), false, "start of the second day after"},
      {localDate(2024, 4, 1, 9, 0), false, "weeks later"},
  };
  for (const Case& c : cases) EXPECT_EQ(foundation::isAlertTipHiddenForDay(c.now), c.hidden) << c.what;

  // Early in the day works the same way: a whole calendar day more, not 24 hours.
  storeDate(localDate(2024, 3, 10, 0, 5));
  // By the wall clock this is 46 hours 55 minutes after the choice and still hidden, so a 24-hour
  // limit would fail here.
  EXPECT_TRUE(foundation::isAlertTipHiddenForDay(localDate(2024, 3, 11, 23, 0)));
  EXPECT_FALSE(foundation::isAlertTipHiddenForDay(localDate(2024, 3, 12, 0, 1)));

  // A value that is not a date does not hide the tip.
  platform::UserDefaults::standard().setObject(QStringLiteral("2024-03-10"), kKey);
  // The stored string names the very day being asked about, and the tip still shows.
  EXPECT_FALSE(foundation::isAlertTipHiddenForDay(localDate(2024, 3, 10, 12, 0)));
}

TEST_F(AlertTipViewTest, Snapshots) {
  AlertTipView wide(QRect(0, 0, 960, 48));
  EXPECT_FALSE(testsupport::saveSnapshot(&wide, QStringLiteral("AlertTipView-wide")).isNull());

  AlertTipView twoLines(QRect(0, 0, 760, 48));
  EXPECT_FALSE(testsupport::saveSnapshot(&twoLines, QStringLiteral("AlertTipView-twoLines")).isNull());

  // Narrower still, the warning wraps further and the tip needs more height.
  AlertTipView narrow;
  // The height is asked for at the same 480 width the tip is given, so the wrapped lines fit.
  narrow.resize(480, narrow.heightForWidth(480));
  EXPECT_FALSE(testsupport::saveSnapshot(&narrow, QStringLiteral("AlertTipView-narrow")).isNull());

  BundleEx::setLanguage(QStringLiteral("th"));
  AlertTipView thai(QRect(0, 0, 760, 48));
  // Reset as soon as the tip is built, so that Thai does not leak into other tests; the labels
  // already have their text.
  BundleEx::setResourceRootForTesting(QString());
  EXPECT_FALSE(testsupport::saveSnapshot(&thai, QStringLiteral("AlertTipView-th")).isNull());
}
