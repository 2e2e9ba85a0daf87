/*
 * Turns row pushes from any thread into one notification per room. A push becomes a filing keyed
 * by room text and chat id text, which goes to the serial notify queue directly or through the
 * batch open on the pushing thread. A repeating timer queues the flush on that same queue, where
 * it takes the collected rows, looks up each room and posts, so the row maps need no lock. Expiry
 * re-checks work the same way on the delete queue with their own pending set, and a generation
 * counter raised by reset() voids those already queued. State reached from several threads is
 * atomic or has its own mutex.
 */
#include "core/engine/IMManager.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groups/MessageReadAgain.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/rooms/Tag.h"
#include "core/session/LoginManager.h"
#include "platform/DesktopNotifications.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

using namespace engine::hub;
using platform::DispatchQueue;
using platform::NotificationCenter;

namespace {

// Longest wait of an expiry re-check; a longer one is as good as never and only risks overflow.
constexpr double kMaxRecheckDelaySeconds = 365.0 * 24 * 3600;

std::mutex& factoryMutex() {
  static std::mutex mutex;
  return mutex;
}
// Read and written only with factoryMutex() held.
IMManager::DataTransferHandlerFactory& factorySlot() {
  static IMManager::DataTransferHandlerFactory factory;
  return factory;
}

QString signedInAccount() {
  return LoginManager::instance().loginAccountName();
}

// Rows without a chat id share the text "(null)", so within one room and tick the last of them
// replaces the others.
QString chatIdText(std::optional<qint64> chatId) {
  return chatId ? QString::number(*chatId) : QStringLiteral("(null)");
}

// Room keys; the class tests run in this order, so a broadcast row is a group row as well. Made
// for every row the hub is told of: appended, the same texts as the room formats give.
std::optional<QString> roomKeyOf(const MessageProtocol& record, bool changedRow) {
  const int room = record.chatroomId.value_or(0);
  const auto group = [room] { return QLatin1String("chatroom#") + QString::number(room); };
  // Only a changed row gets the broadcast key. A broadcast row of room 7 is filed under
  // "broadcast#7" when changed but under "chatroom#7" when it arrives, and flush() looks for the
  // broadcast prefix among the changed rows only.
  if (changedRow && dynamic_cast<const BroadcastChat*>(&record))
    return QLatin1String("broadcast#") + QString::number(room);
  if (dynamic_cast<const GroupChat*>(&record)) return group();
  if (dynamic_cast<const Chat*>(&record)) return QString::number(room);
  if (const auto* photo = dynamic_cast<const AlbumMedia*>(&record))
    return photo->isGroup() ? group() : QString::number(room);
  // Without a key the push methods drop the row.
  return std::nullopt;
}

// The caller has already tested the prefix. "chatroom#42" gives 42; a rest that is not an int
// gives 0.
int roomNumber(const QString& key, const QString& prefix) {
  return key.mid(prefix.size()).toInt();
}

bool canBeRechecked(const MessageProtocol& record) {
  return dynamic_cast<const GroupChat*>(&record) || dynamic_cast<const Chat*>(&record) ||
         dynamic_cast<const AlbumMedia*>(&record);
}

// Moves a QObject made off the main thread onto it, so that its events run there.
void moveToMainThread(QObject* object) {
  // Qt lets an object be moved only from the thread it lives in, so this must run on the thread
  // that made the object. Without an application object it stays where it is.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && object->thread() != app->thread()) object->moveToThread(app->thread());
}

std::shared_ptr<platform::DesktopNotifications> makeNotifications() {
  auto* notifications = new platform::DesktopNotifications();
  moveToMainThread(notifications);
  // Whoever drops the last reference, the object goes on its own thread.
  return std::shared_ptr<platform::DesktopNotifications>(notifications,
                                                         [](platform::DesktopNotifications* n) { n->deleteLater(); });
}

}  // namespace

namespace {
std::atomic<IMManager*> madeHub{nullptr};
}  // namespace

// Never triggers construction. The pointer is stored before the hook and the observer are
// registered, so another thread can get the hub here while instance() is still finishing.
IMManager* IMManager::existing() {
  return madeHub.load();
}

IMManager& IMManager::instance() {
  // The static's initialiser runs once and concurrent first callers wait for it, so the hook and
  // the observer are registered a single time. Code inside the lambda has to use `created`:
  // calling instance() there would re-enter the initialisation.
  static IMManager* const hub = [] {
    auto* created = new IMManager();
    madeHub.store(created);
    // The hub lives as long as the process: the records hold it without owning it.
    MessageHooks::setMessageUpdateHub(std::shared_ptr<MessageUpdateHub>(created, [](MessageUpdateHub*) {}));
    NotificationCenter::defaultCenter().addObserver(foundation::kUserLogoutNotification, QVariant(), nullptr,
                                                    [created](const platform::Notification&) { created->reset(); });
    return created;
  }();
  return *hub;
}

IMManager::IMManager()
    : notifications_(makeNotifications()),
      messageNotifyQueue_(DispatchQueue::create(kMessageNotifyQueueLabel)),
      keyProcessQueue_(DispatchQueue::create(kKeyProcessQueueLabel)),
      messageDeleteDispatchQueue_(DispatchQueue::create(kMessageDeleteQueueLabel)),
      internalQueue_(DispatchQueue::create(kInternalQueueLabel)) {
  // The flush timer runs on the main thread's event loop and is never stopped.
  notifyTimer_ = new QTimer();
  notifyTimer_->setInterval(kNotifyIntervalMs);
  // With the timer as context object, the slot runs on whichever thread the timer lives in, also
  // after the move below.
  QObject::connect(notifyTimer_, &QTimer::timeout, notifyTimer_, [this] { processNotify(); });
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    moveToMainThread(notifyTimer_);
    // A QTimer can be started only from its own thread, so after the move the start is queued to
    // that thread's event loop.
    QMetaObject::invokeMethod(notifyTimer_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
  } else {
    notifyTimer_->start();
  }

  // A factory registered before the hub exists is used here; otherwise dataHandler() tries again
  // when asked. The factory runs with this mutex held and inside the hub's construction, so it
  // must call neither setDataTransferHandlerFactory() nor instance().
  std::lock_guard lock(factoryMutex());
  if (factorySlot()) dataHandler_ = factorySlot()();
}

// --- Rows for the interface ---

void IMManager::fileRow(RoomRows& rooms, const QString& roomKey, const QString& chatIdText, PendingRow row) {
  // The same row pushed again before a tick replaces the earlier object.
  rooms[roomKey].insert(chatIdText, std::move(row));
}

// Null while no batch is open on the thread. The outermost PushBatch allocates it and takes it
// away again.
thread_local IMManager::OpenBatch* IMManager::openBatch_ = nullptr;

// Must run on the notify queue, since the two maps have no lock. It moves the row out, so a filing
// can be used once.
void IMManager::fileOnQueue(Filing& filing) {
  fileRow(filing.changed ? messageNeedUpdateQueue_ : messageIncomingQueue_, filing.roomKey, filing.chatIdText,
          std::move(filing.row));
}

void IMManager::file(Filing filing) {
  if (openBatch_) {
    // fileBatch() is static and learns the hub from here; a batch whose hub is still null has had
    // no row pushed.
    openBatch_->hub = this;
    openBatch_->filings.push_back(std::move(filing));
    return;
  }
  messageNotifyQueue_->async([this, filing = std::move(filing)]() mutable { fileOnQueue(filing); });
}

void IMManager::fileBatch(std::unique_ptr<OpenBatch> batch) {
  if (!batch || !batch->hub || batch->filings.empty()) return;
  IMManager* hub = batch->hub;
  // One task for the whole batch, so a flush on this serial queue sees all of its rows or none.
  // The raw hub pointer stays valid because the hub is never destroyed.
  hub->messageNotifyQueue_->async([hub, filings = std::move(batch->filings)]() mutable {
    for (Filing& filing : filings) hub->fileOnQueue(filing);
  });
}

IMManager::HeldRows::HeldRows() = default;

IMManager::HeldRows::~HeldRows() {
  delete rows_;
}

// The source is left null, otherwise both destructors would delete the same batch.
IMManager::HeldRows::HeldRows(HeldRows&& other) noexcept : rows_(std::exchange(other.rows_, nullptr)) {}

IMManager::HeldRows& IMManager::HeldRows::operator=(HeldRows&& other) noexcept {
  if (this != &other) {
    // Rows held here before the assignment are dropped unannounced.
    delete rows_;
    rows_ = std::exchange(other.rows_, nullptr);
  }
  return *this;
}

void IMManager::HeldRows::announce() {
  // The holder is emptied first, so a second announce() passes null and files nothing.
  fileBatch(std::unique_ptr<OpenBatch>(std::exchange(rows_, nullptr)));
}

bool IMManager::inAnnouncedTransaction(database::DatabaseQueue& queue,
                                       const std::function<void(database::Connection&, bool& rollback)>& work) {
  // Declared outside the lambda so that it outlives the batch, which closes into it before
  // inTransaction() returns and the outcome is known.
  HeldRows rows;
  const bool committed = queue.inTransaction([&](database::Connection& db, bool& rollback) {
    // The batch is tied to the thread that runs the lambda, so `work` has to push its rows from
    // that thread. If that thread already has a batch open, this one joins it, `rows` stays empty,
    // and the outer batch decides when the rows are filed.
    const PushBatch batch(&rows);
    work(db, rollback);
  });
  if (committed) rows.announce();
  return committed;
}

// Only the first batch on a thread allocates and later closes; for a nested one `holdInto` has no
// effect.
IMManager::PushBatch::PushBatch(HeldRows* holdInto) : outer_(openBatch_ == nullptr), holdInto_(holdInto) {
  if (outer_) openBatch_ = new OpenBatch();
}

IMManager::PushBatch::~PushBatch() {
  if (!outer_) return;
  std::unique_ptr<OpenBatch> batch(openBatch_);
  // Cleared before filing, so later pushes on this thread go straight to the queue. A batch must
  // be destroyed on the thread that opened it, because the pointer is per thread.
  openBatch_ = nullptr;
  if (holdInto_) {
    // Rows held before from an earlier batch stay ahead of these.
    if (!holdInto_->rows_) {
      holdInto_->rows_ = batch.release();
    } else if (batch->hub) {
      // The batch held first may have been empty and without a hub, so the hub is taken from this
      // one. Held rows A, B and a new C end as A, B, C; if C has the room and chat id of A, it is
      // filed last and wins.
      holdInto_->rows_->hub = batch->hub;
      for (Filing& filing : batch->filings) holdInto_->rows_->filings.push_back(std::move(filing));
    }
    return;
  }
  fileBatch(std::move(batch));
}

void IMManager::pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return;
  const std::optional<QString> roomKey = roomKeyOf(*record, true);
  if (!roomKey) return;
  file({true, *roomKey, chatIdText(record->chatId()), PendingRow{record, nullptr, signedInAccount()}});
}

void IMManager::pushMessageIncommingInQueue(const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return;
  const std::optional<QString> roomKey = roomKeyOf(*record, false);
  if (!roomKey) return;
  file({false, *roomKey, chatIdText(record->chatId()), PendingRow{record, nullptr, signedInAccount()}});
}

void IMManager::pushMessageIncommingInQueue(const std::shared_ptr<Announce>& record) {
  if (!record) return;
  // An announcement is filed in the form of a person's room, so flush() finds its room through
  // ChatRoom. It travels in the `announce` member, which rowsOf() uses when `message` is null.
  const QString roomKey = platform::stringWithFormat(kPersonRoomFormat, record->chatroomId.value_or(0));
  file({false, roomKey, chatIdText(record->chatId()), PendingRow{nullptr, record, signedInAccount()}});
}

void IMManager::postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) {
  // Tested as unsigned, so a negative type is out of range too.
  if (static_cast<unsigned>(type) > kUpdateTypeMax) return;
  QVariantMap userInfo{{kTypeKey, type}};
  // Without a record the chat key is left out entirely. With one, the shared pointer in the map
  // keeps the row alive until the main queue has posted it.
  if (record) userInfo.insert(kChatKey, QVariant::fromValue(record));
  DispatchQueue::main()->async([userInfo] {
    NotificationCenter::defaultCenter().post(foundation::kMessageUpdatedImmediateNotification, QVariant(), userInfo);
  });
}

void IMManager::postAnnounceUpdateNotification(const std::shared_ptr<Announce>& record, int type) {
  // With a 32-bit int, -1 becomes 4294967295 here and fails the test just as 5 does.
  if (static_cast<unsigned>(type) > kUpdateTypeMax) return;
  QVariantMap userInfo{{kTypeKey, type}};
  if (record) userInfo.insert(kChatKey, QVariant::fromValue(record));
  DispatchQueue::main()->async([userInfo] {
    NotificationCenter::defaultCenter().post(foundation::kMessageUpdatedImmediateNotification, QVariant(), userInfo);
  });
}

void IMManager::postMessageReadUpdate() {
  needPostSyncRead_.store(true);
}

void IMManager::postGroupReadUpdate(qint64 groupId) {
  const QString account = signedInAccount();
  std::lock_guard lock(groupReadMutex_);
  // Keyed by group id, so ten marks for one group within a tick give one notification, under the
  // account of the latest mark.
  groupReadUpdateQueue_.insert(QString::number(groupId), account);
}

void IMManager::processNotify() {
  messageNotifyQueue_->async([this] { flush(); });
}

// Runs on the notify queue. Arrived rows and group read marks are posted from here synchronously,
// so their observers hold up the queue; the read state and changed rows are handed to the main
// queue.
void IMManager::flush() {
  // Tested and cleared in one step, so a mark set while the flush runs is kept for the next tick.
  if (needPostSyncRead_.exchange(false)) {
    DispatchQueue::main()->async([this] {
      NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification);
      // This queues once more on the main queue, so the read-state update follows the badge
      // refresh as a later task.
      postMessageUpdateNotification(nullptr, kUpdateTypeReadState);
    });
  }

  // Rows of any account but the one signed in now are dropped with the rest.
  const QString account = signedInAccount();
  NotificationCenter& center = NotificationCenter::defaultCenter();

  RoomRows incoming;
  // The swap empties the member even when nobody is signed in; the rows are then freed with the
  // local map.
  incoming.swap(messageIncomingQueue_);
  if (!account.isEmpty()) {
    for (auto it = incoming.cbegin(); it != incoming.cend(); ++it) {
      const QVariantList chats = rowsOf(it.value(), account, true);
      if (chats.isEmpty()) continue;
      QVariant room;
      if (it.key().startsWith(kGroupRoomPrefix)) {
        if (GroupInfoPtr group = GroupInfo::readByGroupID(roomNumber(it.key(), kGroupRoomPrefix)))
          room = QVariant::fromValue(group);
      } else if (ChatRoomPtr chatRoom = ChatRoom::readByID(it.key().toInt())) {
        room = QVariant::fromValue(chatRoom);
      }
      // When the room cannot be read, its rows are lost rather than retried, because they have
      // already left the pending map. Rows of a room still being written must therefore be pushed
      // after the commit, as inAnnouncedTransaction() does.
      if (!room.isValid()) continue;
      center.post(foundation::kMessageIncomingMultiNotification, QVariant(), {{kRoomKey, room}, {kChatsKey, chats}});
    }
  }

  QMap<QString, QString> groupMarks;
  {
    std::lock_guard lock(groupReadMutex_);
    // Taken under the lock but posted after it is released, so an observer may call
    // postGroupReadUpdate() without deadlock.
    groupMarks.swap(groupReadUpdateQueue_);
  }
  for (auto it = groupMarks.cbegin(); it != groupMarks.cend(); ++it) {
    if (account.isEmpty() || it.value() != account) continue;
    bool isNumber = false;
    const qlonglong groupId = it.key().toLongLong(&isNumber);
    if (!isNumber) continue;
    center.post(foundation::kGroupReadUpdateNotification, QVariant(), {{kGroupIDKey, groupId}});
  }

  RoomRows changed;
  changed.swap(messageNeedUpdateQueue_);
  if (!account.isEmpty()) {
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
      const bool broadcast = it.key().startsWith(kBroadcastRoomPrefix);
      // Only broadcast rows are sorted by time here. Other rooms keep the map's order, which
      // compares chat ids as text: "10" comes before "9".
      const QVariantList chats = rowsOf(it.value(), account, broadcast);
      if (chats.isEmpty()) continue;
      QVariant room;
      if (broadcast) {
        if (TagPtr tag = Tag::readByGroupID(roomNumber(it.key(), kBroadcastRoomPrefix)))
          room = QVariant::fromValue(tag);
      } else if (it.key().startsWith(kGroupRoomPrefix)) {
        if (GroupInfoPtr group = GroupInfo::readByGroupID(roomNumber(it.key(), kGroupRoomPrefix)))
          room = QVariant::fromValue(group);
      } else if (ChatRoomPtr chatRoom = ChatRoom::readByID(it.key().toInt())) {
        room = QVariant::fromValue(chatRoom);
      }
      if (!room.isValid()) continue;
      // Posted from the main queue: a new row's own notification, queued there before its change
      // was pushed, reaches the views first, else the change finds no row and the row shows as it
      // was made (a text still sending).
      DispatchQueue::main()->async([room, chats] {
        NotificationCenter::defaultCenter().post(foundation::kMessageUpdatedMultiNotification, QVariant(),
                                                 {{kRoomKey, room}, {kChatsKey, chats}});
      });
    }
  }
}

// The kept pointers refer into `rows`, which must stay unchanged until the list is built. Times of
// 5, none and 3 come out as none, 3, 5, and rows with equal times keep their map order.
QVariantList IMManager::rowsOf(const QMap<QString, PendingRow>& rows, const QString& account, bool sortByTime) {
  std::vector<const PendingRow*> kept;
  for (const PendingRow& row : rows)
    if (row.account == account) kept.push_back(&row);
  if (sortByTime) {
    const auto timeOf = [](const PendingRow* row) -> std::optional<double> {
      return row->message ? row->message->time : row->announce ? row->announce->time : std::nullopt;
    };
    // std::optional orders "no value" before every value.
    std::stable_sort(kept.begin(), kept.end(), [&](const auto* a, const auto* b) { return timeOf(a) < timeOf(b); });
  }
  QVariantList out;
  out.reserve(static_cast<qsizetype>(kept.size()));
  for (const PendingRow* row : kept)
    out.append(row->message ? QVariant::fromValue(row->message) : QVariant::fromValue(row->announce));
  return out;
}

// --- Expiry re-checks ---

void IMManager::checkMessageExpired(const std::shared_ptr<MessageProtocol>& record, double seconds) {
  if (!record || !canBeRechecked(*record)) return;
  // Generation and account are taken at the time of the call, so a reset() or a change of account
  // before the queued work runs is noticed there.
  const quint64 generation = generation_.load();
  const QString account = signedInAccount();
  messageDeleteDispatchQueue_->async([this, record, seconds, generation, account] {
    if (generation != generation_.load()) return;
    const std::optional<qint64> chatId = record->chatId();
    if (!chatId) return;
    // One re-check per chat id (and account) is pending at a time.
    if (!checkExpireQueue_.insert({account, *chatId}).second) return;
    // A row of time 1000 with 60 seconds, checked at 1010.4, gives 1000 + 60 + 3 - 1010.4 = 52.6,
    // cut to 52 s. A missing time counts as 0, which makes the delay negative for present-day
    // clocks, and the re-check is queued at once.
    double delay = std::trunc(record->time.value_or(0) + seconds + kExpireCheckSlackSeconds -
                              platform::NetworkClock::sharedNetworkClock().networkDate());
    if (std::isnan(delay)) delay = 0;
    // Also makes an infinite delay finite, which the conversion to qint64 below needs.
    delay = std::min(delay, kMaxRecheckDelaySeconds);
    const auto recheck = [this, record, id = *chatId, generation, account] {
      recheckExpired(record, id, generation, account);
    };
    if (delay > 0)
      messageDeleteDispatchQueue_->after(std::chrono::milliseconds(static_cast<qint64>(delay) * 1000), recheck);
    else
      messageDeleteDispatchQueue_->async(recheck);
  });
}

void IMManager::recheckExpired(const std::shared_ptr<MessageProtocol>& record, qint64 chatId, quint64 generation,
                               const QString& account) {
  // After a reset the pending set was emptied and this re-check no longer counts.
  if (generation != generation_.load()) return;
  // Another account's row is never read from the account signed in now.
  if (signedInAccount() == account) {
    // The captured record may be out of date by now, so the freshly read row is the one judged and
    // pushed.
    const std::shared_ptr<MessageProtocol> fresh = messagereread::readShown(*record);
    if (fresh && fresh->checkChatIsExpired()) pushMessageNeedUpdateInQueue(fresh);
  }
  // Erased even when the account differs or nothing was pushed, or this id could not be re-checked
  // again. The early return above skips it on purpose: after a reset the same pair may belong to a
  // newer re-check.
  checkExpireQueue_.erase({account, chatId});
}

void IMManager::reset() {
  DLogDebug(kResetLog);
  // Raised before anything is cleared, so re-checks already queued stop at their generation test
  // whether or not the set has been emptied yet.
  generation_.fetch_add(1);
  needPostSyncRead_.store(false);
  {
    std::lock_guard lock(groupReadMutex_);
    groupReadUpdateQueue_.clear();
  }
  // Queued behind every push made before the reset, ahead of every push made after it.
  messageNotifyQueue_->async([this] {
    messageNeedUpdateQueue_.clear();
    messageIncomingQueue_.clear();
  });
  // The set belongs to this queue, so it is cleared there and not on the calling thread.
  messageDeleteDispatchQueue_->async([this] { checkExpireQueue_.clear(); });
  // The chats of the account signed out have nothing more to tell on this desktop.
  std::shared_ptr<platform::DesktopNotifications> notifications;
  {
    std::lock_guard lock(notificationsMutex_);
    // The notifier is copied under the lock and called outside it. The copy keeps it alive if
    // setDesktopNotifications() replaces it meanwhile, and the call cannot block on this mutex.
    // The show and withdraw methods below do the same.
    notifications = notifications_;
  }
  if (notifications) notifications->withdrawAll();
}

// --- Reactions ---

void IMManager::pushFeedbackMessageIncomming(const std::shared_ptr<FeedbackMessage>& record,
                                             const std::optional<QJsonObject>& newRecord) {
  if (!record || !newRecord) return;
  QVariantMap userInfo{{kFeedbackMsgKey, QVariant::fromValue(record)}, {kFeedbackNewRecordKey, *newRecord}};
  if (record->chatroom_id) userInfo.insert(kFeedbackChatroomIdKey, *record->chatroom_id);
  NotificationCenter::defaultCenter().post(foundation::kFeedbackIncomingNotification, QVariant(), userInfo);
}

QJsonObject IMManager::feedbackInfoWithGlobalID(std::optional<qint64> globalId, const QString& owner,
                                                std::optional<int> type, std::optional<int> value,
                                                const QString& comment) {
  // A null text counts as absent, an empty one does not: a comment of "" is sent as an empty text.
  // An absent value compares unequal to the withdraw value, so it does not suppress the owner.
  QJsonObject info;
  if (globalId) info.insert(kFeedbackGlobalId, *globalId);
  // Withdrawing a reaction, or reacting to one's own message, names no owner.
  if (!owner.isNull() && value != kFeedbackWithdrawValue && owner != signedInAccount())
    info.insert(kFeedbackMsgOwner, owner);
  if (type) info.insert(kFeedbackType, *type);
  if (value) info.insert(kFeedbackValue, *value);
  if (!comment.isNull()) info.insert(kFeedbackComment, comment);
  return info;
}

QJsonObject IMManager::feedbackRecordWithType(std::optional<int> type, const std::optional<QJsonObject>& value) {
  QJsonObject record;
  if (type) record.insert(kFeedbackType, *type);
  if (value) {
    // Works on a copy, as the caller's summary is const. With "4" as the withdraw key, {"1": 3,
    // "4": 1} is recorded as {"1": 3}.
    QJsonObject counts = *value;
    counts.remove(kFeedbackWithdrawKey);
    record.insert(kFeedbackValue, counts);
  }
  return record;
}

// --- Desktop notifications and the rest ---

void IMManager::showNSUserNotification(const QString& title, const QString& infoText, const QVariantMap& userInfo,
                                       bool sound) {
  // While synchronizing, the notification is discarded, not kept for later.
  if (messageSynchronizing_.load()) return;
  std::shared_ptr<platform::DesktopNotifications> notifications;
  {
    std::lock_guard lock(notificationsMutex_);
    notifications = notifications_;
  }
  if (notifications) notifications->show(title, infoText, userInfo, sound);
}

namespace {
// Rooms of different accounts never share a notification.
QString chatNotificationGroup(const QString& account, const QString& roomKey) {
  // Without the separator, account "a1" with room "23" and account "a12" with room "3" would both
  // give "a123".
  return account + QLatin1Char('\n') + roomKey;
}
}  // namespace

void IMManager::showChatNotification(const QString& account, const QString& roomKey, const QString& title,
                                     const QString& infoText, const std::function<QString(int count)>& countedText,
                                     const QVariantMap& userInfo, bool sound, const QString& message) {
  if (messageSynchronizing_.load()) return;
  std::shared_ptr<platform::DesktopNotifications> notifications;
  {
    std::lock_guard lock(notificationsMutex_);
    notifications = notifications_;
  }
  if (notifications)
    notifications->showInGroup(chatNotificationGroup(account, roomKey), title, infoText, countedText, userInfo, sound,
                               message);
}

// Not held back by messageSynchronizing, so a room read during synchronizing still loses its
// notification. It must build the group text exactly as showChatNotification() does, or it would
// not match.
void IMManager::withdrawChatNotification(const QString& account, const QString& roomKey) {
  std::shared_ptr<platform::DesktopNotifications> notifications;
  {
    std::lock_guard lock(notificationsMutex_);
    notifications = notifications_;
  }
  if (notifications) notifications->withdraw(chatNotificationGroup(account, roomKey));
}

platform::DesktopNotifications* IMManager::desktopNotifications() const {
  std::lock_guard lock(notificationsMutex_);
  // The raw pointer carries no ownership: it may dangle once setDesktopNotifications() has
  // replaced the notifier.
  return notifications_.get();
}

void IMManager::setDesktopNotifications(std::shared_ptr<platform::DesktopNotifications> notifications) {
  std::lock_guard lock(notificationsMutex_);
  // Null is accepted and switches desktop notifications off, since the methods here test the
  // pointer before using it.
  notifications_ = std::move(notifications);
}

void IMManager::clearContactAndGroupHightlight() {
  DispatchQueue::global()->async([] {
    Contact::clearNewContactHightlight();
    GroupInfo::clearNewGroupHightlight();
  });
}

std::shared_ptr<engine::VideoConversionStopper> IMManager::dataHandler() {
  // Held while the factory runs, so two first callers cannot make two handlers. The order is this
  // mutex, then factoryMutex(); the factory must not call back into dataHandler(). If it answers
  // null, the next call tries again.
  std::lock_guard handlerLock(dataHandlerMutex_);
  if (!dataHandler_) {
    std::lock_guard lock(factoryMutex());
    if (factorySlot()) dataHandler_ = factorySlot()();
  }
  return dataHandler_;
}

void IMManager::setDataTransferHandlerFactory(DataTransferHandlerFactory factory) {
  std::lock_guard lock(factoryMutex());
  // Takes effect only while the hub has no handler; one already made stays in use. An empty
  // function unregisters the factory.
  factorySlot() = std::move(factory);
}
