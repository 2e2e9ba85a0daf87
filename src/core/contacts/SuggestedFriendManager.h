#pragma once
// The accounts the service suggests the user befriends. The manager fetches the recommendation
// list, keeps its account names per account in the preference store
// ("K_PREF_ACCOUNT_PHONE_RECOMMENDCONTACTS"), writes every recommended account as a non-friend
// contact, and gives the contact list its suggested-friend rows: the recommended accounts that are
// not friends yet and not blocked, in the service's order.
//
// It refreshes when it is made and when the application becomes active, at most once per 600
// seconds of activations (measured from the last activation that refreshed to the network clock).
// Nothing clears the stored list but the next good reply.
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"

class SuggestedFriendManager : public std::enable_shared_from_this<SuggestedFriendManager> {
 public:
  static constexpr qint64 kActivationRefreshGapSeconds = 600;

  // The process's manager, made on first use (any thread); it refreshes at once and lives until
  // the application ends.
  static SuggestedFriendManager& instance();
  // A separate manager (tests); it too refreshes at once and observes activations until released.
  static std::shared_ptr<SuggestedFriendManager> create();
  ~SuggestedFriendManager();
  SuggestedFriendManager(const SuggestedFriendManager&) = delete;
  SuggestedFriendManager& operator=(const SuggestedFriendManager&) = delete;

  // The rows of the suggested-friend section for the signed-in account. Runs on the caller's
  // thread and blocks on the account's database, so not on the GUI thread nor inside the
  // account's database queue; auto-adds a contact row for a stored name that has none yet.
  QList<ContactPtr> getSuggestedFriendList();

  // Asks the service for the signed-in account's list (nothing when signed out) and stores a good
  // reply for that account, even if another account is signed in when it arrives.
  void updateRecommandFriendFromServer();

  // Activation refresh with the 600-second gap. Main thread.
  void receiveAppDidBecomeActive(const platform::Notification& notification);

  // Kept for callers that clear caches on logout: the stored list belongs to its account and
  // stays until the next good reply, so there is nothing to clear.
  void clearCacheSuggestFriendsList() {}
  void deleteAllData() {}

  // When an activation last started a refresh (system clock, seconds since 1970); empty until
  // then. Main thread.
  std::optional<double> lastUpdateTime() const { return lastUpdateTime_; }

  // --- Seams ---
  // The network clock read by the activation gap (seconds since 1970); the shared network clock
  // unless replaced.
  void setNetworkClock(std::function<double()> clock);

 private:
  SuggestedFriendManager() = default;
  static std::shared_ptr<SuggestedFriendManager> make();
  // A good reply (status 1, "data" an array): contacts written and names stored for the account.
  static void storeReply(const QJsonValue& data, const QString& accountName);
  double networkNow() const;

  platform::NotificationCenter::ObserverToken observer_ = 0;
  std::optional<double> lastUpdateTime_;
  mutable std::mutex clockMutex_;
  std::function<double()> networkClock_;
};
