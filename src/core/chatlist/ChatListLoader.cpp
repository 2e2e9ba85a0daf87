/*
 * Turns each request into a task on one queue that does the database work and then posts a second
 * task to the main queue, where the caller's handler runs. Both tasks hold the shared State
 * instead of the loader and check its alive flag, so destroying the loader does not have to wait
 * for them. Loads and entry rebuilds also compare the generation they were given with the newest
 * one, before the work and again before the hand-over. Changed-row reads are thinned out by a set
 * of waiting chats instead; expiry reads and re-reads depend on the alive flag alone.
 */
#include "core/chatlist/ChatListLoader.h"

#include <QElapsedTimer>
#include <mutex>
#include <set>

#include "core/chatlist/ChatListLiveUpdate.h"
#include "core/chatlist/ChatListRowMove.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"

namespace chatlist {

// Shared with the queued tasks, which may outlive the loader.
struct ChatListLoader::State {
  std::atomic<bool> alive{true};
  std::atomic<quint64> loadGeneration{0};
  // Counted apart from the loads, so a rebuild of the filter entries does not outdate a load that
  // is under way.
  std::atomic<quint64> tagListGeneration{0};
  std::mutex hookMutex;
  std::function<void(quint64)> afterLoad;
  // Chats whose changed-row read is queued and not started yet.
  std::mutex queuedMutex;
  // The kind is part of the key because a room and a group may share an id: room 5 is (0, 5),
  // group 5 is (1, 5).
  std::set<std::pair<int, qint64>> queuedChangedRows;
};

ChatListLoader::ChatListLoader()
    : state_(std::make_shared<State>()), queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

ChatListLoader::~ChatListLoader() {
  // Nothing is cancelled: a task still waiting returns at its first check, and one already reading
  // finishes but its result is dropped on the main queue.
  state_->alive.store(false);
}

quint64 ChatListLoader::requestLoad(ChatListFilterSnapshot snapshot, LoadHandler onMain) {
  // Incremented before it is read, so the first request gets 1 and 0 keeps meaning that none was
  // made.
  const quint64 generation = ++state_->loadGeneration;
  queue_->async([state = state_, generation, snapshot = std::move(snapshot), onMain = std::move(onMain)] {
    // A newer request waits behind this one on the same queue: it alone needs to run.
    if (!state->alive.load() || state->loadGeneration.load() != generation) return;
    DLogDebug(kLogLoadStart);
    QElapsedTimer timer;
    timer.start();
    if (snapshot.firstRows > 0 && isAllFilter(snapshot)) {
      LoadResult first;
      first.rows = getFirstRowsOfAll(snapshot, snapshot.firstRows);
      first.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
      first.generation = generation;
      first.complete = false;
      platform::DispatchQueue::main()->async([state, first = std::move(first), onMain] {
        if (!state->alive.load() || state->loadGeneration.load() != first.generation) return;
        if (onMain) onMain(first);
      });
      if (state->loadGeneration.load() != generation) return;  // the whole list is outdated already
    }
    LoadResult result;
    result.rows = getChatRoomData(snapshot);
    // The timer was not restarted after the top rows, so this time includes reading them.
    result.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    result.generation = generation;
    std::function<void(quint64)> hook;
    {
      std::lock_guard lock(state->hookMutex);
      // Copied under the lock and called outside it, so a hook may itself call
      // setAfterLoadForTesting without a deadlock.
      hook = state->afterLoad;
    }
    if (hook) hook(generation);
    platform::DispatchQueue::main()->async([state, result = std::move(result), onMain] {
      // Requests are made on the main thread, so this comparison sees every newer one.
      if (!state->alive.load() || state->loadGeneration.load() != result.generation) return;
      // Cleared only here, not with the top rows, because the whole list is still to come at that
      // point.
      DataBaseManager::instance().setChatRoomDataUpdate(false);
      if (onMain) onMain(result);
    });
  });
  return generation;
}

quint64 ChatListLoader::loadGeneration() const {
  return state_->loadGeneration.load();
}

void ChatListLoader::requestTagList(const QString& accountName, const ChatListOptions& options, TagListHandler onMain) {
  const quint64 generation = ++state_->tagListGeneration;
  queue_->async([state = state_, generation, accountName, options, onMain = std::move(onMain)] {
    if (!state->alive.load() || state->tagListGeneration.load() != generation) return;
    const QList<TagModelPtr> entries = buildTagEntries(accountName, options);
    getTagUnreadCount(entries, accountName);
    platform::DispatchQueue::main()->async([state, generation, entries, onMain] {
      if (!state->alive.load() || state->tagListGeneration.load() != generation) return;
      if (onMain) onMain(entries);
    });
  });
}

void ChatListLoader::requestExpiry(const QString& accountName, ExpiryHandler onMain) {
  queue_->async([state = state_, accountName, onMain = std::move(onMain)] {
    if (!state->alive.load()) return;
    const std::optional<ExpiryTables> tables = getExpiredMessageData(accountName);
    // Tables that could not be read lead to no call at all, not to a call with empty tables.
    if (!tables) return;
    platform::DispatchQueue::main()->async([state, tables = *tables, onMain] {
      if (state->alive.load() && onMain) onMain(tables);
    });
  });
}

bool ChatListLoader::requestChangedRow(ChatListFilterSnapshot snapshot, RowKind kind, qint64 id,
                                       ChangedRowHandler onMain) {
  const std::pair<int, qint64> key(static_cast<int>(kind), id);
  {
    std::lock_guard lock(state_->queuedMutex);
    if (!state_->queuedChangedRows.insert(key).second) return false;
  }
  queue_->async([state = state_, snapshot = std::move(snapshot), key, kind, id, onMain = std::move(onMain)] {
    {
      // From here a change of the chat needs a read of its own.
      std::lock_guard lock(state->queuedMutex);
      // Erased before the read starts. If it were erased afterwards, a change arriving during the
      // read would be turned away although the read may have missed it.
      state->queuedChangedRows.erase(key);
    }
    if (!state->alive.load()) return;
    const std::optional<ChatListRow> row = readChangedRowOfAll(snapshot, kind, id);
    platform::DispatchQueue::main()->async([state, row, onMain] {
      if (state->alive.load() && onMain) onMain(row);
    });
  });
  return true;
}

void ChatListLoader::requestReread(const ChatListRow& privateCopy, RowHandler onMain) {
  queue_->async([state = state_, row = privateCopy, onMain = std::move(onMain)] {
    if (!state->alive.load()) return;
    const ChatListRow fresh = ChatListLiveUpdate::rereadRow(row);
    platform::DispatchQueue::main()->async([state, fresh, onMain] {
      if (state->alive.load() && onMain) onMain(fresh);
    });
  });
}

void ChatListLoader::setAfterLoadForTesting(std::function<void(quint64)> hook) {
  std::lock_guard lock(state_->hookMutex);
  state_->afterLoad = std::move(hook);
}

}  // namespace chatlist
