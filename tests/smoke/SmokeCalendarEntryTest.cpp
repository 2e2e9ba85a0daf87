// Calendar entries and custom stickers from messages in the real program. bob (the demo peer) tells
// alice that he set a card's due date; her chat shows the due-date row, and its "Add to calendar"
// hands an iCalendar file in her account's folder to the desktop's opener: a stand-in first on the
// program's PATH that records what it is handed. libical reads the card's title and due time back
// from the file, and the main window's alert shows; with an opener that finds no program for the
// file, the alert tells the failure instead and the file is removed. Then bob sends his custom sticker; alice saves
// it from its menu, the toast shows, and the service holds it among her custom stickers.
#include <libical/ical.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeSend.h"
#include "platform/AppFolders.h"

namespace {

const QString kCardTitle = QStringLiteral("Quarterly report");
// bob's custom sticker (the emulator's demo data): a disc of these colours in turn.
const QString kBobsSticker = QStringLiteral("st3_demo-bob-disc");
const QColor kDisc[] = {QColor(230, 30, 30), QColor(200, 30, 200), QColor(240, 200, 0)};
// A toast's ground (palette's toast background at 90 % over the chat's light ground) and size.
const QColor kToastGround(60, 64, 82);
constexpr int kToastHeight = 48;
constexpr int kToastMinimumWidth = 205;
const QPoint kAlertOkFromBottomRight(-84, -32);
// The grey of another person's bubbles, and the due-date row's height and width (at most).
const QColor kOtherBubble(230, 233, 242);
constexpr int kDueRowHeight = 150;
constexpr int kDueRowWidth = 258;

// What libical reads from an entry's file: the event's title and start (seconds since 1970, -1
// when there is none).
struct Entry {
  QString summary;
  qint64 start = -1;
};

Entry readEntry(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = file.readAll();
  icalcomponent* calendar = icalparser_parse_string(text.constData());
  if (!calendar) return {};
  Entry entry;
  icalcomponent* event = icalcomponent_isa(calendar) == ICAL_VEVENT_COMPONENT
                             ? calendar
                             : icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
  if (event) {
    entry.summary = QString::fromUtf8(icalcomponent_get_summary(event));
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (!icaltime_is_null_time(start))
      entry.start = static_cast<qint64>(icaltime_as_timet_with_zone(start, icaltimezone_get_utc_timezone()));
  }
  icalcomponent_free(calendar);
  return entry;
}

bool near(const QColor& c, const QColor& colour, int tolerance) {
  return std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
         std::abs(c.blue() - colour.blue()) <= tolerance;
}

class SmokeCalendarEntry : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const QString bin = root + QStringLiteral("/opener");
    ASSERT_TRUE(QDir().mkpath(bin));
    record = root + QStringLiteral("/opened.txt");
    openerPath = bin + QStringLiteral("/xdg-open");
    writeOpener("");
    testSettings.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
  }

  // The stand-in opener records the file it is handed, then does what `then` says (nothing: it
  // succeeds).
  void writeOpener(const char* then) {
    QFile opener(openerPath);
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n%2\n")
                                 .arg(record, QString::fromLatin1(then))
                                 .toUtf8()) > 0);
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }

  // The files the stand-in opener was handed, in order.
  QStringList opened() const {
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // alice's account folder on the test's machine.
  QString aliceFolder() const {
    for (const char* sub : {"CONFIG", "DATA", "CACHE"})
      qputenv(QByteArray("XDG_").append(sub).append("_HOME").constData(),
              (root + QLatin1Char('/') + QString::fromLatin1(sub).toLower()).toUtf8());
    return platform::AppFolders::bundleSupport() + QStringLiteral("/alice");
  }

  // The ids of alice's custom stickers as the emulator keeps them (its state file, written soon
  // after each change).
  QStringList aliceCustomStickers() const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject collections = QJsonDocument::fromJson(file.readAll())
                                        .object()
                                        .value(QStringLiteral("stickers"))
                                        .toObject()
                                        .value(QStringLiteral("collections"))
                                        .toObject();
    QStringList ids;
    for (const QJsonValue& entry : collections.value(QStringLiteral("entries")).toArray()) {
      if (entry.toArray().at(0).toString() != QLatin1String("alice")) continue;
      for (const QJsonValue& id : entry.toArray().at(1).toArray()) ids << id.toString();
    }
    return ids;
  }

  // Runs the demo peer as bob, sending alice the steps.
  // Runs the demo peer as bob, sending alice the steps; `sent` keeps what it printed.
  void bobSends(const QStringList& steps) {
    ASSERT_EQ(smoke::demoSend(environment(),
                              QStringList{QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"),
                                          QStringLiteral("alice")} +
                                  steps,
                              &sent),
              0)
        << qPrintable(sent);
  }

  // A point of bob's custom sticker in alice's chat, or a null point while none shows.
  static QPoint discIn(const QImage& screen, const QRect& area) {
    for (const QColor& colour : kDisc)
      if (const QPoint found = smoke::findColour(screen, area, colour, 30); !found.isNull()) return found;
    return {};
  }

  // The lowest of the other person's bubbles at least `height` high in the main window's
  // photograph: a run of their grey down a column just inside their left edge. Empty when none.
  static QRect lowBubble(const QImage& shot, const QRect& frame, int height) {
    const int x = frame.left() + smoke::kChatPaneLeft + 83;
    QRect found;
    int start = -1;
    for (int y = frame.top() + 90; y <= frame.bottom() - 60; ++y) {
      const bool inside = y < frame.bottom() - 60 && near(QColor(shot.pixel(x, y)), kOtherBubble, 6);
      if (inside && start < 0) start = y;
      if (!inside && start >= 0) {
        if (y - start >= height) found = QRect(x, start, kDueRowWidth, y - start);
        start = -1;
      }
    }
    return found;
  }

  // The bounds of the toast's ground in the area, or an empty rectangle while no toast shows: the
  // rows that cross a wide stretch of its dark ground (what lies behind shows through a little,
  // its text breaks its middle rows), the widest as wide as a toast.
  static QRect toastIn(const QImage& screen, const QRect& area) {
    QRect ground;
    int widest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      int run = 0;
      for (int x = area.left(); x <= area.right(); ++x) {
        run = near(QColor(screen.pixel(x, y)), kToastGround, 8) ? run + 1 : 0;
        widest = std::max(widest, run);
        if (run == kToastMinimumWidth / 2) ground |= QRect(x - run + 1, y, run, 1);
      }
    }
    const bool toast = widest >= kToastMinimumWidth - 8 && std::abs(ground.height() - kToastHeight) <= 8;
    return toast ? ground : QRect();
  }

  QString record;
  QString openerPath;
  QString sent;
};

TEST_F(SmokeCalendarEntry, ADueDateRowAddsTheCardToTheCalendarAndACustomStickerIsSaved) {
  const QString aliceMain = startAliceWithBobsChatOpen();
  ASSERT_FALSE(aliceMain.isEmpty());
  const QRect frame = desktop.geometry(aliceMain);
  const QRect area = smoke::messageArea(desktop, aliceMain);

  // Due in three days, on a whole minute.
  const qint64 dueSeconds = (QDateTime::currentSecsSinceEpoch() / 60 + 3 * 24 * 60) * 60;
  bobSends({QStringLiteral("--kanban-due"), kCardTitle + QLatin1Char('@') + QString::number(dueSeconds * 1000)});
  ASSERT_FALSE(HasFatalFailure());

  // The due-date row stands as the newest of bob's bubbles, far taller than a text's.
  QRect row;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return !(row = lowBubble(screenshot(QStringLiteral("smoke-calendar-entry-row.png")), frame, kDueRowHeight))
                    .isEmpty();
      },
      60000))
      << "no due-date row in alice's chat\n"
      << qPrintable(sent) << qPrintable(alice.output()) << qPrintable(emulatorLog());
  ASSERT_FALSE(row.isEmpty());
  const QImage shot = settledShot(QStringLiteral("smoke-calendar-entry-row.png"));
  row = lowBubble(shot, frame, kDueRowHeight);
  // Its button is the white part of the bubble.
  const QRect button = smoke::pixelsIn(shot, row, [](QRgb pixel) { return pixel == qRgb(255, 255, 255); });
  ASSERT_GT(button.height(), 16) << "the due-date row shows no button";
  ASSERT_TRUE(opened().isEmpty());
  const QSet<QString> windows = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(button.center()));

  // The opener is handed one file in alice's account folder, which holds the card's title and due
  // time.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened().isEmpty(); }, 30000))
      << "nothing reached the desktop's opener\n"
      << qPrintable(alice.output());
  const QString file = opened().first();
  const QString folder = QDir(aliceFolder()).canonicalPath();
  EXPECT_FALSE(folder.isEmpty());
  EXPECT_TRUE(QFileInfo(file).canonicalFilePath().startsWith(folder + QLatin1Char('/'))) << qPrintable(file);
  EXPECT_TRUE(file.endsWith(QLatin1String(".ics"))) << qPrintable(file);
  const Entry entry = readEntry(file);
  EXPECT_EQ(entry.summary, kCardTitle);
  EXPECT_EQ(entry.start, dueSeconds);

  // The main window's alert shows (with "Success", in its photograph).
  const QString alert = newWindow(alice, windows, 30000);
  ASSERT_FALSE(alert.isEmpty()) << "the main window showed no alert";
  const QRect alertBox = desktop.geometry(alert);
  const QImage success = settledShot(QStringLiteral("smoke-calendar-entry-alert.png")).copy(alertBox);
  ASSERT_TRUE(desktop.click(alertBox.bottomRight() + kAlertOkFromBottomRight));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(alert); }, 15000))
      << "the alert stayed open";
  EXPECT_EQ(opened().size(), 1) << "the opener was handed more than one file";

  // Again with an opener that finds no program for calendar files: the failure is told, not
  // "Success", and the file it was handed is gone.
  writeOpener("exit 3");
  const QSet<QString> again = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(button.center()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened().size() == 2; }, 30000))
      << "the second press reached no opener\n"
      << qPrintable(alice.output());
  const QString refusedAlert = newWindow(alice, again, 30000);
  ASSERT_FALSE(refusedAlert.isEmpty()) << "the main window showed no alert for the failure";
  const QRect refusedBox = desktop.geometry(refusedAlert);
  const QImage failure = settledShot(QStringLiteral("smoke-calendar-entry-alert-failed.png")).copy(refusedBox);
  EXPECT_NE(failure, success) << "the failure's alert reads as the success's";
  EXPECT_FALSE(QFile::exists(opened().at(1))) << "the refused entry's file stayed";
  ASSERT_TRUE(desktop.click(refusedBox.bottomRight() + kAlertOkFromBottomRight));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(refusedAlert); }, 15000))
      << "the alert stayed open";

  // bob's custom sticker; alice does not have it yet.
  EXPECT_FALSE(aliceCustomStickers().contains(kBobsSticker));
  bobSends({QStringLiteral("--sticker"), kBobsSticker});
  ASSERT_FALSE(HasFatalFailure());
  QPoint disc;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !(disc = discIn(screenshot(QStringLiteral("smoke-calendar-entry-sticker.png")), area)).isNull(); },
      60000))
      << "bob's custom sticker did not show in alice's chat\n"
      << qPrintable(sent) << qPrintable(alice.output());

  // Its menu's "Save sticker", the second entry (after Reply; above Read info and Delete).
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_FALSE(openMenuAt(alice, disc).isEmpty()) << "the sticker has no menu";
  screenshot(QStringLiteral("smoke-calendar-entry-sticker-menu.png"));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  screenshot(QStringLiteral("smoke-calendar-entry-save-sticker.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));

  // The toast shows for a few seconds only: it is looked for as soon as the menu closes.
  const QRect pane(frame.left() + smoke::kChatPaneLeft, frame.top(), frame.width() - smoke::kChatPaneLeft,
                   frame.height());
  QRect toast;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return !(toast = toastIn(screenshot(QStringLiteral("smoke-calendar-entry-saved.png")), pane)).isEmpty(); },
      15000))
      << "no toast after saving the sticker\n"
      << qPrintable(alice.output());
  EXPECT_TRUE(testsupport::spinUntil([&] { return aliceCustomStickers().contains(kBobsSticker); }, 30000))
      << "the service holds no copy of bob's sticker among alice's";
}

}  // namespace
