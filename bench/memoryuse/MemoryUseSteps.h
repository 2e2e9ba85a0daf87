#pragma once
// The steps of a user's scripted use of the real program, on the smoke tests' desktop and clients:
// alice's and bob's programs started by scripts/run.sh against the emulator it starts, signed in,
// each with the other's chat open. alice and bob text each other; calls are placed, answered, held
// a while and ended; alice drops a file on her chat and saves one bob sent her; she opens her post
// feed and the demo group's kanban board. Each step waits for its outcome (the service's id on a
// sent message, the saved file, the call window gone) and fails the run when it does not come.
// Resident memory of alice's program is sampled before and after each call and transfer, then
// again once it has been left alone a while, and every sample interval by a timer.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

#include "../memory/ResidentMemory.h"
#include "SmokeBubbles.h"
#include "SmokeCallFixture.h"
#include "SmokeFileDrag.h"
#include "SmokeSend.h"

namespace memoryuse {

// The tab bar's entries from the main window's bottom left corner (the post feed's), the chat
// header's kanban button from its top right corner, and the close button of a drawn title band.
constexpr int kTabbarMiddle = 36;
constexpr int kMomentFromBottom = 222;
const QPoint kKanbanButton(-108, 54);
const QPoint kCloseButton(16, 14);
const QString kGroup = QStringLiteral("Weekend trip");
// Longer than the program's idle trim waits for a quiet user and then looks (IdleMemoryReturn's
// three seconds and five): what a call or a transfer leaves free is given back by then.
constexpr int kSettleMs = 15000;
// A file's transfer on a loaded machine: packing, encrypting and uploading or downloading.
constexpr int kTransferMs = 15 * 60 * 1000;
constexpr int kFile = 8;  // a file message's kind

struct Sample {
  double atSeconds = 0;
  QString what;
  residentmemory::Memory memory;
};

class MemoryUse : public smoke::FileDragOn<smoke::SmokeCallTest> {
 protected:
  // The photograph and the drag source come from the smoke tests' program.
  QString childProgram() const override { return QStringLiteral(DNMR_SMOKE_CHILD_BINARY); }

  // A sample of alice's program, kept and printed as it is taken.
  void sample(const QString& what) {
    // Their log lines go to pipes only this program reads: read them, or a full pipe stops them.
    alice.output();
    bob.output();
    Sample s{clock.elapsed() / 1000.0, what, residentmemory::memoryOf(alice.app)};
    std::printf("  %7.0f s  %-44s %8.1f MiB (anonymous %.1f, files %.1f)\n", s.atSeconds, qPrintable(what),
                s.memory.rss, s.memory.anonymous, s.memory.file);
    std::fflush(stdout);
    samples.append(std::move(s));
  }
  // Samples every `seconds` while the event loop runs (the steps wait in it).
  void sampleEvery(int seconds) {
    if (seconds <= 0) return;
    ticker.setInterval(seconds * 1000);
    QObject::connect(&ticker, &QTimer::timeout, &ticker,
                     [this, seconds] { sample(QStringLiteral("every %1 s").arg(seconds)); });
    ticker.start();
  }
  // The sample after a call or a transfer ended, and the one once the program was left alone.
  void sampleEnded(const QString& what) {
    sample(what + QStringLiteral(" ended"));
    testsupport::spinFor(kSettleMs);
    sample(what + QStringLiteral(", %1 s later").arg(kSettleMs / 1000));
  }

  // A query on alice's database while her program runs; false when it could not be opened.
  bool onAlicesDatabase(const std::function<void(database::Connection&)>& read) {
    return smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), read);
  }
  // How many of alice's messages in bob's chat hold `part` from `owner`, and of those how many
  // the service has taken (they have its id).
  QPair<int, int> messagesWith(const QString& owner, const QString& part, int kind = -1) {
    QPair<int, int> counts{0, 0};
    onAlicesDatabase([&](database::Connection& db) {
      const ChatRoomPtr room = ChatRoom::readByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson, db);
      if (!room || !room->chatRoomId()) return;
      auto rs = db.executeQuery(QStringLiteral("SELECT global_id FROM Message WHERE chat_room_id = ? AND owner = ? "
                                               "AND msg LIKE ? AND (? < 0 OR msg_type = ?)"),
                                {*room->chatRoomId(), owner, QLatin1Char('%') + part + QLatin1Char('%'), kind, kind});
      while (rs.next()) {
        ++counts.first;
        if (!rs.columnIsNull(QStringLiteral("global_id"))) ++counts.second;
      }
      rs.close();
    });
    return counts;
  }

  // Two texts each way: alice's are taken by the service, bob's are in her chat. Numbered across
  // the run, each ending in a full stop, so that no text's words are within another's.
  bool texts() {
    for (int i = 0; i < 2; ++i) {
      ++textsSent;
      const QString mine = QStringLiteral("from alice, number %1.").arg(textsSent);
      const QString his = QStringLiteral("from bob, number %1.").arg(textsSent);
      typeAndSend(aliceMain, mine);
      typeAndSend(bobMain, his);
      if (HasFatalFailure()) return false;
      const bool sent = testsupport::spinUntil(
          [&] {
            return messagesWith(QStringLiteral("alice"), mine).second == 1 &&
                   messagesWith(QStringLiteral("bob"), his).first == 1;
          },
          60000);
      if (!sent) {
        ADD_FAILURE() << "texts did not go both ways: \"" << qPrintable(mine) << "\" taken "
                      << messagesWith(QStringLiteral("alice"), mine).second << " times, \"" << qPrintable(his)
                      << "\" in alice's chat " << messagesWith(QStringLiteral("bob"), his).first << " times";
        return false;
      }
    }
    return true;
  }

  // A call placed by `caller` from the header of the chat open in `callerMain`, answered by
  // `callee`, held for `seconds` and ended by the caller.
  bool call(smoke::Client& caller, const QString& callerMain, smoke::Client& callee, const QString& what, int seconds) {
    sample(what + QStringLiteral(", before"));
    callFromHeader(caller, callerMain);
    if (HasFatalFailure()) return false;
    const QString callerWindow = callWindow(caller);
    const QString calleeWindow = callWindow(callee);
    if (callerWindow.isEmpty() || calleeWindow.isEmpty()) {
      ADD_FAILURE() << qPrintable(what) << ": no call window; caller's windows " << qPrintable(windowTitles(caller))
                    << ", callee's " << qPrintable(windowTitles(callee));
      return false;
    }
    // The answer bar's first button, once the ringing window is painted.
    settledShot();
    if (!press(calleeWindow, smoke::kFirst)) return false;
    testsupport::spinFor(seconds * 1000);
    sample(what + QStringLiteral(", in the call"));
    if (!press(callerWindow, smoke::kHangUp)) return false;
    if (!callWindowGone(caller) || !callWindowGone(callee)) {
      ADD_FAILURE() << qPrintable(what) << ": a call window stayed after hanging up";
      return false;
    }
    sampleEnded(what);
    return true;
  }

  // A file of random bytes (packing does not shrink it) under the run's folder; its path.
  QString randomFile(const QString& name, qint64 bytes) {
    QDir().mkpath(root + QStringLiteral("/files"));
    QFile file(root + QStringLiteral("/files/") + name);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QRandomGenerator generator(static_cast<quint32>(qHash(name) ^ static_cast<size_t>(bytes)));
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < bytes; written += chunk.size()) {
      generator.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / qsizetype(sizeof(quint32)));
      if (file.write(chunk.constData(), std::min<qint64>(chunk.size(), bytes - written)) < 0) return {};
    }
    return file.fileName();
  }

  // alice drops a file on her chat with bob; done once the service has taken it.
  bool sendFile(int round, qint64 bytes) {
    const QString name = QStringLiteral("sent-%1.bin").arg(round);
    const QString path = randomFile(name, bytes);
    if (path.isEmpty()) return false;
    sample(QStringLiteral("file sent, before"));
    const bool dropped =
        desktop.focus(aliceMain) && startDragSource({path}) &&
        startCarrying(smoke::messageArea(desktop, aliceMain).center()) && hand.waitForFinished(30000) &&
        testsupport::spinUntil([&] { return messagesWith(QStringLiteral("alice"), name, kFile).first == 1; }, 60000);
    if (!dropped) {
      ADD_FAILURE() << "the file dropped on alice's chat made no message\n"
                    << qPrintable(QString::fromUtf8(dragSource.readAll()));
      return false;
    }
    sample(QStringLiteral("file sent, uploading"));
    const bool sent = testsupport::spinUntil(
        [&] { return messagesWith(QStringLiteral("alice"), name, kFile).second == 1; }, kTransferMs);
    // The drag source stays until it is ended, as a file manager would.
    dragSource.kill();
    dragSource.waitForFinished(5000);
    QFile::remove(path);
    if (!sent) {
      ADD_FAILURE() << "alice's file was not sent\n" << qPrintable(alice.output().right(4000));
      return false;
    }
    sampleEnded(QStringLiteral("file sent"));
    return true;
  }

  // bob sends alice a file from his other computer; she clicks it in her chat and saves it where
  // the dialog proposes (her download folder); done once the whole file is there.
  bool receiveFile(int round, qint64 bytes) {
    const QString name = QStringLiteral("received-%1.bin").arg(round);
    const QString path = randomFile(name, bytes);
    if (path.isEmpty()) return false;
    QString output;
    const int sent = smoke::demoSend(environment(),
                                     {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"),
                                      QStringLiteral("alice"), QStringLiteral("--file"), path},
                                     &output);
    QFile::remove(path);
    if (sent != 0) {
      ADD_FAILURE() << "bob's file was not sent: " << qPrintable(output);
      return false;
    }
    // At least once: the other computer's send may have been taken twice.
    if (!testsupport::spinUntil([&] { return messagesWith(QStringLiteral("bob"), name, kFile).first >= 1; }, 120000)) {
      ADD_FAILURE() << "bob's file did not reach alice's chat: " << qPrintable(output.right(2000));
      return false;
    }
    sample(QStringLiteral("file received, before"));
    // A desktop account has its download folder; without one the dialog proposes the home folder.
    QDir().mkpath(downloads());
    const QString dialog = clickNewestFromOthers();
    if (dialog.isEmpty()) {
      const QString shot = QStringLiteral("bench-memory-use-no-save-dialog.png");
      screenshot(shot);
      ADD_FAILURE() << "a click on bob's file asked nowhere to save it (" << qPrintable(windowTitles(alice))
                    << "; the screen in " << qPrintable(shot) << ")";
      return false;
    }
    settledShot();
    if (!desktop.focus(dialog) || !desktop.key(QStringLiteral("Return"))) return false;
    const QString saved = downloads() + QLatin1Char('/') + name;
    if (!testsupport::spinUntil([&] { return QFileInfo(saved).size() == bytes; }, kTransferMs)) {
      ADD_FAILURE() << "bob's file was not saved in " << qPrintable(downloads()) << "\n"
                    << qPrintable(alice.output().right(4000));
      return false;
    }
    sampleEnded(QStringLiteral("file received"));
    QFile::remove(saved);
    return true;
  }
  // Clicks alice's newest row from others (the file, at the foot of her open chat, scrolled
  // there first) until a window of hers shows, as a person clicks again when the row was still
  // being placed under the pointer; that window, or empty.
  QString clickNewestFromOthers() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!desktop.focus(aliceMain) || !desktop.pointTo(smoke::messageArea(desktop, aliceMain).center()) ||
          !desktop.xdotool(
              {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"), QStringLiteral("5")}))
        return {};
      QList<smoke::OtherBubble> bubbles;
      testsupport::spinUntil(
          [&] {
            bubbles = smoke::otherBubbles(settledShot(), desktop.geometry(aliceMain));
            return !bubbles.isEmpty();
          },
          30000);
      if (bubbles.isEmpty()) return {};
      const QSet<QString> before = desktop.visibleWindows(alice.app);
      if (!desktop.click(bubbles.last().centre())) return {};
      if (const QString shown = newWindow(alice, before, 15000); !shown.isEmpty()) return shown;
    }
    return {};
  }
  QString downloads() const { return root + QStringLiteral("/home/Downloads"); }

  // A window of alice's that a click opens, looked at until it is painted, then closed from its
  // title band.
  bool openAndClose(const QPoint& at, const QString& title, const char* what) {
    const QString window = windowAfterClick(alice, at, title);
    if (window.isEmpty()) {
      ADD_FAILURE() << "no " << what << " window (" << qPrintable(windowTitles(alice)) << ")";
      return false;
    }
    settledShot();
    testsupport::spinFor(2000);
    settledShot();
    if (!desktop.click(desktop.geometry(window).topLeft() + kCloseButton) ||
        !testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(window); }, 15000)) {
      ADD_FAILURE() << "the " << what << " window stayed";
      return false;
    }
    return true;
  }

  // The tab bar's post feed.
  bool openFeed() {
    if (!desktop.focus(aliceMain)) return false;
    const QRect frame = desktop.geometry(aliceMain);
    return openAndClose(QPoint(frame.left() + kTabbarMiddle, frame.bottom() + 1 - kMomentFromBottom),
                        QStringLiteral("Moment"), "post feed");
  }

  // The demo group's board from its chat's header (the group's row stands under bob's chat, which
  // has the newest messages); then bob's chat again.
  bool openBoard() {
    if (!desktop.focus(aliceMain)) return false;
    settledShot();
    const QRect frame = desktop.geometry(aliceMain);
    if (!desktop.click(frame.topLeft() + smoke::kFirstRow + QPoint(0, smoke::kRowHeight))) return false;
    settledShot();
    if (!openAndClose(QPoint(frame.right() + 1, frame.top()) + kKanbanButton, QStringLiteral("Kanban: "), "kanban"))
      return false;
    if (!desktop.focus(aliceMain) || !desktop.click(frame.topLeft() + smoke::kFirstRow)) return false;
    settledShot();
    return true;
  }

  // The group's board, with its first list, made from alice's other computer.
  bool makeBoard(const QString& password) {
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DNMR_EMULATOR_DEMO_PASSWORD"), password);
    QString output;
    const int made = smoke::demoSend(env,
                                     {QStringLiteral("--as"), QStringLiteral("alice"), QStringLiteral("--to-group"),
                                      kGroup, QStringLiteral("--kanban-list"), QStringLiteral("To do")},
                                     &output);
    if (made != 0) ADD_FAILURE() << "the group's board was not made: " << qPrintable(output);
    return made == 0;
  }

  // The run's folder goes with the process: a failed step copies what tells why (every log under
  // it, the programs', the demo peers' and the emulator's, and the service's kept state) to a
  // folder of its own that stays; its path.
  QString keepEvidence() const {
    const QString kept = QDir::tempPath() + QStringLiteral("/bench-memory-use-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QDirIterator files(root, {QStringLiteral("*.log"), QStringLiteral("state.json")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      const QString copy = kept + QLatin1Char('/') + QDir(root).relativeFilePath(path);
      QDir().mkpath(QFileInfo(copy).path());
      QFile::copy(path, copy);
    }
    return kept;
  }

  QElapsedTimer clock;  // from the first sample
  QTimer ticker;
  QList<Sample> samples;
  QString aliceMain, bobMain;
  int textsSent = 0;
};

}  // namespace memoryuse
