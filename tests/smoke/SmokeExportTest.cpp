// The chat-history export in the real program: the demo history is stamped a day back by the
// emulator, alice writes bob a text today, opens the chat's settings from the chat list's menu,
// presses the Export row, picks today on the calendar, exports to a file under the test's root and
// the file holds exactly today's messages: her text, and bob's photo and card due date (sent from
// his own computer), each worded as the chat shows it. The windows are photographed.
#include <QDate>
#include <QDateTime>
#include <QFile>

#include "SmokeCalendar.h"
#include "SmokeFixture.h"
#include "SmokeSend.h"

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
// The settings window's "Chatroom Settings" page, from its top left corner, and the Export
// button of that page's last row, from its top right corner.
const QPoint kChatroomSettingsTab(117, 126);
const QPoint kExportRowButton(-57, 394);

class SmokeExport : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    smoke::SmokeTest::SetUp();
    shiftFile = root + QStringLiteral("/stamp-shift");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_STAMP_SHIFT_FILE"), shiftFile);
    ASSERT_TRUE(writeShift(-kDayMs));
  }
  bool writeShift(qint64 ms) {
    QFile file(shiftFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray::number(ms)) > 0;
  }
  // In the options window: the calendar button at the right end of the period box, under the
  // title band and the options, and Export, the right one of the two buttons at the bottom.
  QPoint calendarButton(const QString& window) const {
    const QRect frame = desktop.geometry(window);
    return QPoint(frame.right() - 52, frame.top() + 116);
  }
  QPoint exportButton(const QString& window) const {
    const QRect frame = desktop.geometry(window);
    return QPoint(frame.center().x() + 68, frame.bottom() - 46);
  }

  QString shiftFile;
};

TEST_F(SmokeExport, OneChosenDayIsExportedToTheChosenFile) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  // The demo history is yesterday's; what follows is stamped now.
  ASSERT_TRUE(writeShift(0));
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  // bob's chat is the newest row once the history is in.
  ASSERT_TRUE(testsupport::spinUntil([&] { return unreadCount(alice, QStringLiteral("alice")) > 0; }, 60000));
  ASSERT_TRUE(desktop.focus(main));
  settledShot();
  ASSERT_TRUE(desktop.click(desktop.geometry(main).topLeft() + smoke::kFirstRow));
  const QString today = QStringLiteral("New day, new plans");
  typeAndSend(main, today);
  ASSERT_FALSE(HasFatalFailure());
  // bob's photo and a due date of his card, after her text.
  const QString photo = smoke::solidPng(root + QStringLiteral("/pictures"), QStringLiteral("dock.png"), QSize(320, 240),
                                        QColor(40, 120, 200));
  ASSERT_FALSE(photo.isEmpty());
  const qint64 sentFrom = QDateTime::currentSecsSinceEpoch() - 60;
  const qint64 dueMs = (QDateTime::currentSecsSinceEpoch() / 60 + 3 * 24 * 60) * 60 * 1000;
  QString sent;
  ASSERT_EQ(smoke::demoSend(environment(),
                            {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"),
                             QStringLiteral("alice"), QStringLiteral("--photo"), photo, QStringLiteral("--kanban-due"),
                             QStringLiteral("Dock repairs@") + QString::number(dueMs)},
                            &sent),
            0)
      << qPrintable(sent);
  const auto arrived = [&] {
    int rows = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs = db.executeQuery(
          QStringLiteral("SELECT count(*) FROM Message WHERE owner = ? AND msg_type IN (2, 909) AND server_time >= ?"),
          {QStringLiteral("bob"), sentFrom});
      if (rs.next()) rows = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return rows;
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return arrived() == 2; }, 60000))
      << "bob's photo and due date did not arrive";
  settledShot(QStringLiteral("smoke-export-chat.png"));

  // The chat list's menu: "Open in window", then the chat's settings.
  const QSet<QString> beforeSettings = desktop.visibleWindows(alice.app);
  ASSERT_FALSE(openMenuAt(alice, desktop.geometry(main).topLeft() + smoke::kFirstRow).isEmpty());
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  const QString settings = newWindow(alice, beforeSettings);
  ASSERT_FALSE(settings.isEmpty()) << "the chat's settings did not open";
  const QRect settingsFrame = desktop.geometry(settings);
  ASSERT_TRUE(desktop.click(settingsFrame.topLeft() + kChatroomSettingsTab));
  settledShot(QStringLiteral("smoke-export-settings.png"));
  const QPoint exportRow = settingsFrame.topRight() + kExportRowButton;
  const QSet<QString> beforeOptions = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(exportRow));
  const QString options = newWindow(alice, beforeOptions);
  ASSERT_FALSE(options.isEmpty()) << "the export options did not open";
  QImage shown = settledShot(QStringLiteral("smoke-export-options.png"));

  // Today on the calendar, then Done.
  const QSet<QString> beforeCalendar = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(calendarButton(options)));
  const QString calendar = newWindow(alice, beforeCalendar);
  ASSERT_FALSE(calendar.isEmpty()) << "the calendar did not open";
  const QRect calendarFrame = desktop.geometry(calendar);
  shown = settledShot(QStringLiteral("smoke-export-calendar.png"));
  ASSERT_TRUE(desktop.click(calendarFrame.topLeft() + smoke::calendar::dayCell(QDate::currentDate())));
  changedShot(shown, calendarFrame, QStringLiteral("smoke-export-picked.png"));
  ASSERT_TRUE(desktop.click(calendarFrame.topLeft() + smoke::calendar::kDone));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(calendar); }, 15000));
  settledShot(QStringLiteral("smoke-export-period.png"));

  // Export: the save panel takes a path under the test's root.
  const QString target = root + QStringLiteral("/exported/history.txt");
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/exported")));
  const QSet<QString> beforePanel = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(exportButton(options)));
  const QString panel = newWindow(alice, beforePanel);
  ASSERT_FALSE(panel.isEmpty()) << "the save panel did not open";
  settledShot(QStringLiteral("smoke-export-panel.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(desktop.type(target));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));

  // The progress window writes the file after its pause and closes.
  const QString dueText = QStringLiteral("A due date has been added. Would you like to add it to the calendar?");
  QByteArray written;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly)) return false;
        written = file.readAll();
        return written.endsWith(dueText.toUtf8() + "\n");
      },
      30000))
      << written.constData();
  settledShot(QStringLiteral("smoke-export-done.png"));
  const QStringList lines = QString::fromUtf8(written).split(QLatin1Char('\n'));
  const QString day = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  ASSERT_EQ(lines.size(), 8) << written.constData();
  EXPECT_TRUE(lines[0].startsWith(QString(day).remove(QLatin1Char('/')) + QLatin1Char(' '))) << qPrintable(lines[0]);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("'s Chat History"))) << qPrintable(lines[0]);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Export period: ") + day)) << qPrintable(lines[1]);
  EXPECT_EQ(lines[2], QString());
  EXPECT_EQ(lines[3], day);
  EXPECT_TRUE(lines[4].endsWith(QStringLiteral(": ") + today)) << qPrintable(lines[4]);
  // The photo's name is bracketed once, as in the chat; the due-date row reads as its bubble.
  EXPECT_TRUE(lines[5].endsWith(QStringLiteral(": [Photo]"))) << qPrintable(lines[5]);
  EXPECT_TRUE(lines[6].endsWith(QStringLiteral(": ") + dueText)) << qPrintable(lines[6]);
  EXPECT_EQ(lines[7], QString());
  // Nothing of the demo history, which is yesterday's.
  EXPECT_FALSE(written.contains("Saturday"));
}

}  // namespace
