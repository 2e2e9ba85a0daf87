// Scheduled messages in the real program: alice, in her chat with bob, turns schedule mode on from
// the input's clock button, takes the picker's default (ten minutes ahead) and schedules a text,
// then a photo, then a text repeated daily for two days. The header's count opens the room's
// schedule list with the three. The emulator's schedule clock moved past the trigger, bob gets
// the text and the photo; a day later the daily text again. Once alice cancels the repetition
// from the list, a further day brings bob nothing of it.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include "SmokeCalendar.h"
#include "SmokeSend.h"

namespace {

// The input toolbar's buttons, 40 points apart from the chat pane's left edge: file, burn,
// sticker, schedule.
constexpr int kFileTool = 0;
constexpr int kScheduleTool = 3;
// The picker's buttons: cancel and confirm, 120 wide and 16 apart, centred in its bottom margin.
const QPoint kConfirmFromBottomCentre(68, -42);
// The scheduled count under the chat header's name.
const QPoint kHeaderCount(smoke::kChatPaneLeft + 40, 68);
const QPoint kAlertOkFromBottomRight(-84, -32);
// The confirmation is 380 x 200; a tool tip, which shows as a window of its own where the
// pointer rests, is far smaller.
const QSize kAlertAtLeast(240, 120);
// The picker's calendar button of the repeat's end, from its top left corner.
const QPoint kEndCalendarButton(520, 112);
const QColor kPhoto(40, 170, 90);
constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kDay = 24 * 60 * kMinute;

class SmokeSchedule : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    shiftFile = root + QStringLiteral("/schedule-shift");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_SCHEDULE_SHIFT_FILE"), shiftFile);
  }

  static QPoint tool(const QRect& frame, int index) {
    return QPoint(frame.left() + smoke::kChatPaneLeft + 12 + index * 40 + 24, frame.bottom() - 65);
  }
  static QRect toolArea(const QRect& frame, int index) {
    return QRect(tool(frame, index) - QPoint(16, 16), QSize(32, 32));
  }

  // Moves the emulator's schedule clock to `ms` ahead of the real one (read at its next tick).
  bool shiftScheduleClock(qint64 ms) {
    QFile file(shiftFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray::number(ms)) > 0;
  }

  // Presses the clock button of alice's input; the picker's window. The picker's untouched default,
  // ten minutes ahead to the minute, is refused once less than nine minutes remain, so only within
  // the minute it opened in: it is opened in a minute's first half, leaving 30 s to confirm it.
  QString openPicker(const QString& main, const QString& name) {
    EXPECT_TRUE(testsupport::spinUntil([] { return QTime::currentTime().second() < 30; }, 31000));
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    EXPECT_TRUE(desktop.focus(main));
    EXPECT_TRUE(desktop.click(tool(desktop.geometry(main), kScheduleTool)));
    const QString picker = newWindow(alice, before);
    if (!picker.isEmpty()) settledShot(name);
    return picker;
  }

  // Confirms the picker; the mode is on: the clock button looks selected.
  void confirmPicker(const QString& main, const QString& picker, const QString& name) {
    const QRect frame = desktop.geometry(main);
    const QRect box = desktop.geometry(picker);
    const QImage before = settledShot();
    const QPoint confirm = QPoint(box.center().x(), box.bottom()) + kConfirmFromBottomCentre;
    const auto closed = [&] { return !desktop.visibleWindows(alice.app).contains(picker); };
    ASSERT_TRUE(desktop.click(confirm));
    // On a loaded machine the first click may reach the picker before it takes clicks: a person
    // presses once more.
    if (!testsupport::spinUntil(closed, 15000)) {
      ASSERT_TRUE(desktop.click(confirm));
    }
    EXPECT_TRUE(testsupport::spinUntil(closed, 15000)) << "the picker stayed open after its confirm button";
    changedShot(before, toolArea(frame, kScheduleTool), name);
  }

  // The scheduled message's confirmation shows over alice's window; its OK button, right in its
  // bottom margin, closes it.
  void closeConfirmation(const QString& main, const QSet<QString>& before, const QString& name) {
    // The new window that stays with the confirmation's size: not a tip over the pointer, nor a
    // window that went as it came.
    QString alert;
    QRect box;
    QStringList seen;
    testsupport::spinUntil(
        [&] {
          for (const QString& id : desktop.visibleWindows(alice.app)) {
            if (before.contains(id)) continue;
            const QRect geometry = desktop.geometry(id);
            if (!seen.contains(id)) seen << id;
            if (geometry.width() < kAlertAtLeast.width() || geometry.height() < kAlertAtLeast.height()) continue;
            alert = id;
            box = geometry;
            return true;
          }
          return false;
        },
        30000);
    ASSERT_FALSE(alert.isEmpty()) << "no confirmation showed (new windows " << qPrintable(seen.join(", ")) << ")\n"
                                  << qPrintable(alice.output());
    settledShot(name);
    ASSERT_TRUE(desktop.click(QPoint(box.right(), box.bottom()) + kAlertOkFromBottomRight))
        << "the confirmation at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(alert); }, 30000))
        << "the confirmation stayed open";
    ASSERT_TRUE(desktop.focus(main));
  }

  // Sets the picker's repeat end on its calendar popup, which opens on the end's month.
  void pickEnd(const QString& picker, const QDate& start, const QDate& end, const QString& where) {
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(desktop.geometry(picker).topLeft() + kEndCalendarButton));
    const QString popup = newWindow(alice, before);
    ASSERT_FALSE(popup.isEmpty()) << "the end date's calendar did not open";
    const QRect frame = desktop.geometry(popup);
    QImage shown = settledShot(QStringLiteral("smoke-schedule-%1-end-calendar.png").arg(where));
    if (QDate(end.year(), end.month(), 1) != QDate(start.year(), start.month(), 1)) {
      ASSERT_TRUE(desktop.click(frame.topLeft() + smoke::calendar::kRightArrow));
      shown = changedShot(shown, frame);
    }
    ASSERT_TRUE(desktop.click(frame.topLeft() + smoke::calendar::dayCell(end)));
    changedShot(shown, frame, QStringLiteral("smoke-schedule-%1-end-picked.png").arg(where));
    ASSERT_TRUE(desktop.click(frame.topLeft() + smoke::calendar::kDone));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(popup); }, 15000))
        << "Done did not close the end date's calendar";
  }

  // Schedules the typed text at the picker's default time.
  void scheduleText(const QString& main, const QString& text, const QString& where, bool daily = false) {
    // The picker starts ten minutes ahead; a repeat's end starts on the same day.
    const QString picker = openPicker(main, QStringLiteral("smoke-schedule-%1-picker.png").arg(where));
    const QDate start = QDateTime::currentDateTime().addSecs(600).date();
    ASSERT_FALSE(picker.isEmpty()) << "the clock button opened no picker\n" << qPrintable(alice.output());
    if (daily) {
      // Tab goes through the sections of the day (year, month, day) and the time (hours, minutes)
      // to the repeat menu: "Every Day" under "None"; the end, two days on, from its calendar.
      ASSERT_TRUE(desktop.focus(picker));
      for (const char* key : {"Tab", "Tab", "Tab", "Tab", "Tab", "Down"})
        ASSERT_TRUE(desktop.key(QString::fromLatin1(key)));
      pickEnd(picker, start, start.addDays(2), where);
      ASSERT_FALSE(HasFatalFailure());
      settledShot(QStringLiteral("smoke-schedule-%1-picker-daily.png").arg(where));
    }
    confirmPicker(main, picker, QStringLiteral("smoke-schedule-%1-mode.png").arg(where));
    ASSERT_FALSE(HasFatalFailure());
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    typeAndSend(main, text);
    closeConfirmation(main, before, QStringLiteral("smoke-schedule-%1-confirmation.png").arg(where));
  }

  // Schedules a picture chosen through the file button's panel.
  void schedulePhoto(const QString& main, const QString& path) {
    const QString picker = openPicker(main, QStringLiteral("smoke-schedule-photo-picker.png"));
    ASSERT_FALSE(picker.isEmpty());
    confirmPicker(main, picker, QStringLiteral("smoke-schedule-photo-mode.png"));
    ASSERT_FALSE(HasFatalFailure());
    QSet<QString> before = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(tool(desktop.geometry(main), kFileTool)));
    const QString panel = newWindow(alice, before, 30000);
    ASSERT_FALSE(panel.isEmpty()) << "the file button opened no panel";
    settledShot(QStringLiteral("smoke-schedule-photo-panel.png"));
    ASSERT_TRUE(desktop.focus(panel));
    ASSERT_TRUE(desktop.type(path));
    before = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    closeConfirmation(main, before, QStringLiteral("smoke-schedule-photo-confirmation.png"));
  }

  // The header's count under the peer's name opens the room's schedule list.
  QString openList(const QString& main) {
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    EXPECT_TRUE(desktop.focus(main));
    EXPECT_TRUE(desktop.click(desktop.geometry(main).topLeft() + kHeaderCount));
    const QString list = newWindow(alice, before, 30000);
    if (list.isEmpty()) return {};
    EXPECT_TRUE(desktop.title(list).startsWith(QStringLiteral("Scheduled Messages")))
        << qPrintable(desktop.title(list));
    settledShot(QStringLiteral("smoke-schedule-list.png"));
    return list;
  }

  // Cancels the list's last row: its "more" button shows while the pointer is over the row, and
  // its menu holds "Cancel schedule" alone or, once the row was sent, "Delete schedule only"
  // second; the question's right button says yes.
  void cancelLastRow(const QString& list) {
    const QRect box = desktop.geometry(list);
    ASSERT_TRUE(desktop.focus(list));
    ASSERT_TRUE(desktop.pointTo(QPoint(box.left() + box.width() / 3, box.bottom() - 60)));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(desktop.xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    ASSERT_TRUE(desktop.pointTo(QPoint(box.left() + box.width() / 3, box.bottom() - 50)));
    QPoint more;
    const QRect strip(box.right() - 90, box.top() + 70, 70, box.height() - 80);
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          const QImage shot = screenshot(QStringLiteral("smoke-schedule-list-hover.png"));
          const QRect found = smoke::pixelsIn(shot, strip, [](QRgb pixel) {
            const QColor c(pixel);
            return std::abs(c.red() - 0x8D) < 12 && std::abs(c.green() - 0x92) < 12 && std::abs(c.blue() - 0xA6) < 12;
          });
          more = found.isEmpty() ? QPoint() : found.center();
          return !found.isEmpty();
        },
        30000))
        << "no \"more\" button showed on the list's last row";
    ASSERT_FALSE(more.isNull());
    QSet<QString> before = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(more));
    const QString opened = newWindow(alice, before);
    ASSERT_FALSE(opened.isEmpty()) << "the \"more\" button opened no menu";
    settledShot(QStringLiteral("smoke-schedule-list-menu.png"));
    const bool sent = desktop.geometry(opened).height() > 60;
    before = desktop.visibleWindows(alice.app);
    choose(sent ? 2 : 1);
    ASSERT_FALSE(HasFatalFailure());
    const QString question = newWindow(alice, before, 30000);
    ASSERT_FALSE(question.isEmpty()) << "no question before cancelling";
    settledShot(QStringLiteral("smoke-schedule-list-question.png"));
    const QRect asked = desktop.geometry(question);
    ASSERT_TRUE(desktop.click(QPoint(asked.right(), asked.bottom()) + kAlertOkFromBottomRight));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(question); }, 30000));
    settledShot(QStringLiteral("smoke-schedule-list-cancelled.png"));
  }

  QString shiftFile;
};

TEST_F(SmokeSchedule, ScheduledTextPhotoAndDailyTextReachThePeerUntilTheRepeatIsCancelled) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  const QString photo = smoke::solidPng(root, QStringLiteral("scheduled.png"), QSize(160, 120), kPhoto);
  ASSERT_FALSE(photo.isEmpty());

  scheduleText(aliceMain, QStringLiteral("Later today"), QStringLiteral("text"));
  ASSERT_FALSE(HasFatalFailure());
  schedulePhoto(aliceMain, photo);
  ASSERT_FALSE(HasFatalFailure());
  scheduleText(aliceMain, QStringLiteral("Every morning"), QStringLiteral("daily"), true);
  ASSERT_FALSE(HasFatalFailure());
  settledShot(QStringLiteral("smoke-schedule-alice-header.png"));
  const QString list = openList(aliceMain);
  ASSERT_FALSE(list.isEmpty()) << "the header's count opened no \"Scheduled Messages\" window";

  // bob's window not the active one: what arrives counts as unread in his title.
  const int bobBase = smoke::kDemoGroupUnread;
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(shiftScheduleClock(11 * kMinute));
  EXPECT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), bobBase + 3), bobBase + 3)
      << "the text, the photo and the daily text did not all reach bob\n"
      << qPrintable(emulatorLog());
  ASSERT_TRUE(desktop.focus(bobMain));
  const QRect bobArea = smoke::messageArea(desktop, bobMain);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return !smoke::findColour(screenshot(QStringLiteral("smoke-schedule-bob-first.png")), bobArea, kPhoto).isNull();
      },
      60000))
      << "the scheduled photo did not show in bob's chat\n"
      << qPrintable(bob.output().right(4000));
  EXPECT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), bobBase), bobBase);

  // bob opens the demo group, which reads its texts: with alice's chat closed the repeat counts
  // as unread whichever window is active. (Left open, it could be read at once: his program
  // learns that its window lost the focus only a moment after the desktop moved it.)
  ASSERT_TRUE(desktop.focus(bobMain));
  ASSERT_TRUE(clickDemoGroup(bobMain, QStringLiteral("bob")));
  ASSERT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), 0), 0) << "the demo group did not open in bob's window";
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(shiftScheduleClock(11 * kMinute + kDay));
  EXPECT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), 1), 1) << "the daily text did not come again a day later";
  // Opened again, alice's chat reads it.
  ASSERT_TRUE(desktop.focus(bobMain));
  ASSERT_TRUE(clickPeersRow(bobMain, QStringLiteral("bob"), -1)) << "bob's list shows no chat with alice";
  EXPECT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), 0), 0);
  settledShot(QStringLiteral("smoke-schedule-bob-second.png"));

  cancelLastRow(list);
  ASSERT_FALSE(HasFatalFailure());
  // A day on, then a plain text of alice's: it comes after anything the clock's next tick sent.
  ASSERT_TRUE(shiftScheduleClock(11 * kMinute + 2 * kDay));
  typeAndSend(aliceMain, QStringLiteral("Plain one"));
  EXPECT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), 1), 1)
      << "the cancelled repeat still came, or the plain text did not";
}

}  // namespace
