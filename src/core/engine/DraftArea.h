#pragma once
// The draft area of the web servicer: drafts typed on this device travel to the service as stored
// job rows (control type 74) through a queue that runs one upload at a time, and drafts written on
// the account's other devices (the service's draft list, the socket's "/user/draft" events) are
// applied to the conversations, which the chat list then hears about.
//
// The payload and job-row makers are class operations of the servicer
// (DNMRIMWebServicerDraft.cpp). Every piece of state below lives on the area's own serial queue:
// operations called from other threads hop onto it, and nothing here blocks the GUI thread.
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "core/engine/DNMRIMWebServicer.h"
#include "platform/DispatchQueue.h"

class UnFinishedControl;

namespace api {
class DataTask;
}

namespace engine {

// One queued type-74 row.
struct SyncDraftJob {
  std::shared_ptr<UnFinishedControl> controlObj;
  std::function<void()> task;
  std::shared_ptr<api::DataTask> subTask_callSetApi;  // the running upload, kept to cancel it
  int failCount = 0;
};

class DraftArea : public DNMRIMWebServicerArea, public std::enable_shared_from_this<DraftArea> {
 public:
  static constexpr const char* kQueueLabel = "DNMR.DNMRIMWebServicer.draft";
  static constexpr qint64 kStatusOk = 1;
  // The service asks for the same upload again at once.
  static constexpr qint64 kStatusRepeat = 701;
  static constexpr qint64 kCancelledErrorCode = -999;
  // Failed attempts after which a job waits for the next start.
  static constexpr int kMaxFailures = 4;

  // Registers the area with the web servicer; servicers made afterwards have it.
  static void install();
  // The draft area of a servicer, or null when the area is not installed.
  static std::shared_ptr<DraftArea> of(const DNMRIMWebServicer& servicer);

  explicit DraftArea(DNMRIMWebServicer& servicer);

  // Launch rebuilds the queue from the stored rows, starts it and fetches the service's list;
  // activation fetches the list; stop does nothing.
  void launchSchedule() override;
  void terminateSchedule() override {}
  void receiveAppDidBecomeActive(const platform::Notification& notification) override;
  void readTimerAction() override {}
  // An array of draft items pushed on the web socket.
  void handleDraftWSEvent(const QJsonValue& event) override;
  // A stored type-74 row: queued, and the queue started when idle.
  void draft_addSyncDraftWithControl(const std::shared_ptr<UnFinishedControl>& row) override;

  // Fetches the service's draft list unless draft sync is off or a fetch runs (any thread).
  void draft_getDraftList();

  // Snapshots taken on the area's queue, for tests (never call them on that queue).
  QList<qint64> queuedIdentifiers() const;
  std::optional<int> failCount(qint64 identifier) const;
  bool isSetting() const;
  bool isListGetting() const;
  // Waits until every task queued on the area so far has run.
  void drain() const;

 private:
  void draft_checkAvailable();
  void draft_checkAndSet();
  void addSyncDraftWithControl(const std::shared_ptr<UnFinishedControl>& row, bool checkAndSet);
  std::shared_ptr<SyncDraftJob> draft_createSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row);
  std::shared_ptr<api::DataTask> draft_callSetApi(const std::shared_ptr<UnFinishedControl>& row);
  void onSetApiAnswer(const std::shared_ptr<UnFinishedControl>& row, std::optional<qint64> status,
                      const QJsonValue& serverTime, const std::optional<platform::Error>& error);
  void draft_removeSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row);
  void draft_addFailCountToJobMapWithControl(const std::shared_ptr<UnFinishedControl>& row);
  void applyDrafts(const QJsonArray& items);
  void draft_notifyUpdate(const QVariantList& roomObjects);

  void onQueue(std::function<void()> task);
  template <typename T>
  T snapshot(const std::function<T()>& read) const;

  DNMRIMWebServicer& servicer_;
  platform::DispatchQueue::Ptr queue_;

  QList<std::shared_ptr<SyncDraftJob>> draft_setJobs_;
  QHash<qint64, std::shared_ptr<SyncDraftJob>> draft_setJobMap_;
  QHash<qint64, int> draft_setFailJobMap_;
  bool draft_isSetting_ = false;
  bool draft_isListGetting_ = false;
};

}  // namespace engine
