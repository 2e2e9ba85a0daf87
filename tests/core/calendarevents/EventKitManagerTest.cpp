// Calendar entries against alice's keyed database and a stand-in desktop opener that records the
// file it is handed: the written file read back with libical, the key table (replacing an entry,
// a bad stored value, saves from many threads at once), a missing opener, an opener that answers
// that no program took the file, and opening a remembered entry again.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <mutex>
#include <thread>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/calendarevents/CalendarEventFile.h"
#include "core/calendarevents/EventKitConstants.h"
#include "core/calendarevents/EventKitManager.h"
#include "core/calendarevents/EventTable.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Setting.h"

namespace {

namespace ce = calendarevents;

constexpr double kDue = 1767268800.0;  // 2026-01-01 12:00:00 UTC

// The callback fills this in, possibly on another thread, and every test keeps it alive until the
// queued work has run, since the callback holds it by reference. The atomics and the mutex make it
// neither copyable nor movable.
struct Answer {
  std::atomic<int> calls{0};
  std::atomic<bool> success{false};
  // A plain optional, written under the mutex; the tests read it without the lock, so only after
  // createAndWait has returned.
  std::optional<platform::Error> error;
  std::mutex mutex;
};

// The parsed VEVENT of an iCalendar file.
struct ParsedEvent {
  // Stays false when the file can't be opened, the text doesn't parse, the root isn't a VCALENDAR
  // or it holds no VEVENT.
  bool parsed = false;
  QString uid;
  QString summary;
  time_t start = 0;
  time_t end = 0;
  // Kept apart from end, because 0 is itself a valid time.
  bool hasEnd = false;
};

ParsedEvent parseEntryFile(const QString& path) {
  ParsedEvent out;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return out;
  const QByteArray text = file.readAll();
  icalcomponent* calendar = icalparser_parse_string(text.constData());
  if (!calendar) return out;
  // The event belongs to the calendar's tree, so everything taken from it has to be copied out
  // before icalcomponent_free below.
  icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
  if (event && icalcomponent_isa(calendar) == ICAL_VCALENDAR_COMPONENT) {
    out.parsed = true;
    out.uid = QString::fromUtf8(icalcomponent_get_uid(event));
    out.summary = QString::fromUtf8(icalcomponent_get_summary(event));
    const icaltimetype start = icalcomponent_get_dtstart(event);
    out.start = icaltime_as_timet_with_zone(start, icaltimezone_get_utc_timezone());
    // The conversion above reads a time without a zone as if it were UTC and would give the
    // expected number anyway; this check makes sure the file really says UTC.
    EXPECT_TRUE(icaltime_is_utc(start));
    // Looks for the DTEND property itself, because icalcomponent_get_dtend would also work out an
    // end from a DURATION.
    if (icalproperty* end = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
      out.hasEnd = true;
      out.end = icaltime_as_timet_with_zone(icalproperty_get_dtend(end), icaltimezone_get_utc_timezone());
    }
  }
  icalcomponent_free(calendar);
  return out;
}

// Each test runs with a PATH of its own making, which is state of the whole process: SetUp saves
// it before useOpener changes it, and TearDown puts it back.
class EventKitManagerTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be noticed
    // here.
    if (HasFatalFailure()) return;
    savedPath = qgetenv("PATH");
    openerDir = testsupport::freshDir(QStringLiteral("opener"));
    recordPath = openerDir + QStringLiteral("/opened.txt");
    writeOpener("");
    useOpener(true);
  }
  // The stand-in records the file it is handed, then does what `then` says (nothing: success).
  void writeOpener(const QByteArray& then) {
    // Truncating lets a test swap the script between cases, while the record of earlier calls
    // stays in its own file.
    QFile script(openerDir + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The path is recorded before `then` runs, so an opener that refuses or is killed still leaves
    // its line. Appending keeps the lines in the order of the calls. The record path sits in
    // single quotes and so must not contain one.
    script.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '") + recordPath.toUtf8() + "'\n" + then + "\n");
    // Closed before it is run: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void TearDown() override {
    EventKitManager::instance().waitForQueuedWork();
    qputenv("PATH", savedPath);
    EngineTest::TearDown();
  }
  // With the stand-in first on PATH, or with a PATH where no opener is found.
  void useOpener(bool present) {
    qputenv("PATH",
            present ? openerDir.toUtf8() + ':' + savedPath : testsupport::freshDir(QStringLiteral("empty")).toUtf8());
  }
  QStringList opened() const {
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Each record ends in a line break, so "a\nb\n" would split into three parts; skipping the
    // empty one gives the two calls.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // Polls because the script is a process of its own. It is satisfied by count or more lines, so a
  // test that rules out extra calls must compare opened().size() itself.
  bool waitOpened(int count) {
    return testsupport::spinUntil([&] { return opened().size() >= count; }, 10000);
  }
  // Takes key and title first, whereas the manager wants start and end first. Returns without
  // waiting; the answer must outlive the callback.
  void create(const QString& key, const QString& title, double start, double end, Answer& answer) {
    EventKitManager::instance().createCalendarEventWithStartDate(
        start, end, key, title, [&answer](bool success, const std::optional<platform::Error>& error) {
          std::lock_guard lock(answer.mutex);
          answer.success = success;
          answer.error = error;
          ++answer.calls;
        });
  }
  // A failed ASSERT in here returns only from this helper; the calling test goes on.
  void createAndWait(const QString& key, const QString& title, double start, double end, Answer& answer) {
    create(key, title, start, end, answer);
    EventKitManager::instance().waitForQueuedWork();
    ASSERT_TRUE(testsupport::drain());
  }
  // Reads the stored table from the database rather than asking the manager, so the tests see what
  // was really saved: each key with the uid of its entry.
  ce::EventTable table() {
    ce::EventTable out;
    const auto queue = DataBaseManager::instance().getDBQueue();
    EXPECT_TRUE(queue && queue->inDatabase([&](database::Connection& db) { out = ce::readEventTable(db); }));
    return out;
  }
  // Writes the setting row directly, so that values the manager would not produce can be stored.
  // It creates a row, so the caller first deletes one that is already there.
  void storeRawTable(const QString& value) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(
        [&](database::Connection& db) { ASSERT_TRUE(Setting(ce::kEventTableKey, value).createWithDB(db)); }));
  }
  // Only computes a path; tests also pass a made-up uid such as "x" to learn the folder.
  QString fileOf(const QString& uid) { return ce::entryFilePath(QStringLiteral("alice"), uid); }

  QByteArray savedPath;
  QString openerDir;
  QString recordPath;
};

TEST_F(EventKitManagerTest, EntryReachesTheOpenerAsAnOwnerOnlyFileThatLibicalReadsBack) {
  struct Case {
    const char* name;
    QString title;
    double start;
    double end;
    QString expectedTitle;  // null: the title as given
  };
  // The 40 repeated characters take 3 bytes each in UTF-8, 120 in all, which is past the 75 octets
  // where iCalendar folds a line. The title comes back whole only if folding and escaping are both
  // undone correctly.
  const QString longUnicode =
      QString::fromUtf8("會議，討論;說明\\結束 ") + QString(40, QChar(0x4E2D)) + QString::fromUtf8("😀 Ünïcödé");
  // The second case covers rounding and line breaks: 1767268800.75 must be read back as 1767268800
  // and the end as 1767272400, both cut down to whole seconds, while CR LF and a lone CR each
  // become one line feed.
  const std::vector<Case> cases = {
      {"plain", QStringLiteral("No Title"), kDue, kDue, QString()},
      {"commas and line breaks", QStringLiteral("Plan, review;\nship \"it\"\r\nnow\\then\rend"), kDue + 0.75,
       kDue + 3600.4, QStringLiteral("Plan, review;\nship \"it\"\nnow\\then\nend")},
      {"non-ASCII, folded", longUnicode, kDue, kDue + 60, QString()},
  };
  // Runs on across the cases, because the record is not emptied between them.
  int openedSoFar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer;
    createAndWait(QString::fromLatin1(c.name), c.title, c.start, c.end, answer);
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(answer.success) << (answer.error ? answer.error->description().toStdString() : "");
    ASSERT_TRUE(waitOpened(++openedSoFar));
    const QString path = opened().last();
    const QString uid = table().value(QString::fromLatin1(c.name));
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_EQ(path, fileOf(uid));
    EXPECT_EQ(QFileInfo(path).fileName(), uid + QStringLiteral(".ics"));
    // Owner bits and group and other bits; Qt's "user" bits repeat the owner's for the caller.
    EXPECT_EQ(QFileInfo(path).permissions() & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Owner bits are left open here; the folder only has to deny group and others.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & 0x00FF, QFileDevice::Permissions());
    const ParsedEvent event = parseEntryFile(path);
    ASSERT_TRUE(event.parsed);
    EXPECT_EQ(event.uid, uid);
    EXPECT_EQ(event.summary, c.expectedTitle.isNull() ? c.title : c.expectedTitle);
    EXPECT_EQ(event.start, static_cast<time_t>(c.start));
    // Compares whole seconds, as the file stores them. In the plain case start and end are equal,
    // so no DTEND may be written.
    if (static_cast<time_t>(c.end) > static_cast<time_t>(c.start)) {
      EXPECT_TRUE(event.hasEnd);
      EXPECT_EQ(event.end, static_cast<time_t>(c.end));
    } else {
      EXPECT_FALSE(event.hasEnd);
    }
  }
}

TEST_F(EventKitManagerTest, SavingUnderTheSameKeyReplacesTheEntryAndKeepsTheOlderFile) {
  Answer first;
  Answer second;
  createAndWait(QStringLiteral("4711"), QStringLiteral("Card"), kDue, kDue, first);
  const QString firstUid = table().value(QStringLiteral("4711"));
  // Same key, title and times as before, so the uids can differ only if every save makes a new
  // one.
  createAndWait(QStringLiteral("4711"), QStringLiteral("Card"), kDue, kDue, second);
  ASSERT_TRUE(first.success && second.success);
  const ce::EventTable after = table();
  EXPECT_EQ(after.size(), 1);
  EXPECT_NE(after.value(QStringLiteral("4711")), firstUid);
  EXPECT_TRUE(QFile::exists(fileOf(firstUid)));
  EXPECT_TRUE(QFile::exists(fileOf(after.value(QStringLiteral("4711")))));
}

TEST_F(EventKitManagerTest, AStoredValueThatIsNoTableOfTextsCountsAsEmpty) {
  // The third value holds one good entry, "old", beside a number: a single value that isn't text
  // discards the whole table. That is why exactly one entry is expected after the save.
  for (const QString& bad : {QStringLiteral("not json"), QStringLiteral("[\"a\",\"b\"]"),
                             QStringLiteral("{\"old\":\"x\",\"number\":3}"), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    const auto queue = DataBaseManager::instance().getDBQueue();
    // Removes the row left by the previous round; in the first round there may be none, hence the
    // null check.
    ASSERT_TRUE(queue->inDatabase([](database::Connection& db) {
      if (SettingPtr row = Setting::loadBySettingKey(ce::kEventTableKey, db)) row->deleteWithDB(db);
    }));
    storeRawTable(bad);
    EXPECT_TRUE(table().isEmpty());
    Answer answer;
    createAndWait(QStringLiteral("card"), QStringLiteral("T"), kDue, kDue, answer);
    ASSERT_TRUE(answer.success);
    const ce::EventTable after = table();
    EXPECT_EQ(after.size(), 1);
    EXPECT_TRUE(after.contains(QStringLiteral("card")));
  }
}

TEST_F(EventKitManagerTest, SavesFromManyThreadsAtOnceAllStay) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 4;
  std::vector<std::unique_ptr<Answer>> answers;
  // Held by pointer because an Answer can't be moved when the vector grows, and the callbacks need
  // its address to stay the same.
  for (int i = 0; i < kThreads * kPerThread; ++i) answers.push_back(std::make_unique<Answer>());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Gives each save its own number: thread 7 with i = 3 gets 31, the last of 32. If two
        // saves read the table at once and each wrote back its own copy, keys would be lost.
        const int n = t * kPerThread + i;
        create(QString::number(n), QStringLiteral("Card %1").arg(n), kDue + n, kDue + n, *answers[n]);
      }
    });
  }
  // Joined first, so that every save has been handed over before the wait for queued work begins.
  for (auto& thread : threads) thread.join();
  EventKitManager::instance().waitForQueuedWork();
  ASSERT_TRUE(testsupport::drain());
  const ce::EventTable after = table();
  EXPECT_EQ(after.size(), kThreads * kPerThread);
  QSet<QString> uids;
  for (int n = 0; n < kThreads * kPerThread; ++n) {
    EXPECT_EQ(answers[n]->calls, 1) << n;
    EXPECT_TRUE(answers[n]->success) << n;
    uids.insert(after.value(QString::number(n)));
  }
  EXPECT_EQ(uids.size(), kThreads * kPerThread);
  // value() gives a null string for a missing key, so this catches a lost entry.
  EXPECT_FALSE(uids.contains(QString()));
}

TEST_F(EventKitManagerTest, WithoutAnOpenerTheSaveFailsOnceAndNothingIsRemembered) {
  useOpener(false);
  const QString folder = QFileInfo(fileOf(QStringLiteral("x"))).absolutePath();
  // Compared with the count afterwards rather than with zero, so files already there don't matter.
  const qsizetype filesBefore = QDir(folder).entryList(QDir::Files).size();
  Answer answer;
  createAndWait(QStringLiteral("card"), QStringLiteral("T"), kDue, kDue, answer);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_FALSE(answer.success);
  ASSERT_TRUE(answer.error.has_value());
  EXPECT_EQ(answer.error->domain, ce::kErrorDomain);
  EXPECT_EQ(answer.error->code, ce::kNoOpener);
  EXPECT_TRUE(table().isEmpty());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), filesBefore);
}

// Success only when the opener handed the file on: its failure (no program for calendar files,
// the action failed, killed) is an error with nothing remembered; an opener that keeps running
// (the desktop runs the calendar program in its place) has handed it on.
TEST_F(EventKitManagerTest, TheOpenersAnswerDecidesSuccess) {
  // In the killed case $$ is the shell's own process id, so the opener ends by a signal and has no
  // exit code. In the last case exec puts sleep in the shell's place, so the opener itself stays
  // alive for 8 seconds.
  struct Case {
    const char* name;
    QByteArray then;
    bool success;
  } const cases[] = {
      {"opened", "exit 0", true},
      {"no program for the type", "exit 3", false},
      {"action failed", "exit 4", false},
      {"killed", "kill -9 $$", false},
      {"runs the program itself", "exec sleep 8", true},
  };
  const QString folder = QFileInfo(fileOf(QStringLiteral("x"))).absolutePath();
  int openedSoFar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeOpener(c.then);
    const QString key = QString::fromLatin1(c.name);
    Answer answer;
    createAndWait(key, QStringLiteral("T"), kDue, kDue, answer);
    EXPECT_EQ(answer.calls, 1);
    ASSERT_TRUE(waitOpened(++openedSoFar));
    EXPECT_EQ(answer.success, c.success);
    const QString handed = opened().last();
    if (c.success) {
      EXPECT_FALSE(answer.error.has_value());
      EXPECT_EQ(handed, fileOf(table().value(key)));
      EXPECT_TRUE(QFile::exists(handed));
    } else {
      ASSERT_TRUE(answer.error.has_value());
      EXPECT_EQ(answer.error->domain, ce::kErrorDomain);
      EXPECT_EQ(answer.error->code, ce::kOpenerRefused);
      EXPECT_FALSE(table().contains(key));
      // The opener was handed a path, so the file had been written by then; a refusal has to
      // remove it again.
      EXPECT_FALSE(QFile::exists(handed)) << "a refused entry's file stayed in " << folder.toStdString();
    }
  }
}

TEST_F(EventKitManagerTest, AFileThatCannotBeWrittenFailsWithAnError) {
  // A plain file where the calendar folder belongs.
  const QString folder = QFileInfo(fileOf(QStringLiteral("x"))).absolutePath();
  // The folder may already exist with files in it, and a plain file can take its name only once it
  // is gone. Its parent must exist for that too.
  QDir(folder).removeRecursively();
  QDir().mkpath(QFileInfo(folder).absolutePath());
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Answer answer;
  createAndWait(QStringLiteral("card"), QStringLiteral("T"), kDue, kDue, answer);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_FALSE(answer.success);
  ASSERT_TRUE(answer.error.has_value());
  EXPECT_EQ(answer.error->code, ce::kWriteFailed);
  EXPECT_TRUE(table().isEmpty());
  // The write fails before the opener's turn, so it must not have been called.
  EXPECT_TRUE(opened().isEmpty());
  QFile::remove(folder);
}

TEST_F(EventKitManagerTest, OpeningARememberedEntryHandsItsFileAgain) {
  Answer answer;
  createAndWait(QStringLiteral("card"), QStringLiteral("T"), kDue, kDue, answer);
  ASSERT_TRUE(waitOpened(1));
  EventKitManager::instance().openCalendarForEventWithEventKey(QStringLiteral("card"));
  ASSERT_TRUE(waitOpened(2));
  EXPECT_EQ(opened().at(1), opened().at(0));

  // A key never saved, and an entry whose file is gone, open nothing.
  QFile::remove(opened().at(0));
  EventKitManager::instance().openCalendarForEventWithEventKey(QStringLiteral("never"));
  EventKitManager::instance().openCalendarForEventWithEventKey(QStringLiteral("card"));
  // That nothing was opened can't be polled for; the queue has to run empty before the count means
  // anything.
  EventKitManager::instance().waitForQueuedWork();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(opened().size(), 2);
}

// Standard output and error of this process (and so of the children it starts) go to a file
// while an instance lives.
class TerminalCapture {
 public:
  explicit TerminalCapture(const QString& path) : path_(path) {
    // Text buffered so far belongs to the terminal, so it is flushed before the descriptors
    // change.
    std::fflush(stdout);
    std::fflush(stderr);
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Redirects the descriptors themselves, because children inherit those and not this process's
    // stdio buffers. Both copies share one file offset, so output and errors don't overwrite each
    // other. The destructor relies on this order: saved_[0] is standard output, saved_[1] standard
    // error.
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      saved_.push_back(::dup(fd));
      ::dup2(file, fd);
    }
    ::close(file);
  }
  ~TerminalCapture() {
    // Flushed while still redirected, so that text printed during the capture doesn't turn up on
    // the terminal afterwards.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_[0], STDOUT_FILENO);
    ::dup2(saved_[1], STDERR_FILENO);
    for (int fd : saved_) ::close(fd);
  }
  QByteArray written() const {
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QString path_;
  std::vector<int> saved_;
};

// What the opener and the programs it runs print reaches the log, not the terminal, whether it
// opened the file, refused, or runs the program in its place; the answer still decides.
TEST_F(EventKitManagerTest, TheOpenersOutputGoesToTheLogNotTheTerminal) {
  struct Case {
    const char* name;
    QByteArray then;
    bool success;
  } const cases[] = {
      {"opened", "exit 0", true},
      {"refused", "exit 3", false},
      {"runs the program itself", "exec sleep 6", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Carries the case's name, so a line from an earlier case can't satisfy the wait.
    const QString said = QStringLiteral("trying a browser for %1").arg(QString::fromLatin1(c.name));
    const QString complained = QStringLiteral("browser: no display for %1").arg(QString::fromLatin1(c.name));
    writeOpener("echo '" + said.toUtf8() + "'\necho '" + complained.toUtf8() + "' >&2\n" + c.then);
    // Starts before the save, so that no line of the opener is missed.
    testlog::LogCapture log;
    Answer answer;
    QByteArray terminal;
    {
      TerminalCapture capture(testsupport::freshDir(QStringLiteral("terminal")) + QStringLiteral("/out.txt"));
      createAndWait(QString::fromLatin1(c.name), QStringLiteral("T"), kDue, kDue, answer);
      EXPECT_TRUE(log.waitFor(QStringLiteral("desktop opener: ") + said));
      EXPECT_TRUE(log.waitFor(QStringLiteral("desktop opener: ") + complained));
      // Read only after waiting for both lines in the log, when the script has had time to print
      // them.
      terminal = capture.written();
    }
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.success, c.success);
    EXPECT_FALSE(terminal.contains(said.toUtf8())) << terminal.toStdString();
    EXPECT_FALSE(terminal.contains(complained.toUtf8())) << terminal.toStdString();
  }
}

}  // namespace
