// DNMRIMWebServicer: the fetch cycle's task rows. A query's answer is held, not written at once:
// the fetch's next unit of work (the first page's, a rejected topic's or the cycle's end) writes
// it first with the same handle, so the row and what follows it commit together, and the first
// page is asked for without waiting for a commit of its own. A unit that does not commit puts the
// task back for the next one; a cycle that ends unwritten is asked for again from the last
// finished row, as after a process that stopped before its first page.
#include <QDateTime>
#include <utility>

#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/UpdateMessageTask.h"
#include "core/foundation/Log.h"

void DNMRIMWebServicer::holdCycleTask(qint64 currentSequenceId, const QVariantList& messages) {
  std::lock_guard lock(fetchMutex_);
  heldCycleTasks_.append({QDateTime::currentSecsSinceEpoch(), currentSequenceId, messages});
}

QList<DNMRIMWebServicer::HeldCycleTask> DNMRIMWebServicer::takeHeldCycleTasks() {
  std::lock_guard lock(fetchMutex_);
  return std::exchange(heldCycleTasks_, {});
}

void DNMRIMWebServicer::restoreHeldCycleTasks(const QList<HeldCycleTask>& tasks) {
  if (tasks.isEmpty()) return;
  std::lock_guard lock(fetchMutex_);
  // A stopped servicer keeps nothing for a cycle that will not go on.
  if (state() != kStateRunning) return;
  heldCycleTasks_ = tasks + heldCycleTasks_;
}

bool DNMRIMWebServicer::writeCycleTasks(const QList<HeldCycleTask>& tasks, database::Connection& db) {
  for (const HeldCycleTask& held : tasks) {
    bool stored = false;
    if (const auto task = UpdateMessageTask::readByCurrentSequenceId(held.currentSequenceId, db)) {
      task->setMessages(held.messages);
      stored = task->updateWithDB(db);
    } else {
      stored = UpdateMessageTask::initWithType(UpdateMessageTask::kTypeUnfinished, held.time, held.currentSequenceId,
                                               held.messages)
                   ->createWithDB(db);
    }
    if (!stored) {
      DLogWarn("[%@] have_new_message: the fetch task was not stored", userName());
      return false;
    }
  }
  return true;
}

void DNMRIMWebServicer::removeRejectedTopic(const DNMRWebApi_GetMessage_Input& input) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  if (!queue) return;
  const QList<HeldCycleTask> held = takeHeldCycleTasks();
  const bool committed = queue->inTransaction([&](database::Connection& db, bool& rollback) {
    if (!writeCycleTasks(held, db)) {
      rollback = true;
      return;
    }
    if (const auto task = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished, db)) {
      task->messagesRemoveObjectsFromArray({input.toDictionary()});
      // Kept, the topic is only asked for again at a resume and rejected again.
      if (!task->updateWithDB(db)) DLogWarn("[%@] %@ rejected topic left in the fetch task", userName(), input.topic);
    }
  });
  if (!committed) restoreHeldCycleTasks(held);
}

void DNMRIMWebServicer::onGetMessageFinished() {
  QList<HeldCycleTask> held;
  {
    std::lock_guard lock(fetchMutex_);
    getMessageInputs_.clear();
    pageNetworkFailures_.clear();
    held = std::exchange(heldCycleTasks_, {});
    earlyPages_.clear();
  }
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName())) {
    queue->inTransaction([&](database::Connection& db, bool& rollback) {
      if (!writeCycleTasks(held, db)) {
        rollback = true;
        return;
      }
      const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished, db);
      const auto unfinished = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished, db);
      if (finished) finished->deleteWithDB(db);
      const qint64 current =
          std::max(finished ? finished->current_sequence_id : 0, unfinished ? unfinished->current_sequence_id : 0);
      const auto next =
          UpdateMessageTask::initWithType(UpdateMessageTask::kTypeFinished, QDateTime::currentSecsSinceEpoch(), current,
                                          unfinished ? unfinished->messages() : std::nullopt);
      if (!next->createWithDB(db)) {
        // The stored tasks stay as they were: the next cycle resumes the unfinished one.
        DLogWarn("[%@] the finished fetch task was not stored", userName());
        rollback = true;
        return;
      }
      if (unfinished) unfinished->deleteWithDB(db);
    });
  }
  bool again = false;
  {
    std::lock_guard lock(fetchMutex_);
    lastMessageUpdatingTime_ = 0;
    again = needCheckMessageUpdate_;
  }
  if (again) checkAndUpdateMessage();
}
