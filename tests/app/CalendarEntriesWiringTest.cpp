// Calendar entries as the application wires them: a due-date
// row's calendar button makes the entry through the calendar entries (a stand-in desktop opener
// on PATH records the file) and posts the main window's alert, "success" or that no calendar
// program took the entry, on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <atomic>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "app/CalendarEntriesWiring.h"
#include "core/calendarevents/EventKitManager.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatViewStatics.h"

namespace {

// Fixture that puts a shell script named xdg-open first on PATH, so the test can read back which
// file was handed to the desktop, and collects each alert text posted meanwhile.
class CalendarEntriesWiring : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    savedPath = qgetenv("PATH");
    openerDir = testsupport::freshDir(QStringLiteral("opener"));
    recordPath = openerDir + QStringLiteral("/opened.txt");
    QFile script(openerDir + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each run appends its first argument as one line, so earlier openings stay in the record.
    script.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '") + recordPath.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Prepended, so the lookup meets this script before any installed xdg-open.
    qputenv("PATH", openerDir.toUtf8() + ':' + savedPath);
    savedSpecial = BaseMessageViewController::specialRowServices();
    token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          msgs << n.userInfo.value(QStringLiteral("msg")).toString();
          // Once false it stays false: a single alert on another thread is enough to fail the
          // final check.
          onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    app::installCalendarEntries();
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EventKitManager::instance().waitForQueuedWork();
    testsupport::drain();
    BaseMessageViewController::setSpecialRowServices(savedSpecial);
    qputenv("PATH", savedPath);
    EngineTest::TearDown();
  }
  // A record not yet written reads as an empty list, which lets the test poll. The newline ending
  // each line adds no entry: "a\n" gives one.
  QStringList opened() const {
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QByteArray savedPath;
  QString openerDir;
  QString recordPath;
  chatspecial::Services savedSpecial;
  platform::NotificationCenter::ObserverToken token{};
  QStringList msgs;
  bool onGuiThread = true;
};

TEST_F(CalendarEntriesWiring, TheDueDateButtonMakesTheEntryAndTheAlertSaysHowItWent) {
  BaseMessageViewController view;
  // The due date is in milliseconds: 1767268800000 is 2026-01-01 12:00:00 UTC, the DTSTART
  // expected below.
  view.addKanbanToCalendar({{"cardTitle", "Launch"}, {"expire", 1767268800000.0}, {"cardId", 31}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !msgs.isEmpty(); }, 10000));
  EXPECT_EQ(msgs, QStringList{QStringLiteral("success")});
  // The script runs as its own process, so the alert can arrive before the path is recorded.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened().isEmpty(); }, 10000));
  QFile entry(opened().first());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray text = entry.readAll();
  EXPECT_TRUE(text.contains("SUMMARY:Launch")) << text.constData();
  EXPECT_TRUE(text.contains("DTSTART:20260101T120000Z")) << text.constData();

  // Without an opener the entry is not made, and the alert says so.
  qputenv("PATH", testsupport::freshDir(QStringLiteral("empty")).toUtf8());
  view.addKanbanToCalendar({{"cardTitle", "Launch"}, {"expire", 1767268800000.0}, {"cardId", 31}});
  // The list still holds the first "success", so the second alert makes two.
  ASSERT_TRUE(testsupport::spinUntil([&] { return msgs.size() == 2; }, 10000));
  EXPECT_EQ(msgs.last(), QStringLiteral("msg_calendar_not_taken"));
  EXPECT_TRUE(onGuiThread);
}

}  // namespace
