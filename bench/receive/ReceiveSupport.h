#pragma once
// What both cases of the receive benchmark share: the bare side's prepared statement, what it
// announces, random key text and the printed result line.
#include <sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageSearchIndexer.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "platform/DispatchQueue.h"

namespace receivebench {

// A row the bare side announced: appended to a list in memory, as the hub files a row.
struct Announced {
  qint64 globalId;
  std::string text;
};

using Value = std::variant<std::monostate, qint64, double, std::string>;

// One prepared statement of the bare side: bound by position, every row stepped and every
// column read, as the records read them.
class Bare {
 public:
  Bare(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Bare() { sqlite3_finalize(stmt_); }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  // The index of a result column by name; -1 when there is none.
  int column(const char* name) const {
    for (int c = 0, n = stmt_ ? sqlite3_column_count(stmt_) : 0; c < n; ++c)
      if (std::strcmp(sqlite3_column_name(stmt_, c), name) == 0) return c;
    return -1;
  }
  // Rows found (-1 on an error); the first row's first column in `first` when asked.
  int run(const std::vector<Value>& values, qint64* first = nullptr) {
    return run(values, [first](sqlite3_stmt* row) {
      if (first) *first = sqlite3_column_int64(row, 0);
    });
  }
  // Rows found (-1 on an error); `onFirst` reads what it needs of the first row.
  template <typename OnFirst>
  int run(const std::vector<Value>& values, OnFirst&& onFirst) {
    for (size_t i = 0; i < values.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      if (const auto* v = std::get_if<qint64>(&values[i]))
        sqlite3_bind_int64(stmt_, n, *v);
      else if (const auto* d = std::get_if<double>(&values[i]))
        sqlite3_bind_double(stmt_, n, *d);
      else if (const auto* t = std::get_if<std::string>(&values[i]))
        sqlite3_bind_text(stmt_, n, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(stmt_, n);
    }
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
      if (rows == 0) onFirst(stmt_);
      for (int c = 0, n = sqlite3_column_count(stmt_); c < n; ++c) {
        if (sqlite3_column_type(stmt_, c) == SQLITE_TEXT)
          sqlite3_column_text(stmt_, c);
        else
          sqlite3_column_int64(stmt_, c);
      }
      ++rows;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_DONE ? rows : -1;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Decrypts a page ahead on the shared concurrent queue, as the engine's fetch decrypts a topic's
// next page while the page before it is written; the caller waits for it once its own unit of
// work is done.
inline std::future<void> prepareBeside(const std::shared_ptr<DNMRIMMessageReceiveServicer>& servicer,
                                       const engine::FetchedPage& page, const QString& topic) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> future = done->get_future();
  platform::DispatchQueue::global()->async([servicer, page, topic, done] {
    servicer->preparePage(page, topic);
    done->set_value();
  });
  return future;
}

// The calling thread's CPU time: what a side's work cost, much less moved by the machine's load
// than its wall time.
inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Hex digits of `bytes` bytes from the run's seeded generator, so every run seals the same.
inline QString randomHex(int bytes) {
  QByteArray raw(bytes, '\0');
  for (char& c : raw) c = static_cast<char>(std::rand() & 0xff);
  return QString::fromLatin1(raw.toHex());
}

// One case's result: seconds and messages per second of each side, and their ratio; and how long
// the program's units of work held the write queue.
inline void printSides(const char* title, int count, double programSeconds, double bareSeconds, double heldSeconds,
                       double aim = 0.80) {
  const double n = count;
  std::printf("\n%s:\n", title);
  std::printf("  %-10s %12s %14s\n", "side", "seconds", "messages/s");
  std::printf("  %-10s %12.3f %14.0f\n", "program", programSeconds, n / programSeconds);
  std::printf("  %-10s %12.3f %14.0f\n", "floor", bareSeconds, n / bareSeconds);
  std::printf("  program speed / floor speed = %.2f (aim: %.2f)\n", bareSeconds / programSeconds, aim);
  std::printf("  the program held the write queue %.3f s of its %.3f s\n", heldSeconds, programSeconds);
}

// The program's search index of the rows it received is built outside both sides' times: after
// each of its pages (so that its turns never share the disk with a floor's page) and once the
// sides ran, timed, and done before the next case starts. The seconds it took; negative when it
// failed.
inline double indexAfterwards(const QString& account, QStringList& problems) {
  const auto indexer = DataBaseManager::instance().searchIndexerWithAccountName(account);
  QElapsedTimer timer;
  timer.start();
  if (!indexer || !indexer->drain()) {
    problems.append(QStringLiteral("the search index of %1 was not built").arg(account));
    return -1;
  }
  return timer.nsecsElapsed() / 1e9;
}

// The bare side's file is made and seeded through the program's database layer, which starts
// its search indexer: its first run is done here, before the timings, and the indexer is closed,
// so that no later run (the one its open scheduled, or one for the floor's rows) takes the file's
// write lock or its disk while a side is timed.
inline void settleBareIndex(const QString& bareAccount, QStringList& problems) {
  indexAfterwards(bareAccount, problems);
  if (const auto indexer = DataBaseManager::instance().searchIndexerWithAccountName(bareAccount)) indexer->close();
}

inline void printIndexing(int count, double seconds) {
  if (seconds < 0) return;
  std::printf("  afterwards, outside both sides: the program's search index of the rows took %.3f s (%.0f/s)\n",
              seconds, count / seconds);
}

}  // namespace receivebench
