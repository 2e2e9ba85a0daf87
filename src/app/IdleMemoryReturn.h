#pragma once
// Gives the memory the allocator holds free back to the system once the user pauses. A search
// over many messages, opening chats or scrolling far leaves most of what the workers allocated
// free but kept by the allocator's arenas; trimming them takes some milliseconds, so it waits until
// nobody is working in a window, and runs on a queue of its own, never on the GUI thread. Work
// that let go of much memory at once (largerelease::note) has it given back at the next look,
// whatever the user does. Once the user pauses, the database connections first give back the
// pages their caches keep (each on its own queue, DataBaseManager::releaseMemory).
#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/DispatchQueue.h"

namespace app {

class IdleMemoryReturn : public QObject {
 public:
  // How long the user must have been quiet, how often it looks, how long it goes at most without
  // a trim (work that came without input: received messages, the search index), and how long
  // while the user keeps working: a pause may never come, and the arenas fill meanwhile.
  static constexpr qint64 kQuietMs = 3 * 1000;
  static constexpr int kCheckMs = 5 * 1000;
  static constexpr qint64 kLongestMs = 10 * 60 * 1000;
  static constexpr qint64 kBusyLongestMs = 60 * 1000;

  // Whether to trim now, from the steady clock's milliseconds: now, the last input (0: none), the
  // last trim and the last one after a pause (0: none yet; counted from start-up then). A trim
  // while the user worked (the minute's, a large release's) is not the pause's: input before it
  // still has its pause trimmed, with the caches.
  static bool due(qint64 nowMs, qint64 lastInputMs, qint64 lastTrimMs, qint64 lastPauseTrimMs, qint64 startedMs);
  // Whether a trim now also has the connections give back their page caches: not while the user
  // works, when those pages are what the chat list's reloads and the open chat's pages read again.
  static bool releasesCaches(qint64 nowMs, qint64 lastInputMs);

  // The work of one look, off the GUI thread: the connections' caches given back when asked,
  // then the allocator's free memory; the figures appended to the report file when one is named.
  static void returnMemory(bool releaseCaches, const QString& reportPath, qint64 atMs);

  // Sets the allocator's limits and gives SQLite its blocks' allocator; call first in main,
  // before any thread allocates. Each worker thread would otherwise get an arena of its own that
  // keeps what it freed, and one freed large block raises the size below which freed memory is
  // kept, up to 32 MiB per arena.
  static void limitAllocator();

  // DNMR_MEMORY_REPORT names a file to which each trim appends the allocator's figures before and
  // after it (for measuring; empty: none).
  explicit IdleMemoryReturn(QObject* parent = nullptr);

 private:
  void check();

  QTimer timer_;
  platform::DispatchQueue::Ptr queue_;
  qint64 startedMs_ = 0;
  qint64 lastTrimMs_ = 0;
  qint64 lastPauseTrimMs_ = 0;
  QString reportPath_;
};

}  // namespace app
