/*
 * Fetches the suggested accounts, stores them and later builds the rows from what was stored. A
 * refresh sends the request, storeReply writes the contacts first and the list of names after
 * them, and getSuggestedFriendList filters that list each time it is asked. Callbacks hold the
 * manager only weakly, so neither a pending reply nor the activation observer keeps it alive. The
 * account name is taken when the request is sent and carried through to the store.
 */
#include "core/contacts/SuggestedFriendManager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include "core/api/calls/ProfileCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

double systemNow() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

SuggestedFriendManager& SuggestedFriendManager::instance() {
  // Held by a shared pointer even though it is a single instance, because make() and the refresh
  // both take weak pointers to it.
  static const std::shared_ptr<SuggestedFriendManager> manager = make();
  return *manager;
}

std::shared_ptr<SuggestedFriendManager> SuggestedFriendManager::create() {
  return make();
}

std::shared_ptr<SuggestedFriendManager> SuggestedFriendManager::make() {
  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<SuggestedFriendManager> manager(new SuggestedFriendManager());
  const std::weak_ptr<SuggestedFriendManager> weak = manager;
  // The callback must not own the manager: the destructor is what removes the observer, and an
  // owning callback would keep the destructor from running.
  manager->observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kApplicationDidBecomeActiveNotification, QVariant(), nullptr,
      [weak](const platform::Notification& notification) {
        if (const auto self = weak.lock()) self->receiveAppDidBecomeActive(notification);
      });
  // The refresh of creation leaves lastUpdateTime unset: the first activation refreshes again.
  manager->updateRecommandFriendFromServer();
  return manager;
}

SuggestedFriendManager::~SuggestedFriendManager() {
  if (observer_ != 0) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void SuggestedFriendManager::setNetworkClock(std::function<double()> clock) {
  std::lock_guard lock(clockMutex_);
  networkClock_ = std::move(clock);
}

double SuggestedFriendManager::networkNow() const {
  // The lock is held while the replaced clock runs, so that function must not call
  // setNetworkClock. An empty function brings the shared clock back.
  std::lock_guard lock(clockMutex_);
  return networkClock_ ? networkClock_() : platform::NetworkClock::sharedNetworkClock().networkDate();
}

QList<ContactPtr> SuggestedFriendManager::getSuggestedFriendList() {
  const QString account = LoginManager::instance().loginAccountName();
  const QVariantList stored =
      AccountPreferenceManager::instance().getPhoneRecommendContacts(account).value_or(QVariantList());
  // Names of present friends, gathered once so that each stored name needs only a lookup.
  QSet<QString> friends;
  for (const ContactPtr& contact : Contact::listContactsWithAliveStauts()) {
    if (contact) friends.insert(contact->accountName);
  }
  QList<ContactPtr> rows;
  for (const QVariant& value : stored) {
    const QString name = value.toString();
    // Friends and blocked contacts are left out of the rows only; the stored list keeps them, so a
    // name can show again once its state changes.
    if (friends.contains(name)) continue;
    // Comes before the read so that a name without a contact row gets one and can be shown.
    Contact::autoAddContact(name);
    const ContactPtr contact = Contact::readByAccountName(name);
    if (contact && !contact->isBlock) rows.append(contact);
  }
  return rows;
}

void SuggestedFriendManager::updateRecommandFriendFromServer() {
  LoginManager& login = LoginManager::instance();
  const qint64 userId = login.user_id();
  const QString token = login.token();
  const QString accountName = login.loginAccountName();
  // All three are needed: the id and token for the request, the name as the key to store under.
  if (userId <= 0 || token.isEmpty() || accountName.isEmpty()) return;
  const std::weak_ptr<SuggestedFriendManager> weak = weak_from_this();
  api::ProfileCalls::instance().getRecommendFriend(
      QString::number(userId), token,
      [weak, accountName](const api::ReplyData& data, const api::HttpResponse&,
                          const std::optional<platform::Error>& error) {
        // A reply that comes after the manager's release is dropped, although storeReply is static
        // and needs nothing from it.
        if (!weak.lock()) return;
        if (error || !data.isObject()) return;
        const QJsonObject reply = data.object();
        // A refused reply leaves the stored list as it was; an empty array is a good reply and
        // replaces the list with an empty one.
        if (api::replyStatus(reply) != 1 || !reply.value(QStringLiteral("data")).isArray()) return;
        storeReply(reply.value(QStringLiteral("data")), accountName);
      });
}

void SuggestedFriendManager::storeReply(const QJsonValue& data, const QString& accountName) {
  const QJsonArray entries = data.toArray();
  QVariantList names;
  if (!entries.isEmpty()) {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
    if (!queue) {
      // Without the account's database the contacts cannot be written; keep the old list.
      DLogWarn("suggested friends: no database for the account, reply dropped");
      return;
    }
    // All contacts are written in one job of the queue, over its own connection. The names are
    // collected by reference in the reply's order and used only after the job reports that it ran.
    const bool ran = queue->inDatabase([&](database::Connection& db) {
      for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) continue;
        const QJsonObject item = entry.toObject();
        const QJsonValue userName = item.value(QStringLiteral("userName"));
        const QJsonValue userId = item.value(QStringLiteral("userId"));
        // An entry without a text name or without an id is skipped alone; the rest of the reply
        // still counts.
        if (!userName.isString() || userId.isUndefined() || userId.isNull()) continue;
        names.append(userName.toString());
        Contact::autoAddContact(
            userName.toString(), platform::checkedInt64(userId), item.value(QStringLiteral("nickname")).toString(),
            item.value(QStringLiteral("photoKey")).toString(), item.value(QStringLiteral("bio")).toString(), db);
      }
    });
    if (!ran) {
      DLogWarn("suggested friends: database unavailable, reply dropped");
      return;
    }
  }
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // Reached only once the contacts are written, so a database failure never replaces the old
  // names.
  prefs.setPhoneRecommendContacts(names, accountName);
  prefs.setPhoneRecommendContactsUpdateTime(systemNow(), accountName);
}

void SuggestedFriendManager::receiveAppDidBecomeActive(const platform::Notification&) {
  // With no earlier activation the gap does not apply. A difference of 599 seconds returns here,
  // one of 600 refreshes.
  if (lastUpdateTime_ && MiscUtil::secondsBetweenDate(*lastUpdateTime_, networkNow()) < kActivationRefreshGapSeconds)
    return;
  // Set before the request and whatever its outcome, so a failed refresh also waits out the gap.
  lastUpdateTime_ = systemNow();
  updateRecommandFriendFromServer();
}
