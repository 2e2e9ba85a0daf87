#pragma once
// The chat list's one background loader: a serial queue on which every load of the rows, every
// rebuild of the filter entries, every refresh of the expiry tables and every re-read of a row
// runs, one at a time. Requests are made on the main thread from a snapshot of the filter state;
// results come back on the main queue.
//
// Loads carry a generation number: a result is handed over only while no newer load was asked
// for, so an older list never replaces a newer one (a load that is already outdated when its
// turn comes does not run at all). The same holds for entry rebuilds among themselves.
//
// Nothing is handed over once the loader is destroyed; handlers that touch a view should also
// hold it weakly (QPointer), since the view may go first.
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "core/chatlist/ChatListData.h"
#include "platform/DispatchQueue.h"

namespace chatlist {

class ChatListLoader {
 public:
  static constexpr const char* kQueueLabel = "DNMR.ChatList.Loader";

  struct LoadResult {
    QList<ChatListRow> rows;  // marked and in display order
    double seconds = 0;       // how long the load took
    quint64 generation = 0;
    // False for the top rows a load of "All" hands over first (the snapshot's firstRows); the
    // whole list follows under the same generation.
    bool complete = true;
  };
  using LoadHandler = std::function<void(const LoadResult&)>;
  // Fresh entries, counted, none selected: the main thread places its current filter among them
  // (findTagIndex, markSelectedTag).
  using TagListHandler = std::function<void(const QList<TagModelPtr>&)>;
  using ExpiryHandler = std::function<void(const ExpiryTables&)>;
  // The re-read row, or the row as handed in when it could not be read.
  using RowHandler = std::function<void(const ChatListRow&)>;

  ChatListLoader();
  ~ChatListLoader();
  ChatListLoader(const ChatListLoader&) = delete;
  ChatListLoader& operator=(const ChatListLoader&) = delete;

  // Main thread. Loads the rows of the snapshot's filter (getChatRoomData). When the result is
  // still the newest, the reload flag of DataBaseManager is cleared and onMain runs on the main
  // queue; an outdated result is dropped. Answers the request's generation. With the snapshot's
  // firstRows set and the filter "All", onMain runs twice: the top rows, then the whole list.
  quint64 requestLoad(ChatListFilterSnapshot snapshot, LoadHandler onMain);
  // Generation of the newest load request (0 before the first).
  quint64 loadGeneration() const;

  // Main thread. Builds and counts the filter entries; onMain gets them unless a newer rebuild
  // was asked for meanwhile.
  void requestTagList(const QString& accountName, const ChatListOptions& options, TagListHandler onMain);
  // Main thread. Fetches the expiry tables; onMain gets them when they could be read.
  void requestExpiry(const QString& accountName, ExpiryHandler onMain);
  // Main thread. Reads the changed chat's row as a whole load of the snapshot's "All" would list
  // it (readChangedRowOfAll) on the queue; onMain gets it, or empty when only a whole load can
  // tell. While a read of the same chat waits on the queue, that read serves this change too
  // (it starts after it): nothing is queued, onMain is dropped and the answer is false.
  using ChangedRowHandler = std::function<void(const std::optional<ChatListRow>&)>;
  bool requestChangedRow(ChatListFilterSnapshot snapshot, RowKind kind, qint64 id, ChangedRowHandler onMain);
  // Main thread. Re-reads the row from the database (ChatListLiveUpdate::rereadRow) on the
  // queue; the row must be a private copy (the decision objects hand one out).
  void requestReread(const ChatListRow& privateCopy, RowHandler onMain);

  platform::DispatchQueue::Ptr queue() const { return queue_; }

  // Tests: runs on the queue after a load built its rows and before they are handed to the main
  // queue, with the load's generation.
  void setAfterLoadForTesting(std::function<void(quint64)> hook);

  struct State;

 private:
  std::shared_ptr<State> state_;
  platform::DispatchQueue::Ptr queue_;
};

}  // namespace chatlist
