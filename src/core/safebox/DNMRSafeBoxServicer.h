#pragma once
// Keeps one account's safe box in step with the server: uploads the items made here (payload
// encrypted with the account's safe-box key, files packed under each item's own zip password),
// pages in the items of the account's other devices, decrypts them and fetches their files, and
// applies the deletions the server announces.
//
// One thread owns it: every queue, map, flag and the paging position live on the GUI thread.
// Replies, notifications and the item record's download requests hop there; database work,
// packing, unpacking and thumbnails run on the servicer's own serial work queue and report back,
// so the GUI thread never waits on the network, a database queue or zip work.
//
// Where the code lives: state, availability, start and stop, the key check, the notifications and
// hooks in DNMRSafeBoxServicer.cpp; the upload queue in DNMRSafeBoxServicerUpload.cpp; the
// download queue and the file reply in DNMRSafeBoxServicerDownload.cpp; keep-list paging and the
// deletion markers in DNMRSafeBoxServicerKeepList.cpp; the unfinished keep ids (kept per account)
// and the retry delays in DNMRSafeBoxServicerRetry.cpp.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/safebox/SafeBoxMessage.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

class HashKey;
namespace api {
class DataTask;
struct HttpResponse;
struct ReplyData;
}  // namespace api
namespace platform {
struct Error;
}

// One item's upload: the task that starts it and the requests it may have in flight.
class DNMRSafeBoxServicerUploadJob {
 public:
  SafeBoxMessagePtr message;
  std::function<void()> task;
  std::shared_ptr<api::DataTask> subTask_GetFileExpire;
  std::shared_ptr<api::DataTask> subTask_FileToKeep;
  std::shared_ptr<api::DataTask> subTask_UploadKeep;
  // Not started before this moment (the back-off after a failure).
  std::chrono::steady_clock::time_point notBefore{};
  void cancelRequests();
};

// One item's file download.
class DNMRSafeBoxServicerDownloadJob {
 public:
  SafeBoxMessagePtr message;
  std::function<void()> task;
  std::shared_ptr<api::DataTask> subTask_GetKeep;
  std::chrono::steady_clock::time_point notBefore{};
};

class DNMRSafeBoxServicer : public DNMRIMServicerProtocol,
                            public engine::ServicerEmailSetting,
                            public std::enable_shared_from_this<DNMRSafeBoxServicer> {
 public:
  using Ptr = std::shared_ptr<DNMRSafeBoxServicer>;
  using UploadJobPtr = std::shared_ptr<DNMRSafeBoxServicerUploadJob>;
  using DownloadJobPtr = std::shared_ptr<DNMRSafeBoxServicerDownloadJob>;

  static constexpr int kPageSize = 50;
  // An upload is tried at most this many times per run of the upload schedule.
  static constexpr int kMaxUploadFailures = 4;

  // Registers the servicer kind with the engine and fills the item record's download seam.
  static void install();
  // A new servicer: its observers registered, "D_NOTIFICATION_KEEP_SETUP" posted.
  static Ptr create();
  // The account's servicer, or null.
  static Ptr forAccount(const QString& accountName);
  ~DNMRSafeBoxServicer() override;

  // --- What the engine asks (any thread) ---
  void launchSchedule() override;
  void terminateSchedule() override;
  void setEmail(const QString& email) override;
  QString email() const;

  // --- State (GUI thread unless said) ---
  bool isAvailable() const { return isAvailable_.load(); }  // any thread
  // A change logs and starts both queues (available) or stops everything (unavailable).
  void setIsAvailable(bool available);
  bool canAddItem() const { return isAvailable(); }
  std::shared_ptr<HashKey> safeboxKey() const { return safeboxKey_; }
  std::optional<qint64> afterKeepID() const { return afterKeepID_; }
  bool isUploading() const { return isUploading_; }
  bool isExecutingDownloadJob() const { return isExecutingDownloadJob_; }
  bool isGettingKeepList() const { return isGettingKeepList_; }
  int uploadJobCount() const { return int(uploadJobs_.size()); }
  int downloadJobCount() const { return int(downloadJobs_.size()); }
  int uploadFailCount(const QString& uid) const { return uploadFailJobMap_.value(uid); }

  // --- Hooks, each optional, called on the GUI thread ---
  // The server holds a key backup this device must unlock; the argument is the backup reply.
  void setOnSafeboxNeedPassword(std::function<void(const QVariantMap&)> hook) {
    onSafeboxNeedPassword_ = std::move(hook);
  }
  // The server holds no key backup.
  void setOnSafeboxNeedSync(std::function<void()> hook) { onSafeboxNeedSync_ = std::move(hook); }
  // The local item list changed (a keep-list run ended, deletions, a wipe).
  void setOnSafeboxReload(std::function<void()> hook) { onSafeboxReload_ = std::move(hook); }
  // A keep-list reply confirmed the key.
  void setOnSafeboxWindowShow(std::function<void()> hook) { onSafeboxWindowShow_ = std::move(hook); }

  // --- Schedules ---
  void launchUploadAndDownloadSchedule();
  void launchUploadSchedule();
  void terminateUploadSchedule();
  void launchDownloadSchedule();
  void terminateDownloadSchedule();

  // --- Upload queue (any thread: hops to the GUI thread) ---
  void addUploadJobWithMessage(const SafeBoxMessagePtr& message, bool checkAndUpload);
  void removeUploadJobWithMessage(const SafeBoxMessagePtr& message);
  void checkAndUpload();

  // --- Download queue (any thread: hops to the GUI thread) ---
  void addDownloadJobWithMessage(const SafeBoxMessagePtr& message);
  void removeDownloadWithMessage(const SafeBoxMessagePtr& message);
  void checkAndExecuteNextDownloadJob();
  void executeNextDownloadJob();

  // --- Keep list ---
  // Pages from the stored position (the largest keep id seen, else the database's).
  void getKeepList(bool unused, bool showNeedPassword);
  void getKeepListAfterKeepID(qint64 keepId, bool unused, bool showNeedPassword);

  // --- Key ---
  // The server refused or replaced the key: the local key goes, and so do the items the server
  // holds; items only on this computer stay and go up under the next confirmed key.
  void wrongKey();
  // Whether the signed-in account has a safe-box key. Reads the database: never on the GUI thread.
  static bool haveSafeboxKey();
  // The same answer, read off the GUI thread and handed back on it.
  static void haveSafeboxKey(std::function<void(bool)> answer);
  // Reads the key backup and decides (the password sheet only when `showNeedPassword`).
  void checkAndShowEnterSafeBoxPassword(bool showNeedPassword);
  // The sync switched on or off for this account.
  void syncEnable(bool enable);

  // --- Packing (any thread) ---
  // Packs one file into a temporary archive of a name no other call uses ("upload_keep_temp_file_
  // <account>_<unique>.zip"); null (logged) when the file is missing or packing fails. The caller
  // removes the archive.
  static QString zipFileToUploadWithFilePath(const QString& path, const QString& zipPassword,
                                             const QString& accountName);
  // The bytes of the one file inside a downloaded archive (capped); none when it cannot be read.
  static std::optional<QByteArray> unzipData(const QByteArray& data, const QString& zipPassword, qint64 maxSize);
  // The server's keep object merged into an item uploaded from here (the upload's answer, or the
  // keep list's copy of an upload whose answer was lost): its fields, its media info laid over the
  // local one, and its files moved to their uploaded names (work queue; the caller stores it).
  static void refreshUploadedMessage(SafeBoxMessage& item, const QVariantMap& keepObject, const QString& safeboxKey,
                                     const QString& account);

  // --- Unfinished keep ids: announced by the keep list, not yet stored; kept per account ---
  static QList<qint64> unfinishedKeepIDs(const QString& accountName);
  void saveMsgToUserDefault(const QList<qint64>& keepIds);
  void removeFromUserDefault(const QList<qint64>& keepIds);
  std::optional<qint64> getSmallestUnfinishKeepID() const;

  // Retry delays after a failed transfer: the first wait, doubled per failure up to the cap.
  static void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds cap);
  static std::chrono::milliseconds retryDelay(int failures);
  // Moves the first job whose wait is over to the front and answers true; otherwise answers false
  // and sets `soonest` to when the earliest wait ends. The others keep their order.
  template <class Jobs>
  static bool bringReadyJobToFront(Jobs& jobs, std::chrono::steady_clock::time_point& soonest) {
    const auto now = std::chrono::steady_clock::now();
    soonest = std::chrono::steady_clock::time_point::max();
    for (qsizetype i = 0; i < jobs.size(); ++i) {
      const auto at = jobs.at(i)->notBefore;
      if (at <= now) {
        if (i > 0) jobs.move(i, 0);
        return true;
      }
      soonest = std::min(soonest, at);
    }
    return false;
  }

  void printLog(const QString& text) const;
  // The servicer's account is the signed-in one.
  bool needUIUpdate() const;

 private:
  DNMRSafeBoxServicer();
  void registerObservers();
  void onNotification_AddUpload(const platform::Notification& n);
  void onNotification_RemoveUpload(const platform::Notification& n);
  void onNotification_Sync(const platform::Notification& n);
  // The connection to the service is up again: what waited for it goes on.
  void onNotification_Connect(const platform::Notification& n);
  // Runs the work on the GUI thread with the servicer alive; at once when already there.
  void onMain(std::function<void(DNMRSafeBoxServicer&)> work);
  // Runs the work on the work queue, then `done` on the GUI thread, unless the servicer was
  // stopped (or is gone) meanwhile: then `dropped` runs there instead.
  void offMain(std::function<void()> work, std::function<void(DNMRSafeBoxServicer&)> done,
               std::function<void()> dropped = {});
  QString userIdText() const;
  void callReload();
  void stopOnMain();
  // Unavailable, with both queues stopped and the key forgotten, even when it was unavailable
  // already (a key read at the start is dropped as well).
  void makeUnavailable();

  // Upload steps (DNMRSafeBoxServicerUpload.cpp).
  UploadJobPtr createUploadJobWithMessage(const SafeBoxMessagePtr& message);
  void runUpload(const UploadJobPtr& job);
  void sendUpload(const UploadJobPtr& job);
  void endUploadJob(const UploadJobPtr& job);
  void onFileExpire(const UploadJobPtr& job, const api::ReplyData& data, const api::HttpResponse& response,
                    const std::optional<platform::Error>& error);
  void uploadKeepWithMessage(const UploadJobPtr& job, bool withFile);
  void fileToKeepWithMessage(const UploadJobPtr& job, const QString& fileKey);
  void onUploadReply(const UploadJobPtr& job, const QString& zipFileToDelete, const api::ReplyData& data,
                     const api::HttpResponse& response, const std::optional<platform::Error>& error);
  void uploadFailed(const UploadJobPtr& job, bool permanent, const QString& why);
  bool isFirstUploadJob(const UploadJobPtr& job) const;
  void scheduleUploadRetry(std::chrono::steady_clock::time_point at) {
    scheduleRetry(&DNMRSafeBoxServicer::uploadRetryAt_, at, &DNMRSafeBoxServicer::checkAndUpload);
  }

  // Download steps (DNMRSafeBoxServicerDownload.cpp).
  DownloadJobPtr createDownloadJobWithMessage(const SafeBoxMessagePtr& message);
  void runDownload(const DownloadJobPtr& job);
  void getKeepWithMessage(const DownloadJobPtr& job);
  void onKeepFile(const DownloadJobPtr& job, const api::ReplyData& data, const api::HttpResponse& response,
                  const std::optional<platform::Error>& error);
  void finishDownloadJob(const DownloadJobPtr& job, std::optional<bool> retryPermanent);
  bool isFirstDownloadJob(const DownloadJobPtr& job) const;
  void scheduleDownloadRetry(std::chrono::steady_clock::time_point at) {
    scheduleRetry(&DNMRSafeBoxServicer::downloadRetryAt_, at, &DNMRSafeBoxServicer::checkAndExecuteNextDownloadJob);
  }
  // Runs `run` on the GUI thread at `at`, unless an earlier run is already set in `slot`.
  using RetrySlot = std::optional<std::chrono::steady_clock::time_point> DNMRSafeBoxServicer::*;
  void scheduleRetry(RetrySlot slot, std::chrono::steady_clock::time_point at, void (DNMRSafeBoxServicer::*run)());

  // Keep-list steps (DNMRSafeBoxServicerKeepList.cpp).
  void onKeepList(const api::ReplyData& data, const api::HttpResponse& response,
                  const std::optional<platform::Error>& error, bool showNeedPassword);
  void endKeepListRun();
  void retryUndecryptable();

  // --- State: GUI thread only (but isAvailable_) ---
  std::atomic<bool> isAvailable_{false};
  mutable std::mutex emailMutex_;
  QString email_;
  std::shared_ptr<HashKey> safeboxKey_;
  QList<UploadJobPtr> uploadJobs_;
  QHash<QString, UploadJobPtr> uploadJobMap_;
  QHash<QString, int> uploadFailJobMap_;
  bool isUploading_ = false;
  QList<DownloadJobPtr> downloadJobs_;
  QHash<QString, DownloadJobPtr> downloadJobMap_;
  QHash<QString, int> downloadFailMap_;
  // Keep keys whose download met a permanent error: left until the next download schedule.
  QSet<QString> downloadStopped_;
  bool isExecutingDownloadJob_ = false;
  bool isGettingKeepList_ = false;
  std::optional<qint64> afterKeepID_;
  // A page asked for while a run was under way: taken when the run ends.
  std::optional<qint64> pendingAfterKeepID_;
  bool pendingShowNeedPassword_ = false;
  // The first start has read the local key. Before that a keep list would take "no key here" for
  // a refused key and drop it, so a Keep press waits and the start's run makes its key check.
  bool keyRead_ = false;
  bool showNeedPasswordAtStart_ = false;
  bool retriedUndecryptable_ = false;
  // Started, and no keep-list reply has yet decided whether the key holds (the service was away).
  bool awaitingKeyCheck_ = false;
  std::optional<std::chrono::steady_clock::time_point> uploadRetryAt_;
  std::optional<std::chrono::steady_clock::time_point> downloadRetryAt_;
  // Bumped by every stop: work and replies of an earlier run are dropped.
  quint64 epoch_ = 0;

  std::function<void(const QVariantMap&)> onSafeboxNeedPassword_;
  std::function<void()> onSafeboxNeedSync_;
  std::function<void()> onSafeboxReload_;
  std::function<void()> onSafeboxWindowShow_;

  platform::DispatchQueue::Ptr work_;
  QList<platform::NotificationCenter::ObserverToken> observers_;
};
