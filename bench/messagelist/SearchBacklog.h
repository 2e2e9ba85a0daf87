#pragma once
// The message search index put back to an upgraded file's state (every stored message waiting in
// its backlog), so that the list and group cases can run again while the program's indexer
// builds it in its batches on the write queue.
#include <QString>
#include <atomic>
#include <thread>

namespace bench {

// Drops the index's entries and marks every row of both message tables as backlog, then kicks
// the account's indexer and waits until its first batch has been written. False, with
// `problem`, when a step failed.
bool restartSearchBacklog(const QString& account, QString& problem);
// Rows of both tables still waiting for their entries (-1 when it cannot be read).
qint64 searchBacklogLeft(const QString& account);

// While it lives, the user's input is noted every 20 ms, as the program's input watch notes the
// wheel events of a scroll (the benchmark scrolls the list by calls, without input events).
class NotedInput {
 public:
  NotedInput();
  ~NotedInput();

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace bench
