#include "app/IdleMemoryReturn.h"

#include <malloc.h>

#include <QFile>
#include <cstdio>

#include "core/database/DataBaseManager.h"
#include "core/database/SqliteMemory.h"
#include "core/foundation/ForegroundActivity.h"
#include "core/foundation/LargeRelease.h"

namespace app {

namespace {

// One line of the allocator's totals over all its arenas, in KiB, then malloc_info's per-arena
// XML (which arena holds what is the question when memory stays).
void appendReport(const QString& path, qint64 atMs, const char* when) {
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "a");
  if (file == nullptr) return;
  const struct mallinfo2 info = mallinfo2();
  std::fprintf(file, "# %lld ms %s: arena %zu in-use %zu free %zu mmapped %zu releasable %zu (KiB)\n",
               static_cast<long long>(atMs), when, info.arena / 1024, info.uordblks / 1024, info.fordblks / 1024,
               info.hblkhd / 1024, info.keepcost / 1024);
  malloc_info(0, file);
  std::fclose(file);
}

void appendReport(const QString& path, qint64 atMs, const database::Connection::MemoryRelease& release) {
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "a");
  if (file == nullptr) return;
  std::fprintf(file,
               "# %lld ms connections %d: cache %lld -> %lld, schema %lld, statements %lld -> %lld, "
               "SQLite's mapped blocks %zu (KiB)\n",
               static_cast<long long>(atMs), release.connections, release.before.cache / 1024,
               release.after.cache / 1024, release.after.schema / 1024, release.before.statements / 1024,
               release.after.statements / 1024, database::sqlitememory::mappedBytes() / 1024);
  std::fclose(file);
}

}  // namespace

void IdleMemoryReturn::limitAllocator() {
  // Few arenas for the GUI thread and the pools' workers; blocks of 1 MiB and more (pictures,
  // whole result lists) mapped on their own and unmapped when freed; at most 8 MiB kept on top.
  mallopt(M_ARENA_MAX, 4);
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
  // SQLite's page caches apart from the records the same reads build, so that the caches given
  // back at a pause leave whole mappings free rather than holes between records.
  database::sqlitememory::placeBlocksApart();
}

bool IdleMemoryReturn::due(qint64 nowMs, qint64 lastInputMs, qint64 lastTrimMs, qint64 lastPauseTrimMs,
                           qint64 startedMs) {
  const qint64 since = lastTrimMs > 0 ? lastTrimMs : startedMs;
  if (lastInputMs > 0 && nowMs - lastInputMs < kQuietMs) return nowMs - since >= kBusyLongestMs;
  // Input since the last pause's trim, now paused: what it made the program allocate is done
  // with. A trim in the seconds between the last input and the pause kept the caches.
  if (lastInputMs > (lastPauseTrimMs > 0 ? lastPauseTrimMs : startedMs)) return true;
  return nowMs - since >= kLongestMs;
}

bool IdleMemoryReturn::releasesCaches(qint64 nowMs, qint64 lastInputMs) {
  return lastInputMs <= 0 || nowMs - lastInputMs >= kQuietMs;
}

void IdleMemoryReturn::returnMemory(bool releaseCaches, const QString& reportPath, qint64 atMs) {
  // The caches' pages first: freed, they are what the trim gives back.
  if (releaseCaches) {
    const database::Connection::MemoryRelease release = DataBaseManager::instance().releaseMemory();
    if (!reportPath.isEmpty()) appendReport(reportPath, atMs, release);
  }
  if (!reportPath.isEmpty()) appendReport(reportPath, atMs, "before trim");
  malloc_trim(0);
  if (!reportPath.isEmpty()) appendReport(reportPath, atMs, "after trim");
}

IdleMemoryReturn::IdleMemoryReturn(QObject* parent)
    : QObject(parent),
      queue_(platform::DispatchQueue::create(QStringLiteral("DNMR.MemoryReturn"))),
      startedMs_(foreground::nowMs()),
      reportPath_(qEnvironmentVariable("DNMR_MEMORY_REPORT")) {
  timer_.setInterval(kCheckMs);
  connect(&timer_, &QTimer::timeout, this, &IdleMemoryReturn::check);
  timer_.start();
}

void IdleMemoryReturn::check() {
  const qint64 now = foreground::nowMs();
  // A large release is given back at once: left to the minute, the next one would add to it.
  const qint64 lastInput = foreground::lastActivityMs();
  if (!largerelease::take() && !due(now, lastInput, lastTrimMs_, lastPauseTrimMs_, startedMs_)) return;
  lastTrimMs_ = now;
  const bool caches = releasesCaches(now, lastInput);
  if (caches) lastPauseTrimMs_ = now;
  queue_->async([caches, path = reportPath_, at = now - startedMs_] { returnMemory(caches, path, at); });
}

}  // namespace app
