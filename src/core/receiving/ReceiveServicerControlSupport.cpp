// Shared pieces of the one-to-one and group processing of the receive servicer.
#include "core/receiving/ReceiveServicerControlSupport.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/DeletedMessage.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace receiving {

namespace {

// Both the lookup key in the language table and a format: deletedMessagesText puts the count in
// place of %ld.
constexpr const char* kDeletedTextKey = "deleted %ld message";
constexpr const char* kEditRefusedLog = "%s -- (tr)id:%@ -- msgType:%@ -- return";
constexpr const char* kSkipEditLog = "skip edit by sendtime check";
constexpr const char* kNotAuthorLog = "%s -- %@ is not the author %@ of message %@ -- drop";

using foundation::kTypeRemovedByTimer;
using foundation::kWireReminder;

// One body for Chat and GroupChat, as with the other templates here; the overloads below are what
// other files can call. The task shares ownership of the row, so the row outlives the caller, but
// holds the servicer only weakly.
template <class Row>
void refreshGlobalIdLaterOf(DNMRIMMessageReceiveServicer& servicer, const std::shared_ptr<Row>& row, qint64 globalId,
                            double serverTime) {
  std::weak_ptr<DNMRIMMessageReceiveServicer> weak = servicer.weak_from_this();
  platform::DispatchQueue::global()->async([weak, row, globalId, serverTime] {
    // By the time the task runs the servicer may be gone or stopped; the stored row then keeps its
    // former global id.
    const auto self = DNMRIMMessageReceiveServicer::runningServicer(weak);
    if (!self) return;
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(self->userName());
    if (!queue) return;
    queue->inDatabase([&](database::Connection& conn) {
      // The row's fields are set first, since the update is given only the connection and takes
      // its values from the row.
      row->global_id = globalId;
      row->server_time = serverTime;
      row->updateGlobalIdAndServerTimeWithDB(conn);
    });
    // Pushed after the database block, so the interface hears of the change once the write has
    // been issued.
    if (self->needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(row);
  });
}

// `fileKey(n)` is the envelope's "fileKey<n>" as a value.
template <class Row, class FileKey>
void takeScheduleFileKeysOf(Row& row, const FileKey& fileKey) {
  const QString fileKey1 = foundation::stringOfValue(fileKey(1));
  // Without a first key the row is left as it was, even if the envelope has the others. After it,
  // keys 2 and 3 are taken independently: with only 1 and 3 given, the row's second key keeps its
  // former value.
  if (fileKey1.isNull()) return;
  row.scheduleFileKey1 = fileKey1;
  const QString fileKey2 = foundation::stringOfValue(fileKey(2));
  if (!fileKey2.isNull()) row.scheduleFileKey2 = fileKey2;
  const QString fileKey3 = foundation::stringOfValue(fileKey(3));
  if (!fileKey3.isNull()) row.scheduleFileKey3 = fileKey3;
}

// The lambda refers to the envelope and does not copy it, so it must be used while the envelope
// lives. Any n other than 1 or 2 reads the third key.
auto fileKeysOf(const QJsonObject& envelope) {
  return [&envelope](int n) {
    return envelope.value(n == 1   ? QStringLiteral("fileKey1")
                          : n == 2 ? QStringLiteral("fileKey2")
                                   : QStringLiteral("fileKey3"));
  };
}

auto fileKeysOf(const engine::EnvelopeFields& envelope) {
  return [&envelope](int n) {
    using F = engine::EnvelopeFields;
    return envelope[n == 1 ? F::FileKey1 : n == 2 ? F::FileKey2 : F::FileKey3];
  };
}

template <class Row>
bool editReplacesRow(const Row& row, const char* operation, platform::FormatArg envelopeId, const QString& senderName,
                     qint64 editGlobalId, std::optional<double> editTime) {
  // A row without a kind counts as -1 and so is not refused by the mark check, provided no mark
  // has that value.
  const int kind = row.messageType.value_or(-1);
  if (kind == Row::kTypeHidden || kind == kTypeRemovedByTimer) {
    DLogInfo(kEditRefusedLog, operation, envelopeId, kind);
    return false;
  }
  // A null sender is tested by itself because two null strings compare equal: a row without a
  // sender would otherwise accept an editor without a name.
  if (row.sender.isNull() || row.sender != senderName) {
    DLogWarn(kNotAuthorLog, operation, senderName, row.sender, editGlobalId);
    return false;
  }
  // An older edit never replaces a newer one.
  if (row.edited.value_or(0) != 0 && (!row.send_time || !editTime || *row.send_time >= *editTime)) {
    DLogInfo(kSkipEditLog);
    return false;
  }
  return true;
}

template <class Row>
void startBurnCountdownOf(const std::shared_ptr<Row>& row, double readTime, database::Connection& db) {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  // A read time ahead of the network clock is cut to now, so it cannot lengthen the countdown.
  // With now 1000, a read at 1010 and a readToDeleteTime of 30, the burn time is 1030 and not
  // 1040.
  const double start = readTime < now ? readTime : now;
  const double burnTime = start + static_cast<double>(row->readToDeleteTime.value_or(0));
  row->burnTime = burnTime;
  // The due date only ever moves earlier. A row due at 1020 with a burn time of 1030 keeps 1020;
  // one without a due date takes 1030. From here on dueDate has a value, which the test below
  // relies on.
  if (!row->dueDate || burnTime < *row->dueDate) row->dueDate = burnTime;
  row->updateDuedateAndBurnTimeWithDB(db);
  // A late read can end here: read at 900 with 30 to go and now 1000 gives 930, so the row is
  // hidden at once and not queued.
  if (*row->dueDate < now) {
    row->hideNoNotifyWithDB(db);
  } else {
    MessageHooks::autoDelete_AddDuedateMessage(row);
  }
}

}  // namespace

platform::FormatArg idArg(std::optional<qint64> id) {
  return id ? platform::FormatArg(*id) : platform::FormatArg(QString());
}

// The constant false lets a page entry end with "return pageNotStored(...)" and give its answer in
// one step.
bool pageNotStored(DNMRIMMessageReceiveServicer& servicer, const QString& topic, qint64 sequenceId) {
  DLogWarn("page of %@ not stored at sequence id %@; it is fetched again", topic, sequenceId);
  servicer.forgetPageCaches();
  return false;
}

bool isGivenTime(double time) {
  // The comparison alone turns away zero, negatives and NaN; isfinite is there for positive
  // infinity.
  return std::isfinite(time) && time > 0;
}

std::optional<double> secondsForKey(const QJsonObject& envelope, const QString& key) {
  // An absent key reaches secondsOfValue as an undefined value, which passes both quick branches
  // and is settled by numberOfValue.
  return secondsOfValue(envelope.value(key));
}

std::optional<double> secondsOfValue(const QJsonValue& value) {
  // A number or a text's leading integer, read without the variant as every envelope's times are.
  if (value.isDouble()) return value.toDouble() / 1000.0;
  // A text never yields nullopt: "1500" gives 1.5, and a text without an integer gives 0.0.
  // Callers that must tell a real time from none can ask isGivenTime, which refuses 0.
  if (value.isString()) return static_cast<double>(foundation::integerOfValue(value).value_or(0)) / 1000.0;
  const QVariant number = foundation::numberOfValue(value);
  if (!number.isValid()) return std::nullopt;
  return number.toDouble() / 1000.0;
}

bool deletedElsewhere(std::optional<qint64> globalId, std::optional<qint64> serverTime, const QString& chatroomName,
                      PageChecks* page, database::Connection& db) {
  // The page's check can only spare the lookup, when it knows there is no mark for the id. Without
  // a page, or without that certainty, the mark is looked up in the database.
  const bool unmarked = page && page->noDeletionMark(globalId, db);
  if (globalId && !unmarked && DeletedMessage::loadByGlobalID(*globalId, db)) return true;
  // A message without a server time counts as time 0, so any clearing with a positive time drops
  // it.
  const qint64 receivedAt = serverTime.value_or(0);
  if (const DeletedChatroomPtr all = page ? page->clearHistory(db) : DeletedChatroom::loadClearHistoryWithDB(db))
    if (receivedAt < all->delete_time.value_or(0)) return true;
  if (const DeletedChatroomPtr room =
          page ? page->clearing(chatroomName, db) : DeletedChatroom::loadByChatroomName(chatroomName, db))
    if (receivedAt < room->delete_time.value_or(0)) return true;
  return false;
}

void refreshGlobalIdLater(DNMRIMMessageReceiveServicer& servicer, const std::shared_ptr<Chat>& row, qint64 globalId,
                          double serverTime) {
  refreshGlobalIdLaterOf(servicer, row, globalId, serverTime);
}

void refreshGlobalIdLater(DNMRIMMessageReceiveServicer& servicer, const std::shared_ptr<GroupChat>& row,
                          qint64 globalId, double serverTime) {
  refreshGlobalIdLaterOf(servicer, row, globalId, serverTime);
}

void takeScheduleFileKeys(Chat& row, const QJsonObject& envelope) {
  takeScheduleFileKeysOf(row, fileKeysOf(envelope));
}

void takeScheduleFileKeys(GroupChat& row, const QJsonObject& envelope) {
  takeScheduleFileKeysOf(row, fileKeysOf(envelope));
}

void takeScheduleFileKeys(Chat& row, const engine::EnvelopeFields& envelope) {
  takeScheduleFileKeysOf(row, fileKeysOf(envelope));
}

void takeScheduleFileKeys(GroupChat& row, const engine::EnvelopeFields& envelope) {
  takeScheduleFileKeysOf(row, fileKeysOf(envelope));
}

bool editReplaces(const Chat& row, const char* operation, platform::FormatArg envelopeId, const QString& senderName,
                  qint64 editGlobalId, std::optional<double> editTime) {
  return editReplacesRow(row, operation, envelopeId, senderName, editGlobalId, editTime);
}

bool editReplaces(const GroupChat& row, const char* operation, platform::FormatArg envelopeId,
                  const QString& senderName, qint64 editGlobalId, std::optional<double> editTime) {
  return editReplacesRow(row, operation, envelopeId, senderName, editGlobalId, editTime);
}

void startBurnCountdown(const std::shared_ptr<Chat>& row, double readTime, database::Connection& db) {
  startBurnCountdownOf(row, readTime, db);
}

void startBurnCountdown(const std::shared_ptr<GroupChat>& row, double readTime, database::Connection& db) {
  startBurnCountdownOf(row, readTime, db);
}

void listDeletedMessages(NotificationListEntry entry, qsizetype count, database::Connection& db) {
  // The entry came by value, so its content can be replaced without touching the caller's. The
  // caller must have filled in the rest, dbAccountName above all, as the count below is kept under
  // it.
  entry.content = deletedMessagesText(count);
  // When no entry was made there is nothing new to count or show, so both the count and the reload
  // are skipped.
  if (!ReceiveNotifications::createNotificaionMessage(entry, db)) return;
  AccountPreferenceManager::instance().setNotificationMessageNew(count, entry.dbAccountName);
  platform::NotificationCenter::defaultCenter().post(foundation::kReloadNotificationListNotification,
                                                     LoginManager::instance().loginAccountName());
}

bool reminderFromExpectedSender(const QJsonObject& envelope, const QString& senderName, const QString& account) {
  // An absent "self", or any value other than 1, means the reminder is not the account's own.
  const bool ownReminder = foundation::integerExistForKey(envelope, QStringLiteral("self")) == 1;
  const bool fromAccount = !senderName.isNull() && senderName == account;
  // Taken when both agree: "self" 1 from the account, or no "self" from someone else. "self" 1
  // from another sender, or a reminder from the account without the flag, is refused. A null
  // sender name never counts as the account.
  return ownReminder == fromAccount;
}

bool listReminder(const QString& senderName, qint64 globalId, double time, const QString& content,
                  const QString& account, database::Connection& db) {
  const NotificationListEntry entry = reminderListEntry(kWireReminder, senderName, globalId, time, content, account);
  const std::optional<NotificationListEntry> existing = ReceiveNotifications::readByGlobalID(globalId, db);
  // Three cases by the listed entry, say at 1200. None listed: the entry is made. A new time of
  // 1100 replaces it, by delete and create. A new time of 1200 or later, or a listed entry without
  // a time, leaves it in place and only reports one new entry.
  if (!existing) {
    ReceiveNotifications::createNotificaionMessage(entry, db);
  } else if (existing->time && *existing->time > time) {
    // The list keeps the earliest time of a reminder.
    ReceiveNotifications::deleteByGlobalId(globalId, senderName, db);
    ReceiveNotifications::createNotificaionMessage(entry, db);
  } else {
    AccountPreferenceManager::instance().setNotificationMessageNew(1, account);
  }
  // Posted in all three cases, and with the account logged in to the interface, which need not be
  // the account the entry was stored for.
  platform::NotificationCenter::defaultCenter().post(foundation::kReloadNotificationListNotification,
                                                     QVariant(LoginManager::instance().loginAccountName()));
  // Decided by what was found before the write, so a reminder moved to an earlier time also
  // answers false.
  return !existing;
}

NotificationListEntry reminderListEntry(int type, const QString& sender, qint64 globalId, double time,
                                        const QString& content, const QString& account) {
  NotificationListEntry entry;
  entry.type = type;
  entry.sender = sender;
  entry.globalId = globalId;
  entry.groupId = 0;
  entry.time = time;
  entry.content = content;
  entry.dbAccountName = account;
  return entry;
}

ReceivedMessageNotification reminderNotification(const QString& roomKey, int msgType, const QString& message,
                                                 const QString& sender, qint64 globalId, double time,
                                                 const QString& account) {
  ReceivedMessageNotification note;
  note.roomKey = roomKey;
  note.isPrivate = false;
  note.msgType = msgType;
  note.message = message;
  note.sender = sender;
  note.globalId = globalId;
  note.serverTime = time;
  note.addReplied = false;
  note.skipDistrub = false;
  note.checkAccount = account;
  return note;
}

// A kind without a case of its own reaches 2, so a new kind that ends at another status needs a
// case here.
int finishedStatusForKind(int kind) {
  switch (kind) {
    case Chat::kTypeImage:
    case Chat::kTypeAlbum:
      return 3;
    case Chat::kTypeVideo:
      return 4;
    case Chat::kTypeGif:
      return 0;
    case Chat::kTypeSticker:
    case Chat::kTypeContactCard:
      return 1;
    default:
      return 2;
  }
}

QString deletedMessagesText(qsizetype count) {
  // The plural form is chosen by the count first, and only then is the number put into the chosen
  // text.
  return platform::stringWithFormat(foundation::localizedPlural(QString::fromLatin1(kDeletedTextKey), count),
                                    static_cast<qint64>(count));
}

void inAccountTransaction(DNMRIMMessageReceiveServicer& servicer,
                          std::function<void(DNMRIMMessageReceiveServicer&, database::Connection&)> work) {
  // From the GUI thread the call only queues itself and returns before the work has run, so a
  // caller there cannot count on its results. On the internal queue the same function runs again
  // and goes straight past this branch.
  if (platform::DispatchQueue::main()->isCurrent()) {
    servicer.asyncOnInternalQueue(
        [work = std::move(work)](DNMRIMMessageReceiveServicer& self) { inAccountTransaction(self, work); });
    return;
  }
  if (servicer.isTerminated()) return;
  std::weak_ptr<DNMRIMMessageReceiveServicer> weak = servicer.weak_from_this();
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer.userName());
  // Without a write queue for the account the work is dropped without a log line, as for a
  // terminated servicer.
  if (!queue) return;
  // The block refers to this call's locals, so inTransaction must run it before it returns. The
  // rollback flag is not handed to the work, which therefore cannot ask for a rollback through it.
  queue->inTransaction([&](database::Connection& db, bool& /*rollback*/) {
    // Locked again inside the transaction, because waiting for the queue can take long enough for
    // the servicer to go; the strong pointer then keeps it alive while the work runs.
    const auto self = weak.lock();
    if (self) work(*self, db);
  });
}

}  // namespace receiving
