#pragma once
// The delete-sync area of the web servicer: deletions made on this device (delete for me, room
// clears, clearing the whole history) travel to the service as stored job rows through a queue
// that runs one request at a time; delete-for-everyone envelopes go out through the outgoing
// queue backed by their rows; and the service's lists of messages deleted and rooms cleared on
// the account's other devices are fetched page by page from stored cursors and applied here.
//
// Where the code lives: start, the job queue, sending jobs and their answers, delete for everyone
// in SyncDeleteAreaJobs.cpp; the two list fetches and applying their entries in
// SyncDeleteAreaFetch.cpp; the job-row makers in DNMRIMWebServicerSyncDelete.cpp.
//
// Every piece of state below lives on the area's own serial queue: operations called from other
// threads hop onto it, and nothing here ever blocks the GUI thread.
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/engine/DNMRIMWebServicer.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

class UnFinishedControl;

namespace api {
class DataTask;
}

namespace engine {

// One queued type-72 or type-73 row.
struct SyncDeleteSetJob {
  std::shared_ptr<UnFinishedControl> controlObj;
  std::function<void()> task;
  // The running request, or null when it went through the socket tunnel or was a room clear.
  std::shared_ptr<api::DataTask> subTask_callSetApi;
  int failCount = 0;
};

class SyncDeleteArea : public DNMRIMWebServicerArea, public std::enable_shared_from_this<SyncDeleteArea> {
 public:
  // userInfo key of the remote-control notifications that say the lists changed: the account.
  static constexpr const char* kUserInfoUserNameKey = "D_NOTIFICATION_SYNCDELETE_USERINFO_USERNAME";
  static constexpr const char* kQueueLabel = "DNMR.DNMRIMWebServicer.syncDelete";

  static constexpr double syncDelete_retryTimeInterval() { return 3.0; }
  static constexpr double syncDelete_retryMaxDelayTimeInterval() { return 45.0; }
  static constexpr double syncDelete_maxRetryCount() { return 5; }
  static constexpr int apiResultLimit() { return 1000; }
  static constexpr bool syncDelete_enable_notifyIMVC() { return true; }
  // Pause between two full pages of a list.
  static constexpr double kNextPageDelay = 1.0;
  // A room-clear time of 14,600 days: the never-delete period, which needs no request.
  static constexpr qint64 kNeverDeletePeriodMs = 1261440000000LL;
  static constexpr qint64 kStatusOk = 1;
  // The service asks for the same request again; the job keeps the head of the queue.
  static constexpr qint64 kStatusKeepHead = 701;
  static constexpr qint64 kCancelledErrorCode = -999;

  // Registers the area with the web servicer; servicers made afterwards have it.
  static void install();
  // The delete-sync area of a servicer, or null when the area is not installed.
  static std::shared_ptr<SyncDeleteArea> of(const DNMRIMWebServicer& servicer);

  explicit SyncDeleteArea(DNMRIMWebServicer& servicer);
  ~SyncDeleteArea() override;

  // Area moments. Launch observes the two notifications, starts the job queue from the stored rows
  // and both list fetches (on the area's queue); stop only removes the observers.
  void launchSchedule() override;
  void terminateSchedule() override;
  // Activation and waking start nothing here.
  void receiveAppDidBecomeActive(const platform::Notification&) override {}
  void readTimerAction() override {}
  // A stored type-72 or type-73 row: queued, and the queue started when idle.
  void syncDelete_addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) override;
  // A stored type-70 row: its envelope is sent now unless an equal one is already being sent.
  void sendDeleteForAllByUnfinishedJob(const std::shared_ptr<UnFinishedControl>& row) override;
  // Takes the row's job out of the queue, cancelling its request when it is the running head (a
  // cancelled request is neither counted as a failure nor queued again). The row stays stored.
  void syncDelete_removeSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row);

  // How later work is scheduled: the task is run after the delay (seconds), from any thread.
  // Tests record the delays and choose when the task runs; an empty function restores the
  // area's own timer.
  using Delayer = std::function<void(double seconds, std::function<void()> task)>;
  void setDelayer(Delayer delayer);

  // Snapshots taken on the area's queue, for tests and diagnostics (never call them on that queue).
  QList<qint64> queuedIdentifiers() const;
  // Failures of a row since the queue was last started; nullopt when none were counted.
  std::optional<int> failCount(qint64 identifier) const;
  bool isSetting() const;
  bool isGettingDeleteForMe() const;
  bool isGettingDeleteChatroom() const;
  qint64 deleteForMeCursor() const;
  qint64 deleteChatroomCursor() const;
  // Waits until every task queued on the area so far has run.
  void drain() const;

 private:
  // Both list fetches share their steps; each has its own state.
  struct ListFetch {
    bool isGetting = false;
    qint64 queryRemoveId = 0;
    int retryCount = 0;
  };
  enum class ListKind { Messages, Chatrooms };

  // ---- Start, job queue and delete for everyone (SyncDeleteAreaJobs.cpp) ----
  void checkAvailable();
  void syncDelete_registeNotification();
  void syncDelete_removeNotification();
  void syncDelete_receiveDeleteMsgControl(const platform::Notification& notification);
  void syncDelete_receiveDeleteChatroomControl(const platform::Notification& notification);
  void syncDelete_launchSetSchedule();
  void syncDelete_checkAndSet();
  void addSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row, bool checkAndSet);
  void removeSetJob(const std::shared_ptr<UnFinishedControl>& row);
  std::shared_ptr<SyncDeleteSetJob> syncDelete_createSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row);
  std::shared_ptr<api::DataTask> syncDelete_callSetApi(const std::shared_ptr<UnFinishedControl>& row);
  void onSetApiAnswer(const std::shared_ptr<UnFinishedControl>& row, std::optional<qint64> status,
                      const std::optional<platform::Error>& error);
  void syncDelete_addFailCountToJobMapWithControl(const std::shared_ptr<UnFinishedControl>& row);
  void sendDeleteForAll(const std::shared_ptr<UnFinishedControl>& row);
  bool deleteRow(const std::shared_ptr<UnFinishedControl>& row) const;

  // ---- The two list fetches (SyncDeleteAreaFetch.cpp) ----
  void syncDelete_launchGetSchedule();
  void checkAndGet(ListKind kind);
  void getAll(ListKind kind);
  void onListAnswer(ListKind kind, std::optional<qint64> status, const QJsonArray& list);
  // Applies one page in one transaction; false when it could not be written.
  bool applyPage(ListKind kind, const QJsonArray& list);
  ListFetch& fetchOf(ListKind kind) { return kind == ListKind::Messages ? deleteForMe_ : deleteChatroom_; }

  // Runs the task on the area's queue while the servicer and the area exist.
  void onQueue(std::function<void()> task);
  void later(double seconds, std::function<void()> task);
  // Runs a snapshot on the area's queue.
  template <typename T>
  T snapshot(const std::function<T()>& read) const;

  DNMRIMWebServicer& servicer_;
  platform::DispatchQueue::Ptr queue_;
  Delayer delayer_;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  // Job queue.
  bool syncDelete_isSetting_ = false;
  QList<std::shared_ptr<SyncDeleteSetJob>> syncDelete_setJobs_;
  QHash<qint64, std::shared_ptr<SyncDeleteSetJob>> syncDelete_setJobMap_;
  QHash<qint64, int> syncDelete_setFailJobMap_;
  // 701 answers in a row for the head job, which pace its next try.
  int keepHeadCount_ = 0;
  // Raised at every start, so a paced retry from before it does nothing.
  int setGeneration_ = 0;

  // List fetches.
  ListFetch deleteForMe_;
  ListFetch deleteChatroom_;
};

}  // namespace engine
