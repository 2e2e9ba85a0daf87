#pragma once
// Auto-delete of expiring messages for one account's receive servicer: a pending list of rows
// with due dates, deleted on the one-second tick and at launch, with each batch reported to the
// service as delete-sync jobs (by global id, as a clear of one room, or as a clear of all history).
//
// A deleted row is written (kind 400, text scrubbed, hidden) in one transaction together with a
// journal of the files its payload named; the files go only after that commit, and the journal
// is cleared once they are gone. A process killed between the two leaves the journal, which the
// next launch finishes first, so no hidden row keeps files and no file outlives its row.
#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/receiving/DNMRIMMessageReceiveServicer.h"

class Chat;
class GroupChat;
class MessageProtocol;

namespace receiving {

class AutoDelete : public ReceiveAutoDelete, public std::enable_shared_from_this<AutoDelete> {
 public:
  // Messages due before network time + this are loaded into the pending list.
  static constexpr double kHorizonSeconds = 43200;
  // The default lifetime that means never.
  static constexpr double kNeverLifetime = 1261440000;
  // Global ids per delete-by-id job.
  static constexpr int kIdsPerJob = 41;
  // Setting key of the file journal (a JSON array of bare media file names).
  static constexpr char kFileJournalKey[] = "autoDeleteFileJournal";

  // Registers the factory with the receive servicer (replacing any other). Idempotent.
  static void install();

  // Made by the servicer's constructor, which owns it: the servicer is only reached through a
  // weak reference taken at each entry point, when it is held by its owner.
  explicit AutoDelete(DNMRIMMessageReceiveServicer& servicer);

  // Entry points: each queues its work on the delete queue and returns at once; the queued work
  // does nothing once the servicer is gone.
  void autoDelete_StartLaunch() override;
  void autoDelete_timerFire() override;
  // Rows other than Chat or GroupChat (subclasses included) are ignored.
  void autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& row) override;
  void autoDelete_terminate() override;

  // The steps, run on the delete queue only (tests reach them through runSync).
  void autoDelete_DeleteOldMessage();
  void getTodayNeedDeleteMessages();
  void checkNeedDeleteMessage();
  // The due check against a given moment (seconds since 1970): entries due at or before it go.
  void checkNeedDeleteMessage(double now);
  void autoDelete_deleteChats(const QList<std::shared_ptr<Chat>>& rows);
  void autoDelete_deleteGroupChats(const QList<std::shared_ptr<GroupChat>>& rows);
  // Removes the files a committed pass left in the journal (a killed process), then clears it.
  void finishFileJournal();

  // Runs a task on the delete queue and waits for it; never from the delete queue itself.
  void runSync(const std::function<void(AutoDelete&)>& task);
  // Read on the delete queue (inside runSync).
  const QList<std::shared_ptr<MessageProtocol>>& pendingList() const { return autoDeleteChatArray_; }
  std::optional<double> horizon() const { return lastGetDeleteMessageCheckTime_; }

  // Test hook: called after a deletion transaction committed and before any file is removed;
  // answering false ends the pass there, as a killed process would.
  static void setAfterCommitHookForTesting(std::function<bool()> hook);

 private:
  struct Batch;
  // Runs a step on the delete queue while the servicer and this area still exist.
  void enqueue(std::function<void(AutoDelete&)> step);
  QString accountName() const;
  void deleteBatch(const QList<std::shared_ptr<MessageProtocol>>& rows, bool isGroup);
  void sendSync(const Batch& batch, bool isGroup);
  void addPending(const std::shared_ptr<MessageProtocol>& row);
  void removePending(const MessageProtocol& row);
  int indexOfPending(const MessageProtocol& row) const;

  // Not owned: the servicer owns this area and outlives every call made through it.
  DNMRIMMessageReceiveServicer* servicer_;
  platform::DispatchQueue::Ptr queue_;
  // Touched only on the delete queue.
  QList<std::shared_ptr<MessageProtocol>> autoDeleteChatArray_;
  std::optional<double> lastGetDeleteMessageCheckTime_;
  // Set at the servicer's termination; steps that come later do nothing.
  std::atomic<bool> terminated_{false};
  bool gettingTodayMessage_ = false;
};

}  // namespace receiving
