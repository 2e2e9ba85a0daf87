// DNMRIMMessageReceiveServicer core: state, queues, caches, automatic adding, timer, start/stop.
#include "core/receiving/DNMRIMMessageReceiveServicer.h"

#include <utility>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/BlockTimer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace receiving {
// Kept with the installation; the factory in force when a servicer is made.
DNMRIMMessageReceiveServicer::AutoDeleteFactory currentAutoDeleteFactory();
}  // namespace receiving

namespace {

// Stored beside a tried account name; autoAddContactByName tests whether the name is present, not
// this text.
constexpr const char* kAutoAddDone = "Done";
constexpr const char* kDefaultGroupName = "Default Group Name";
// GroupInfo relation of a member.
constexpr qint32 kMemberRelation = 1;

using foundation::kTypeHidden;

constexpr int kBusinessRoomType = 3;
constexpr int kPersonalRoomType = 0;

QString idKey(qint64 id) {
  return QString::number(id);
}

// Every version of a group's key shares the group's prefix.
QString groupEncryptKeyPrefix(qint64 groupId) {
  // The closing underscore keeps groups apart: the prefix of group 1 does not match
  // "group_encrypt_key_12_3", so dropping the keys of group 1 leaves those of group 12.
  return QStringLiteral("group_encrypt_key_%1_").arg(groupId);
}

QString groupEncryptKeyName(qint64 groupId, qint64 keyVersion) {
  return groupEncryptKeyPrefix(groupId) + QString::number(keyVersion);
}

// Null when the account has no such servicer or when it does not offer this interface, so callers
// test the result before sending requests.
std::shared_ptr<engine::RetainedMessageRequests> retainedRequests(const QString& accountName) {
  return std::dynamic_pointer_cast<engine::RetainedMessageRequests>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(accountName));
}

// The stored twin of a row, hidden rows included; broadcast rows live in a table of their own
// and are not handled here.
std::shared_ptr<MessageProtocol> readStoredTwin(const DNMRIMMessageReceiveServicer::RowPtr& row,
                                                database::Connection& db) {
  if (!row) return nullptr;
  if (auto chat = std::dynamic_pointer_cast<Chat>(row)) return Chat::readEvenHide(chat->chatId(), db);
  // Tested before GroupChat: a broadcast row that also passed as a GroupChat would otherwise be
  // looked up in the wrong table.
  if (std::dynamic_pointer_cast<BroadcastChat>(row)) return nullptr;
  if (auto group = std::dynamic_pointer_cast<GroupChat>(row)) return GroupChat::readEvenHide(group->chatId(), db);
  return nullptr;
}

}  // namespace

// The timer is left to launchSchedule, because its callback needs weak_from_this(), which stays
// empty until a shared_ptr owns the servicer.
DNMRIMMessageReceiveServicer::DNMRIMMessageReceiveServicer()
    : syncQueue_(platform::DispatchQueue::create(QString::fromLatin1(kSyncQueueLabel))),
      internalQueue_(platform::DispatchQueue::create(QString::fromLatin1(kInternalQueueLabel))),
      saveMessageQueue_(platform::DispatchQueue::create(QString::fromLatin1(kSaveMessageQueueLabel))),
      messageDeleteDispatchQueue_(platform::DispatchQueue::create(QString::fromLatin1(kMessageDeleteQueueLabel))) {
  // The area may keep the reference; it must not reach for shared_from_this() before the
  // servicer is held by its owner.
  if (const AutoDeleteFactory factory = receiving::currentAutoDeleteFactory()) autoDelete_ = factory(*this);
}

DNMRIMMessageReceiveServicer::~DNMRIMMessageReceiveServicer() {
  // Covers a servicer released without terminateSchedule; after that call the pointer is already
  // null.
  if (secTimer_) secTimer_->invalidate();
  DLogDebug("TRACE_Servicer_Dealloc %s", "dealloc");
}

// Starts the auto-delete area, then the one-second timer that drives it through onSecTimer. A
// repeated call reaches the area again but keeps the timer already held.
void DNMRIMMessageReceiveServicer::launchSchedule() {
  if (autoDelete_) autoDelete_->autoDelete_StartLaunch();

  std::shared_ptr<foundation::BlockTimer> timer;
  {
    // Test and creation share one lock, so two racing callers cannot each make a timer.
    std::lock_guard lock(queueMutex_);
    if (secTimer_) return;
    std::weak_ptr<DNMRIMMessageReceiveServicer> weak = weak_from_this();
    // The servicer owns the timer and the timer owns this callback, so a strong capture would keep
    // both alive for good. Locking on each tick holds the servicer just while the tick runs.
    secTimer_ = foundation::BlockTimer::cht_timerWithTimeInterval(1.0, true, [weak](foundation::BlockTimer&) {
      if (auto self = weak.lock()) self->onSecTimer();
    });
    timer = secTimer_;
  }
  // The timer runs on the main thread's event loop; the caller never waits for it. A timer that
  // was invalidated before this runs is not scheduled.
  platform::DispatchQueue::main()->async([timer] { timer->schedule(); });
}

// Ends the servicer's work: with the internal queue gone, isTerminated turns true, new tasks are
// refused and tasks already queued are dropped when their turn comes. launchSchedule makes a new
// timer but no new queues.
void DNMRIMMessageReceiveServicer::terminateSchedule() {
  std::shared_ptr<foundation::BlockTimer> timer;
  {
    std::lock_guard lock(queueMutex_);
    syncQueue_.reset();
    internalQueue_.reset();
    // Taken out under the lock and invalidated after it, so queueMutex_ is not held while the
    // timer or the auto-delete area runs its own code.
    timer = std::exchange(secTimer_, nullptr);
  }
  if (timer) timer->invalidate();
  if (autoDelete_) autoDelete_->autoDelete_terminate();
}

bool DNMRIMMessageReceiveServicer::isTerminated() const {
  // The missing internal queue is itself the mark of termination; there is no separate flag to
  // keep in step.
  return !internalQueue();
}

DNMRIMMessageReceiveServicer::Ptr DNMRIMMessageReceiveServicer::runningServicer(
    const std::weak_ptr<DNMRIMMessageReceiveServicer>& weak) {
  // The strong pointer keeps the servicer alive while the caller uses it. A destroyed servicer
  // gives null silently, a terminated one gives null with a log line.
  auto self = weak.lock();
  if (!self || !self->isTerminated()) return self;
  DLogDebug("receive servicer of %@ terminated, reply dropped", self->userName());
  return nullptr;
}

void DNMRIMMessageReceiveServicer::onSecTimer() {
  if (autoDelete_) autoDelete_->autoDelete_timerFire();
}

bool DNMRIMMessageReceiveServicer::isTimerRunning() const {
  std::lock_guard lock(queueMutex_);
  return secTimer_ && secTimer_->isValid();
}

bool DNMRIMMessageReceiveServicer::needUIUpdate() const {
  const QString name = userName();
  // True for the servicer of the signed-in account. The empty test matters when nobody is signed
  // in: two empty names would otherwise match.
  return !name.isEmpty() && name == LoginManager::instance().loginAccountName();
}

QStringList DNMRIMMessageReceiveServicer::splitTopic(const QString& topic) {
  // Empty parts are kept, so positions stay fixed: "a//b" gives "a", "" and "b".
  return topic.split(QLatin1Char('/'));
}

bool DNMRIMMessageReceiveServicer::checkChatBeDelete(const RowPtr& row, database::Connection& db) {
  // Only the stored kind is needed: a narrower read than the whole row, done for every message.
  std::optional<int> kind;
  if (auto chat = std::dynamic_pointer_cast<Chat>(row)) {
    kind = Chat::storedMessageType(chat->chatId(), db);
  } else if (std::dynamic_pointer_cast<BroadcastChat>(row)) {
    return false;
  } else if (auto group = std::dynamic_pointer_cast<GroupChat>(row)) {
    kind = GroupChat::storedMessageType(group->chatId(), db);
  }
  // A null row, or one of another class, leaves the kind unset, which compares unequal to the
  // hidden kind and so counts as not deleted.
  return kind == kTypeHidden;
}

void DNMRIMMessageReceiveServicer::deleteChat(const RowPtr& row, database::Connection& db) {
  // The deletion goes through the stored record, not the row passed in. With no stored twin, or
  // for a broadcast row, both casts below give null and nothing happens.
  const auto stored = readStoredTwin(row, db);
  if (auto chat = std::dynamic_pointer_cast<Chat>(stored)) {
    chat->deleteWithDB(db);
  } else if (auto group = std::dynamic_pointer_cast<GroupChat>(stored)) {
    group->deleteWithDB(db);
  }
}

void DNMRIMMessageReceiveServicer::showInAppNotification(const RowPtr&) {}

// The cache lock is held across the read so that a removal from another queue waits for the
// fill and is never undone by it.
DNMRIMMessageReceiveServicer::GroupInfoPtr DNMRIMMessageReceiveServicer::getGroupInfoFromCacheOrDB(
    std::optional<qint64> groupId, database::Connection& db) {
  if (!groupId) return nullptr;
  const QString key = idKey(*groupId);
  std::lock_guard lock(cacheMutex_);
  // An absent key yields a null pointer, so this one test covers both cases. Callers share the
  // cached object: a change made through one pointer is seen through the others.
  if (const auto cached = groupCache_.value(key)) return cached;
  GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db);
  // A miss is not remembered, so a group stored later, as by autoAddGroupID, is found by the next
  // lookup.
  if (group) groupCache_.insert(key, group);
  return group;
}

DNMRIMMessageReceiveServicer::ChatRoomPtr DNMRIMMessageReceiveServicer::getChatroomFromCacheOrDB(
    std::optional<qint64> roomId, database::Connection& db) {
  if (!roomId) return nullptr;
  const QString key = idKey(*roomId);
  // Held across the read for the same reason as in the group lookup; a miss is likewise not
  // cached.
  std::lock_guard lock(cacheMutex_);
  if (const auto cached = chatRoomCache_.value(key)) return cached;
  ChatRoomPtr room = ChatRoom::readByID(roomId, db);
  if (room) chatRoomCache_.insert(key, room);
  return room;
}

DNMRIMMessageReceiveServicer::ChatRoomPtr DNMRIMMessageReceiveServicer::getChatroomFromCacheOrDBByName(
    const QString& accountName, database::Connection& db) {
  {
    std::lock_guard lock(cacheMutex_);
    // The cache is keyed by room id, so a name needs a scan, matched exactly as written. The const
    // view keeps the Qt container from detaching, which would copy it.
    for (const ChatRoomPtr& room : std::as_const(chatRoomCache_)) {
      if (room && room->ownContact && room->ownContact->accountName == accountName) return room;
    }
  }
  // Creating a contact and a room may notify observers on this thread, which may empty the
  // caches: the lock is not held here.
  const qint64 type = Contact::checkAccountNameIsBusinessAccount(accountName) ? kBusinessRoomType : kPersonalRoomType;
  // Reached when no cached room matches. A business account gets room type 3, another account type
  // 0.
  ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(accountName, type, db);
  // A room without an id has no cache key and is reported as a failure.
  if (!room || !room->chatRoomId()) return nullptr;
  // The lock was free during the creation, so another queue may have cached this room meanwhile;
  // the insert then replaces that entry.
  std::lock_guard lock(cacheMutex_);
  chatRoomCache_.insert(idKey(*room->chatRoomId()), room);
  return room;
}

QString DNMRIMMessageReceiveServicer::getGroupEncryptKeyCache(std::optional<qint64> groupId,
                                                              std::optional<qint64> keyVersion) const {
  // An empty text stands for a missing id or version as well as for a key that is not cached;
  // callers cannot tell these apart.
  if (!groupId || !keyVersion) return {};
  std::lock_guard lock(cacheMutex_);
  if (!groupEncryptKeyCache_) return {};
  return groupEncryptKeyCache_->value(groupEncryptKeyName(*groupId, *keyVersion));
}

void DNMRIMMessageReceiveServicer::setGroupEncryptKeyCache(qint64 groupId, qint64 keyVersion, const QString& key) {
  std::lock_guard lock(cacheMutex_);
  if (!groupEncryptKeyCache_) groupEncryptKeyCache_.emplace();
  groupEncryptKeyCache_->insert(groupEncryptKeyName(groupId, keyVersion), key);
}

void DNMRIMMessageReceiveServicer::removeChatroomCache(std::optional<qint64> roomId) {
  if (!roomId) return;
  std::lock_guard lock(cacheMutex_);
  chatRoomCache_.remove(idKey(*roomId));
}

void DNMRIMMessageReceiveServicer::removeGroupInfoCache(std::optional<qint64> groupId) {
  if (!groupId) return;
  std::lock_guard lock(cacheMutex_);
  groupCache_.remove(idKey(*groupId));
}

void DNMRIMMessageReceiveServicer::removeGroupEncryptKeyCache(std::optional<qint64> groupId) {
  if (!groupId) return;
  std::lock_guard lock(cacheMutex_);
  if (!groupEncryptKeyCache_) return;
  // Drops every cached version of the group at once: for group 7, versions 1 and 2 both start with
  // "group_encrypt_key_7_".
  const QString prefix = groupEncryptKeyPrefix(*groupId);
  groupEncryptKeyCache_->removeIf([&prefix](const auto& entry) { return entry.key().startsWith(prefix); });
}

// Empties the four caches under one lock, so no other user of them sees some emptied and others
// not. Clearing the add marks lets autoAddContactByName try the same names again. The remind list
// and the key times are left as they are.
void DNMRIMMessageReceiveServicer::forgetPageCaches() {
  std::lock_guard lock(cacheMutex_);
  chatRoomCache_.clear();
  groupCache_.clear();
  if (groupEncryptKeyCache_) groupEncryptKeyCache_->clear();
  autoAddCheckCache_.clear();
}

// Does the work for the other overloads: marks the name, adds the contact, then asks the service
// for its profile. The caller supplies the open database handle.
void DNMRIMMessageReceiveServicer::autoAddContactByName(const QString& accountName, const QString& displayName,
                                                        const QString& photoKey, std::optional<qint64> userId,
                                                        database::Connection& db) {
  if (accountName.isEmpty()) return;
  {
    // Marked before the add, so that one name is tried once even when two callers race.
    std::lock_guard lock(cacheMutex_);
    if (autoAddCheckCache_.contains(accountName)) return;
    autoAddCheckCache_.insert(accountName, QString::fromLatin1(kAutoAddDone));
  }
  // When nothing is added, the profile request is skipped but the mark stays, so later calls for
  // this name return early until the marks are cleared.
  if (!Contact::autoAddContact(accountName, userId, displayName, photoKey, QString(), db)) return;
  if (const auto retained = retainedRequests(userName())) {
    retained->getProfileFromServerByName(accountName.toLower());
  } else {
    DLogDebug("%s no retained-message servicer for %@", "autoAddContactByName", userName());
  }
}

void DNMRIMMessageReceiveServicer::autoAddContactByName(const QString& accountName, const QString& displayName,
                                                        const QString& photoKey, database::Connection& db) {
  autoAddContactByName(accountName, displayName, photoKey, std::nullopt, db);
}

// For callers without a database handle: looks up the account's write queue and runs the add on
// it.
void DNMRIMMessageReceiveServicer::autoAddContactByName(const QString& accountName, const QString& displayName,
                                                        const QString& photoKey) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  if (!queue) {
    DLogDebug("%s no database for %@", "autoAddContactByName", userName());
    return;
  }
  // The block captures by reference, which relies on inDatabase finishing it before returning.
  queue->inDatabase(
      [&](database::Connection& db) { autoAddContactByName(accountName, displayName, photoKey, std::nullopt, db); });
}

void DNMRIMMessageReceiveServicer::autoAddContactByName(const QString& accountName, const QString& displayName) {
  autoAddContactByName(accountName, displayName, QString());
}

// True means that the group is stored or that there was no id to add; false means that the new row
// could not be written. Callers can thus treat a message without a group as no failure.
bool DNMRIMMessageReceiveServicer::autoAddGroupID(std::optional<qint64> groupId, int groupType,
                                                  database::Connection& db) {
  if (!groupId) return true;
  // This lookup also fills the cache when the group is already stored.
  if (getGroupInfoFromCacheOrDB(groupId, db)) return true;

  // Read once, so that the update time and the confirm date of the new row are equal.
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  auto group = std::make_shared<GroupInfo>();
  group->groupId = groupId;
  group->groupName = QString::fromLatin1(kDefaultGroupName);
  group->lastUpdateTime = now;
  group->confirmDate = now;
  group->lastReceiveMessageId = -1;
  group->lastReceiveAnnounceId = -1;
  group->joinStaus = 1;
  group->highlight = 1;
  group->type = groupType;
  // The service delivered the account a message of the group: it is a member. A group it is not
  // in neither notifies nor counts as one it chats in, so its first messages would stay silent
  // until the group's data arrived; that data corrects the relation should it differ.
  group->relation = kMemberRelation;
  // The new group is not put into the cache here; the next lookup reads the stored row and caches
  // it.
  if (!group->createWithDB(db)) {
    DLogWarn("auto create group %lu not stored", *groupId);
    return false;
  }
  DLogInfo("auto create group %lu", *groupId);

  // Servicers of accounts other than the signed-in one add the group without telling the
  // interface.
  if (needUIUpdate()) MessageHooks::postMessageReadUpdate();

  if (const auto retained = retainedRequests(userName())) {
    // The servicer applies the service's answer to the stored row, which it reads from the read
    // pool: the row must be committed first. The handle's write is still open here (a page's
    // transaction), so the requests wait for the write queue's current work.
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
    // The wait must not happen on the calling thread: that thread is still inside the write the
    // wait is for, and would block itself.
    platform::DispatchQueue::global()->async([retained, group, queue] {
      // The empty block has no work of its own; getting its turn shows that the earlier write has
      // ended. Without a queue the requests go out at once.
      if (queue) queue->inDatabase([](database::Connection&) {});
      retained->getChatRoomInfoAndUpdateByObject(group);
      retained->getChatRoomMemberListAndUpdateByObject(group);
    });
  } else {
    DLogDebug("%s no retained-message servicer for %@", "autoAddGroupID", userName());
  }
  return true;
}

bool DNMRIMMessageReceiveServicer::autoAddGroupID(std::optional<qint64> groupId, int groupType) {
  if (!groupId) return true;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  if (!queue) {
    DLogDebug("%s no database for %@", "autoAddGroupID", userName());
    return false;
  }
  // Stays false unless the block below reports success; the block has run by the time the value is
  // returned.
  bool stored = false;
  queue->inDatabase([&](database::Connection& db) { stored = autoAddGroupID(groupId, groupType, db); });
  return stored;
}

QStringList DNMRIMMessageReceiveServicer::remindOthersArray() {
  std::lock_guard lock(cacheMutex_);
  // The first read sets up an empty list. Callers receive a copy, so changes go back through
  // setRemindOthersArray.
  if (!remindOthersArray_) remindOthersArray_.emplace();
  return *remindOthersArray_;
}

void DNMRIMMessageReceiveServicer::setRemindOthersArray(const QStringList& keys) {
  std::lock_guard lock(cacheMutex_);
  remindOthersArray_ = keys;
}

platform::DispatchQueue::Ptr DNMRIMMessageReceiveServicer::internalQueue() const {
  std::lock_guard lock(queueMutex_);
  // The caller gets its own reference, so the queue outlives a terminateSchedule that runs right
  // after this.
  return internalQueue_;
}

// Termination is checked twice: when posting, and again in runningServicer when the task's turn
// comes, as the servicer may end in between. The reference passed to the task is valid during the
// call, because self is held until it returns.
void DNMRIMMessageReceiveServicer::asyncOnInternalQueue(std::function<void(DNMRIMMessageReceiveServicer&)> task) {
  const auto queue = internalQueue();
  if (!queue) {
    DLogDebug("%s servicer of %@ terminated, task dropped", "asyncOnInternalQueue", userName());
    return;
  }
  std::weak_ptr<DNMRIMMessageReceiveServicer> weak = weak_from_this();
  queue->async([weak, task = std::move(task)] {
    if (auto self = runningServicer(weak)) task(*self);
  });
}

// Test and insert happen under one lock, so of two callers racing with the same id exactly one
// gets true. Calling hasGetKeyFlag first and adding afterwards would not give that guarantee.
bool DNMRIMMessageReceiveServicer::addGetKeyFlag(const QString& requestId) {
  std::lock_guard lock(keyFlagMutex_);
  if (getKeyFlag_.contains(requestId)) return false;
  getKeyFlag_.insert(requestId);
  return true;
}

bool DNMRIMMessageReceiveServicer::hasGetKeyFlag(const QString& requestId) const {
  std::lock_guard lock(keyFlagMutex_);
  return getKeyFlag_.contains(requestId);
}

// After this, addGetKeyFlag accepts the id again.
void DNMRIMMessageReceiveServicer::removeGetKeyFlag(const QString& requestId) {
  std::lock_guard lock(keyFlagMutex_);
  getKeyFlag_.remove(requestId);
}

// Works like addGetKeyFlag on a set of its own, so one id can be flagged in both without conflict.
bool DNMRIMMessageReceiveServicer::addAskKeyFlag(const QString& requestId) {
  std::lock_guard lock(keyFlagMutex_);
  if (askKeyFlag_.contains(requestId)) return false;
  askKeyFlag_.insert(requestId);
  return true;
}

bool DNMRIMMessageReceiveServicer::hasAskKeyFlag(const QString& requestId) const {
  std::lock_guard lock(keyFlagMutex_);
  return askKeyFlag_.contains(requestId);
}

void DNMRIMMessageReceiveServicer::removeAskKeyFlagsWithPrefix(const QString& prefix) {
  std::lock_guard lock(keyFlagMutex_);
  // The loop has no step of its own: erase returns the next position, and stepping an erased
  // iterator would be invalid. An empty prefix matches every flag and clears the set.
  for (auto it = askKeyFlag_.begin(); it != askKeyFlag_.end();) {
    if (it->startsWith(prefix)) {
      it = askKeyFlag_.erase(it);
    } else {
      ++it;
    }
  }
}

void DNMRIMMessageReceiveServicer::setSaveKeyTime(const QString& peer, const QString& keyId, double time) {
  std::lock_guard lock(keyFlagMutex_);
  // Peer "a" with key "5" is kept under "a_5"; a later time for the same pair replaces the earlier
  // one. The map shares keyFlagMutex_ with the flag sets.
  saveKeyTimeCache_.insert(QStringLiteral("%1_%2").arg(peer, keyId), time);
}
