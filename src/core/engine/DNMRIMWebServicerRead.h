#pragma once
// The read area of the web servicer: the account's read marks per topic, queued in three caches
// (one per read mode), kept in the user defaults and uploaded in small batches on each second of
// the read timer; and the read state that comes back: marks made on the account's other devices,
// and how far a peer or each group member has read.
//
// Where the code lives: the caches and their upload in DNMRIMWebServicerReadCache.cpp; the read
// state from the server in DNMRIMWebServicerReadState.cpp; the group read record in GroupRead.h.
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DNMRIMWebServicer.h"

namespace engine {

class ReadArea : public DNMRIMWebServicerArea, public std::enable_shared_from_this<ReadArea> {
 public:
  // User-defaults key prefixes, joined with the account name by "%@+%@".
  static constexpr const char* kReadCachePrefix = "D_API_RESEND_CACHE";
  static constexpr const char* kDisableReadCachePrefix = "D_API_DISABLE_RESEND_CACHE";
  static constexpr const char* kSilentReadCachePrefix = "D_API_SILENT_RESEND_CACHE2";
  static constexpr const char* kOtherDeviceSyncReadTimePrefix = "D_OTHER_DEVICE_SYNC_READ_TIME";
  // Read marks per upload request.
  static constexpr int kReadBatchSize = 10;
  // Back-off after failed uploads: 5 s per failure, at most 60 s.
  static constexpr int kReadFailStepSeconds = 5;
  static constexpr int kReadFailMaxSeconds = 60;
  // Other-device reads are asked from one day before the last applied moment.
  static constexpr double kSyncReadLookBackSeconds = 86400;
  // checkSyncRead() asks at most this often.
  static constexpr double kSyncReadMinIntervalSeconds = 600;

  enum Mode : int { kModeNormal = 0, kModeDisable = 1, kModeSilent = 2 };

  // Registers the area with the web servicer; servicers made afterwards have it.
  static void install();
  // The read area of a servicer, or null when the area is not installed.
  static std::shared_ptr<ReadArea> of(const DNMRIMWebServicer& servicer);

  explicit ReadArea(DNMRIMWebServicer& servicer);

  // Area moments: launch loads the caches and asks for other devices' reads; activation and
  // waking ask again; each second of the read timer is one upload tick.
  void launchSchedule() override;
  void terminateSchedule() override {}
  void receiveAppDidBecomeActive(const platform::Notification& notification) override;
  void readTimerAction() override { checkReadCache(); }

  // ---- Read marks and their upload (DNMRIMWebServicerReadCache.cpp) ----
  // Files the mark in the cache of the mode (1 disabled, 2 silent, anything else normal) and
  // stores the caches. False when topic or moment is missing; true (queuing nothing) without a
  // receiver. Moments are seconds since 1970.
  bool sendReadToTopic(const QString& topic, std::optional<double> time, const QString& receiver, int disable);
  bool pushToCache(const QString& topic, std::optional<double> time, const QString& receiver);
  bool pushToDisableCache(const QString& topic, std::optional<double> time, const QString& receiver);
  bool pushToSilentReadCache(const QString& topic, std::optional<double> time, const QString& receiver);
  void storeReadCacheToNSUserDefault();
  // The stored caches as {topic: {"time": date, "receiver": text}}.
  QVariantMap getReadCacheFromNSUserDefault() const;
  QVariantMap getDisableReadCacheFromNSUserDefault() const;
  QVariantMap getSilentReadCacheFromNSUserDefault() const;
  QString readCacheUserDefaultKey() const;
  QString disableReadCacheUserDefaultKey() const;
  QString silentReadCacheUserDefaultKey() const;
  // One tick: unless backing off after failures, starts one upload per non-empty cache that has
  // none in flight. The silent cache goes out on the same schedule as the others.
  void checkReadCache();
  void checkDisableReadCache();
  void checkSielntReadCache();
  void uploadReadToServer() { upload(kModeNormal); }
  void uploadDisableReadToServer() { upload(kModeDisable); }
  void uploadSilentReadToServer() { upload(kModeSilent); }
  // The read payload text; a null QString when it cannot be made.
  QString createPayloadString(const QString& topic, std::optional<double> time, const QString& receiver) const;

  // Snapshots, for the views and tests: {topic: {"time": seconds, "receiver": text}}.
  QVariantMap readCache(int mode) const;
  bool isUploading(int mode) const;
  int setReadFailCount() const;
  std::optional<double> lastSetReadFailTime() const;
  // The local clock of the back-off (seconds since 1970); tests may set another.
  void setClock(std::function<double()> clock);

  // ---- Read state from the server and other devices (DNMRIMWebServicerReadState.cpp) ----
  // Asks for the reads of the account's other devices; false when one is already in flight.
  bool read_syncOtherDeviceReadStatus();
  void handleSyncReadResponseData(const QJsonObject& reply);
  // Asks again unless the last reply was applied less than ten whole minutes ago.
  void checkSyncRead();
  QString otherDeviceSyncReadTimeUserDefaultKey() const;
  std::optional<double> getOtherDeviceReadTimeFromUserDefaults() const;
  // Asks how far a peer has read the account's messages; false for a name that is empty or has "#".
  bool checkUserRead(const QString& peer);
  void handlePersonalRead(const QJsonObject& reply, const QString& peer);
  // Asks how far each member of a group has read; false without a group id.
  bool checkGroupRead(std::optional<qint64> groupId, bool isAnonymous);
  void handleGroupRead(const QJsonObject& reply, qint64 groupId);
  static QString getChatroomString(qint64 groupId);

  bool isReadSyncing() const;
  std::optional<double> otherDeviceSyncReadTime() const;
  std::optional<double> lastExecuteSyncReadTime() const;

 private:
  struct Entry {
    double time = 0;
    QString receiver;
  };
  using Cache = std::map<QString, Entry>;
  struct ModeState {
    Cache cache;
    bool uploading = false;
  };

  static int normalizedMode(int mode);
  static const char* prefixOf(int mode);
  QString keyOf(int mode) const;
  QVariantMap storedCache(int mode) const;
  bool push(int mode, const QString& topic, std::optional<double> time, const QString& receiver);
  void storeLocked();
  void startUploadIfIdle(int mode);
  void upload(int mode);
  void onUploaded(int mode, const Cache& examined, bool success);
  double localNow() const;
  QString accountName() const;
  std::weak_ptr<DNMRIMWebServicer> servicerRef() const;

  DNMRIMWebServicer& servicer_;

  mutable std::mutex readMutex_;
  ModeState modes_[3];
  int setReadFailCount_ = 0;
  std::optional<double> lastSetReadFailTime_;
  std::function<double()> clock_;

  mutable std::mutex syncMutex_;
  bool readSyncing_ = false;
  std::optional<double> otherDeviceSyncReadTime_;
  std::optional<double> lastExecuteSyncReadTime_;
};

}  // namespace engine
