#pragma once
// Brings an account's message search index (MessageSearchSchema.h) up to date: entries for the
// pending ids first, then the rows inserted since it last caught up, then the backlog (newest rows
// first), in short turns on the account's write queue, each turn one transaction, so other writes
// go in between; the index's segments are merged in bounded turns of their own. Runs on a queue of its own, started a
// moment after it is kicked: when the account's database opens, after a block of the write queue changed rows, and
// after a search. It gives way to other writes and to the user working in a window (scrolling, opening a chat): both go
// first, it goes on once they stop.
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "core/database/Connection.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageSearchSchema.h"
#include "platform/DispatchQueue.h"

class MessageSearchIndexer : public std::enable_shared_from_this<MessageSearchIndexer> {
 public:
  // Watches the queue's writes (its change observer); holds it weakly. The pass phrase opens a
  // connection of its own on the queue's file for the checkpoints; without one they run on the
  // queue.
  static std::shared_ptr<MessageSearchIndexer> create(const std::shared_ptr<database::DatabaseQueue>& queue,
                                                      database::PassPhraseProvider passPhrase = {});
  // Waits for a turn under way and closes the checkpoint connection; no turn runs after it. Before
  // the queue closes, so that the file's last connection is the queue's.
  void close();

  // Rows of one step of a turn (each table), and what bounds a turn: it takes no step more once its
  // steps took kTurnWork or kTurnRows rows, and commits; the rest is a new turn, after whatever
  // else waits for the queue.
  static constexpr int kBatchRows = 50;
  static constexpr int kTurnRows = 400;
  static constexpr std::chrono::milliseconds kTurnWork{6};
  // Pages of index segments one merge turn writes (and a term's whole list of rows, at most a
  // shard's: searchindex::kShardBits), in steps of kMergeStepPages until they or kMergeWork are
  // spent: SQLite counts a list of rows longer than a page as one page. A level of two segments
  // is merged, so a shard keeps at most one a level (each read probes every one), well short of
  // the 16 at which SQLite merges a level at once inside whichever write meets it.
  static constexpr int kMergePages = 64;
  static constexpr int kMergeStepPages = 4;
  // A merge turn takes no step more after this: a step can take a few milliseconds more than its
  // pages (a gathered shard's steps read and cut many input segments).
  static constexpr std::chrono::milliseconds kMergeWork{3};
  static constexpr int kMergeSegments = 2;
  static constexpr int kFullLevel = 16;
  // A turn's steps of the backlog each leave a segment (each step's rows lie below the last's), and
  // a turn that goes on from new rows to the backlog one more, so a level holds at most that many
  // more than a merge leaves (one turn of 8 steps was seen leaving 9 beside 7 left unmerged).
  static_assert(kTurnRows / kBatchRows + 1 + kMergeSegments - 1 < kFullLevel);
  // How long the queue must have been free of other writes before a run starts or goes on to its
  // next turn: a burst of received messages is written at full speed and indexed after it.
  static constexpr std::chrono::milliseconds kKickDelay{250};

  // Schedules a run unless one is scheduled already; any thread.
  void kick();
  // Runs that waited for the queue or the window to be quiet (tests).
  int deferralsForTesting() const { return deferrals_; }
  // Runs turns until nothing is left or the queue is gone, and waits; false when the queue is
  // gone or a turn failed. Not on the write queue, nor on the GUI thread (tests, benchmarks).
  bool drain();

  // One turn of the indexer on the write queue: steps over every table within the turn's bounds,
  // one transaction. Whether rows are left; `failed` is set when a statement failed (the turn
  // is rolled back).
  static bool indexTurn(database::Connection& db, bool& failed);
  // One bounded incremental merge of one table's index segments, one transaction; with nothing
  // left to merge, a sealed shard's segments gathered for the next (MessageSearchSegments.h).
  // Whether it merged or gathered anything.
  static bool mergeTurn(database::Connection& db, bool& failed);
  // After each turn that wrote, what it wrote is copied from the log into the database file, on a
  // connection other than the queue's: a checkpoint needs no write lock, and it syncs the log and
  // the file, which the turns' own commits skip. Else SQLite's automatic checkpoint copies a log
  // of many turns' pages inside whichever commit crosses its threshold: the indexer's next turn,
  // or another writer's.
  static void checkpointTurn(database::Connection& db);
  // Turns taken on the write queue (tests); the observer is called on the indexer's thread after
  // each, outside the queue (tests: other work between two turns).
  int turnsForTesting() const { return turns_; }
  void setTurnObserverForTesting(std::function<void()> observer);

 private:
  MessageSearchIndexer(const std::shared_ptr<database::DatabaseQueue>& queue, database::PassPhraseProvider passPhrase);
  // After a turn that wrote, on the checkpoint connection (opened on first use), or on the queue
  // when it cannot open. Under turnMutex_.
  void checkpoint(database::DatabaseQueue& queue);
  // One turn (rows or a merge); whether work is left. `ran` false: the queue is gone.
  bool runOnce(bool& ran, bool& failed);
  static bool indexRows(database::Connection& db, const searchindex::IndexedTable& table, int rows, bool& ok);
  void runScheduled();

  std::weak_ptr<database::DatabaseQueue> queue_;
  const QString path_;
  const database::PassPhraseProvider passPhrase_;
  // Touched only under turnMutex_.
  std::unique_ptr<database::Connection> checkpointer_;
  bool closed_ = false;
  platform::DispatchQueue::Ptr worker_;
  std::atomic<bool> scheduled_{false};
  // When another block last changed rows (steady clock, milliseconds).
  std::atomic<qint64> lastOutsideChangeMs_{0};
  std::atomic<int> deferrals_{0};
  std::atomic<int> turns_{0};
  // A merge is owed after a turn that wrote entries, after another writer's change, and at the
  // start (an earlier run's).
  std::atomic<bool> mergeOwed_{true};
  // One turn at a time: drain() runs beside the scheduled runs, and two turns of rows between two
  // merges could fill a level.
  std::mutex turnMutex_;
  std::mutex observerMutex_;
  std::function<void()> turnObserver_;
  // Milliseconds left until the queue and the window (foreground::noteActivity) have been quiet for
  // kKickDelay; 0 when they have.
  qint64 quietWaitMs() const;
  void scheduleAfter(qint64 ms);
};
