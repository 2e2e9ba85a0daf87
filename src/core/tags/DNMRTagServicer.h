#pragma once
// The per-account tag servicer: makes the stored tags and their members (tables Tag and
// TagContact) equal to the service's list by mark and sweep. It syncs once when launched and again
// on every "D_NOTIFICATION_TAG_NAME_REQUEST_SYNC"; there is no timer and no retry.
//
// A reply is merged only while the servicer exists and has not been terminated (a logout or unlink
// terminates it, and its account's database must not be opened again). The merge runs in one
// transaction on the account's write queue and is rolled back whole when a statement fails.
#include <QJsonArray>
#include <QList>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/engine/DNMRIMServicerProtocol.h"

class DNMRTagServicer : public DNMRIMServicerProtocol, public std::enable_shared_from_this<DNMRTagServicer> {
 public:
  using Ptr = std::shared_ptr<DNMRTagServicer>;

  static constexpr int kStateMade = 0;
  static constexpr int kStateLaunched = 1;
  static constexpr int kStateTerminated = 2;

  // Registers the servicer kind with DNMRIMSystem. Idempotent.
  static void install();
  // The account's running servicer, or null.
  static Ptr forAccount(const QString& accountName);

  DNMRTagServicer() = default;
  ~DNMRTagServicer() override;

  // Syncs at once, then follows the sync requests.
  void launchSchedule() override;
  // Ends the subscription; a reply still in flight is dropped when it arrives.
  void terminateSchedule() override;
  int state() const { return state_.load(); }
  bool isSyncingTag() const { return isSyncingTag_.load(); }

  // Starts one sync unless one is in flight (the request is then dropped, not queued).
  void syncTag();
  // Merges a successful reply's tag objects into the account's database and ends the sync. False
  // when nothing was stored (no database, or a statement failed and the transaction rolled back).
  bool localDBSyncTagWithTagInfos(const QJsonArray& tagInfos);
  void postNotificationSyncFinished();

 private:
  void endSync();
  void stopObserving();

  std::atomic<int> state_{kStateMade};
  std::atomic<bool> isSyncingTag_{false};
  std::mutex observerMutex_;
  QList<quint64> observers_;
};
