#pragma once
// Brings an account's message search index (MessageSearchSchema.h) up to date: entries for the
// pending ids first, then the rows inserted since it last caught up, then the backlog (newest rows
// first), in batches on the account's write queue, each batch one transaction, so other writes go
// in between. Runs on a queue of its own, started a moment after it is kicked: when the account's database opens, after
// a block of the write queue changed rows, and after a search. It gives way to other writes and to
// the user working in a window (scrolling, opening a chat): both go first, it goes on once they stop.
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>

#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageSearchSchema.h"
#include "platform/DispatchQueue.h"

class MessageSearchIndexer : public std::enable_shared_from_this<MessageSearchIndexer> {
 public:
  // Watches the queue's writes (its change observer); holds it weakly.
  static std::shared_ptr<MessageSearchIndexer> create(const std::shared_ptr<database::DatabaseQueue>& queue);

  // Rows per batch: some milliseconds of the write queue.
  static constexpr int kBatchRows = 200;
  // How long the queue must have been free of other writes before a run starts or goes on to its
  // next batch: a burst of received messages is written at full speed and indexed after it.
  static constexpr std::chrono::milliseconds kKickDelay{250};

  // Schedules a run unless one is scheduled already; any thread.
  void kick();
  // Runs that waited for the queue or the window to be quiet (tests).
  int deferralsForTesting() const { return deferrals_; }
  // Runs batches until nothing is left or the queue is gone, and waits; false when the queue is
  // gone or a batch failed. Not on the write queue, nor on the GUI thread (tests, benchmarks).
  bool drain();

  // One batch of the table on a connection of its write queue, as one transaction. Answers
  // whether work is left; `failed` is set when a statement failed (the batch is rolled back).
  static bool indexBatch(database::Connection& db, const searchindex::IndexedTable& table, int rows, bool& failed);

 private:
  explicit MessageSearchIndexer(const std::shared_ptr<database::DatabaseQueue>& queue);
  // One batch of every table; whether work is left. `ran` false: the queue is gone.
  bool runOnce(bool& ran, bool& failed);
  void runScheduled();

  std::weak_ptr<database::DatabaseQueue> queue_;
  platform::DispatchQueue::Ptr worker_;
  std::atomic<bool> scheduled_{false};
  // When another block last changed rows (steady clock, milliseconds).
  std::atomic<qint64> lastOutsideChangeMs_{0};
  std::atomic<int> deferrals_{0};
  // Milliseconds left until the queue and the window (foreground::noteActivity) have been quiet for
  // kKickDelay; 0 when they have.
  qint64 quietWaitMs() const;
  void scheduleAfter(qint64 ms);
};
