/*
 * Brings the stored contacts in line with the service's list and refreshes the profiles of bots. A
 * sync stamps its time, numbers the fetch and sends it; the reply is merged in one transaction,
 * and only then are notifications posted and new bots looked up. Fetch numbers kept per account
 * stop a late reply from undoing a newer one. A failed fetch or merge sets the sync time back to
 * 0. The chat-key and image-cache hooks are set from outside, shared under one mutex, and called
 * only after it is released.
 */
#include "core/services/ContactServerSync.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <atomic>
#include <chrono>
#include <mutex>

#include "core/api/calls/ContactCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

using database::Connection;
using records::bindValue;

namespace {

const char kUpdateRemarkSQL[] = "UPDATE Contact SET remark = ? WHERE id = ?";
const char kUpdateBusinessIdSQL[] = "UPDATE Contact SET server_business_account_id = ? WHERE id = ?";
// Bound to a null value when a bot's id moves to the business column.
const char kClearUserIdSQL[] = "UPDATE Contact SET user_id = ? WHERE id = ?";
const char kUpdateUserIdSQL[] = "UPDATE Contact SET user_id = ?, customId = ? WHERE id = ?";
const char kUpdateBubbleColorSQL[] = "UPDATE Contact SET text_bubble_color = ? WHERE id = ?";
// Holds the columns that are written for each existing contact of the list; the other statements
// run only when the entry brings their value.
const char kUpdateEntrySQL[] =
    "UPDATE Contact SET friend = ?, block = ?, status = ?, photo_key = ?, edit_display_name = ?, favorite = ?, "
    "isDelete = ?, customId = ? WHERE id = ?";
const char kUpdateConfirmDateSQL[] = "UPDATE Contact SET confirm_date = ?  WHERE id = ?";
// Has no WHERE on purpose: it hits every contact, and the merge then sets the flag again for those
// the list still names as friends.
const char kClearFriendsSQL[] = "UPDATE Contact SET friend = ?";

const QString kChatroomPrefix = QStringLiteral("chatroom#");

// Guards the two hooks below. Users copy the hook under the lock and call the copy without it, so
// a hook may itself set a new one without locking up.
std::mutex hooksMutex;
ContactServerSync::ChatKeyUpdater chatKeyUpdater;
ContactServerSync::ImageCacheRemover imageCacheRemover;

QVariant bindFlag(bool value) {
  return value ? 1 : 0;
}

QString key(const char* name) {
  return QString::fromLatin1(name);
}

// A value read as an integer: numbers and booleans as they are, a text holding a number by it,
// anything else (null and out-of-range values included) 0.
qint64 integerValue(const QJsonValue& value) {
  return platform::checkedInt64(value).value_or(0);
}

// A JSON number as a 64-bit integer; other types and out-of-range numbers count as absent.
std::optional<qint64> numberOnly(const QJsonValue& value) {
  // Stricter than integerValue: a text "5" counts as 5 there but as absent here, so it cannot
  // overwrite a stored id or colour.
  if (!value.isDouble()) return std::nullopt;
  return platform::checkedInt64(value.toDouble());
}

// For the account "alice" this gives "#secretbase_alice".
QString hideoutName(const QString& accountName) {
  return platform::stringWithFormat("%@secretbase_%@", QStringLiteral("#"), accountName);
}

QString loginToken(const QString& accountName) {
  return AccountPreferenceManager::instance().getAccountKeyChainPassword(key(AccountPreferenceManager::kToken),
                                                                         accountName);
}

// One entry of the reply's list, read as the merge needs it. Null texts and empty optionals are
// the absent values.
struct Entry {
  QString name;
  qint64 status = 0;
  bool block = false;
  QString customId;
  // Stored as the business account id for a bot and as the user id for anyone else.
  std::optional<qint64> id;
  QString photo;
  QString nickname;
  QString displayName;
  // An entry without a remark name leaves the one the user set; an empty one clears it.
  bool displayNameGiven = false;
  std::optional<qint64> textBubbleColor;
  QString remark;
  bool favorite = false;
  bool isDelete = false;
  std::optional<double> createTime;  // seconds

  explicit Entry(const QJsonObject& json) {
    // Lower-cased here once, so that the lookup, the insert and the prefix test all work with the
    // same spelling.
    name = json.value(QStringLiteral("name")).toString().toLower();
    status = integerValue(json.value(QStringLiteral("status")));
    const QJsonValue blockValue = json.value(QStringLiteral("block"));
    // Takes a boolean or a number: true and 1 both block, while false, 0 and a missing key do not.
    block = blockValue.isBool() ? blockValue.toBool() : integerValue(blockValue) != 0;
    customId = foundation::stringExistForKey(json, QStringLiteral("customId"));
    id = numberOnly(json.value(QStringLiteral("id")));
    photo = foundation::stringExistForKey(json, QStringLiteral("photo"));
    const QJsonValue nick = json.value(QStringLiteral("nickname"));
    // Stays null when the key is missing or not a text, which tells the merge to keep the stored
    // name.
    if (nick.isString()) nickname = nick.toString();
    const QJsonValue remarkName = json.value(QStringLiteral("displayName"));
    displayNameGiven = !remarkName.isUndefined() && !remarkName.isNull();
    displayName = foundation::stringOfValue(remarkName);
    // An empty name is made null, so that a cleared remark name and one never set look the same in
    // the record.
    if (displayName.isEmpty()) displayName = QString();
    textBubbleColor = numberOnly(json.value(QStringLiteral("textBubbleColor")));
    remark = foundation::stringExistForKey(json, QStringLiteral("remark"));
    favorite = foundation::boolExistForKey(json, QStringLiteral("favorite"));
    isDelete = foundation::boolExistForKey(json, QStringLiteral("isDelete"));
    const QJsonValue created = foundation::objectExistForKey(json, QStringLiteral("createTime"));
    // The key may be absent; the optional then stays empty and the stored confirm date is not
    // touched.
    if (!created.isUndefined()) createTime = MiscUtil::dateFromMsObj(created.toVariant());
  }

  // Entries without a name and those of chat rooms are not contacts and must not create rows.
  bool skipped() const { return name.isEmpty() || name.startsWith(kChatroomPrefix); }
};

void exec(Connection& db, const char* sql, const QVariantList& values) {
  db.executeUpdate(QString::fromLatin1(sql), values);
}

// Applies one list entry to a row that is already stored. The record is changed along with each
// statement, because later statements bind its fields. Remark, id, colour, nickname and create
// time are written only when the entry has them; the flags, status, photo key and custom id always
// take the entry's value, absent ones included. It must run after the friend flags were cleared,
// since it sets the flag again.
void mergeExisting(const Entry& entry, Connection& db) {
  const ContactPtr contact = Contact::readByAccountName(entry.name, db);
  if (!contact) return;
  const QVariant rowId = bindValue(contact->contactId());
  // Status 1 alone makes a friend; any other status is stored but leaves the flag off.
  contact->isFriend = entry.status == 1;
  contact->status = entry.status;
  contact->isBlock = entry.block;
  contact->photoKey = entry.photo;
  // Three cases: a missing key keeps the stored name, an empty text clears it, and any other text
  // replaces it. The statement further down writes whichever is left in the record.
  if (entry.displayNameGiven) contact->editDisplayName = entry.displayName;
  contact->customID = entry.customId;
  // Null means the entry has no remark; the stored one then stays.
  if (!entry.remark.isNull()) {
    contact->remark = entry.remark;
    exec(db, kUpdateRemarkSQL, {bindValue(contact->remark), rowId});
  }
  if (entry.id && contact->isBotAccount()) {
    contact->serverBusinessAccountID = entry.id;
    // A bot is known by its business id alone, so a user id left in the row is removed in the
    // record and in the table.
    contact->userId = std::nullopt;
    exec(db, kUpdateBusinessIdSQL, {bindValue(contact->serverBusinessAccountID), rowId});
    exec(db, kClearUserIdSQL, {QVariant(), rowId});
  } else if (entry.id) {
    contact->userId = entry.id;
    exec(db, kUpdateUserIdSQL, {bindValue(contact->userId), bindValue(contact->customID), rowId});
  }
  if (entry.textBubbleColor) {
    contact->textBubbleColor = entry.textBubbleColor;
    exec(db, kUpdateBubbleColorSQL, {bindValue(contact->textBubbleColor), rowId});
  }
  // The name is written only when it really differs, which spares an update for each unchanged
  // contact.
  if (!entry.nickname.isNull() && entry.nickname != contact->displayName) {
    contact->displayName = entry.nickname;
    contact->updateDisplayNameWithDB(db);
  }
  contact->favorite = entry.favorite;
  contact->isDelete = entry.isDelete;
  exec(db, kUpdateEntrySQL,
       {bindFlag(contact->isFriend), bindFlag(contact->isBlock), QVariant::fromValue(contact->status),
        bindValue(contact->photoKey), bindValue(contact->editDisplayName), bindFlag(contact->favorite),
        bindFlag(contact->isDelete), bindValue(contact->customID), rowId});
  if (entry.createTime) {
    contact->confirmDate = entry.createTime;
    exec(db, kUpdateConfirmDateSQL, {bindValue(contact->confirmDate), rowId});
  }
}

// Builds the row for a name not stored yet and gives null when it could not be created, which
// makes the caller give up the whole merge. There is no older value to keep here, so absent fields
// simply stay null or unset.
ContactPtr insertNew(const Entry& entry, Connection& db) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = entry.name;
  // Without a nickname the account name is shown, so a new row does not start with a blank name.
  contact->displayName = !entry.nickname.isEmpty() ? entry.nickname : entry.name;
  contact->customID = entry.customId;
  contact->favorite = entry.favorite;
  contact->isFriend = entry.status == 1;
  contact->status = entry.status;
  contact->isBlock = entry.block;
  contact->photoKey = entry.photo;
  contact->editDisplayName = entry.displayName;
  contact->remark = entry.remark;
  contact->isDelete = entry.isDelete;
  if (entry.id) {
    if (contact->isBotAccount())
      contact->serverBusinessAccountID = entry.id;
    else
      contact->userId = entry.id;
  }
  contact->textBubbleColor = entry.textBubbleColor;
  if (entry.createTime) contact->confirmDate = entry.createTime;
  if (!contact->createWithDB(db)) return nullptr;
  return contact;
}

// False when the hideout's contact was missing and could not be stored.
bool mergeHideout(const QString& accountName, const QJsonObject& secretbase, Connection& db) {
  const QString name = hideoutName(accountName);
  const bool favorite = foundation::boolExistForKey(secretbase, QStringLiteral("favorite"));
  if (const ContactPtr hideout = Contact::readByAccountName(name, db)) {
    hideout->favorite = favorite;
    hideout->updateFavoriteWithDB(db);
  } else {
    auto created = std::make_shared<Contact>();
    created->accountName = name;
    created->favorite = favorite;
    if (!created->createWithDB(db)) return false;
  }
  // Reached both for a found and for a new contact, so the room exists whenever the merge of the
  // hideout succeeds.
  ChatRoom::getOrCreateChatRoomByAccountName(name, ChatRoom::kTypePerson, db);
  return true;
}

// Declared early because the reply handler below starts refreshes, while the body needs helpers
// that come later.
void startBotRefresh(const ContactPtr& contact, bool hold);

// Fetches in the order they were sent, and per account the newest one whose list was stored: a
// reply that comes in after a newer fetch's was merged holds the state from before it and would
// put back what that one changed.
std::atomic<quint64> nextFetch{1};
std::mutex mergedMutex;
// Read and written only under mergedMutex; an account without an entry counts as 0, below the
// first fetch number 1.
QHash<QString, quint64> newestMerged;

// One fetch of the list: its place in the sending order and the network time it was sent at.
struct Fetch {
  quint64 order = 0;
  double sentAt = 0;
};

// Handles one reply from check to notification. An error, a reply that is no object or a status
// other than 1 resets the sync time and stops. A non-empty list is merged and announced. An empty
// list skips the merge, so the friend flags are not cleared by it, but it still counts as received
// and moves the list's update time.
void handleContactListReply(const QString& accountName, const Fetch& fetch, const api::ReplyData& data,
                            const std::optional<platform::Error>& error) {
  const QJsonObject reply = data.object();
  if (error || !data.isObject() || integerValue(reply.value(QStringLiteral("status"))) != 1) {
    ContactServerSync::setCloudContactSyncTime(0, accountName);
    return;
  }
  if (!reply.value(QStringLiteral("contacts")).toArray().isEmpty()) {
    QList<ContactPtr> newBots;
    bool merged = false;
    {
      // Held over the merge, so that the check and the store of a newer fetch are one step.
      std::lock_guard lock(mergedMutex);
      // If fetch 5 was stored and the reply to fetch 4 comes in, 5 > 4 drops it. The return leaves
      // both stored times alone, since the newer fetch has already dealt with them.
      if (newestMerged.value(accountName) > fetch.order) {
        DLogInfo("contact list of %@ overtaken by a newer one", accountName);
        return;
      }
      // Without a queue for the account merged stays false, and the reply is treated like a failed
      // store.
      if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName)) {
        merged = queue->inTransaction([&](Connection& db, bool& rollback) {
          const auto bots = ContactServerSync::mergeContactList(accountName, reply, db);
          // No value means a row could not be stored. The transaction is then undone as a whole,
          // which also brings back the friend flags cleared at its start.
          rollback = !bots;
          if (bots) newBots = *bots;
        });
      }
      // Recorded only after a stored merge: a newer fetch that failed must not shut out an older
      // one that could still be kept.
      if (merged) newestMerged.insert(accountName, fetch.order);
    }
    if (!merged) {
      // Nothing of the list was kept: the next sync asks for it again.
      DLogWarn("contact list of %@ not stored", accountName);
      ContactServerSync::setCloudContactSyncTime(0, accountName);
      return;
    }
    // Set before the notifications go out, so that their receivers already find the data marked as
    // changed.
    DataBaseManager::instance().setChatRoomDataUpdate(true);
    DataBaseManager::instance().setContactDataUpdate(true);
    // The reply may be handled on another thread, so the posts are moved to the main queue.
    platform::DispatchQueue::main()->async([] {
      auto& center = platform::NotificationCenter::defaultCenter();
      center.post(foundation::kContactDataUpdateNotification);
      center.post(foundation::kChatlistDataUpdateNotification);
    });
    // A new bot row gets its profile the way every bot insert does, outside the transaction.
    for (const ContactPtr& bot : newBots)
      platform::DispatchQueue::global()->async([bot] { startBotRefresh(bot, true); });
  }
  // The list is as new as the request, not as its handling: a change the service made in between
  // is not in it, and its remote control must still fetch the list again.
  AccountPreferenceManager::instance().setContactListUpdate(static_cast<qint64>(fetch.sentAt), accountName);
}

}  // namespace

// --- Contact-list sync ---

void ContactServerSync::cloudContactSync(const QString& accountName) {
  // An account without a name or a login token cannot ask for its list; its sync time then stays
  // as it was.
  if (accountName.isEmpty()) return;
  const QString token = loginToken(accountName);
  if (token.isEmpty()) return;
  DLogDebug("%s", "cloudContactSync");
  updateContactFromServer(accountName, token);
}

void ContactServerSync::updateContactFromServer(const QString& accountName, const QString& token,
                                                std::function<void()> handled) {
  // Stamped before the request goes out. Done afterwards, it could overwrite the 0 that a quickly
  // failing reply has set, and the failure would pass for a finished sync.
  setCloudContactSyncTime(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0, accountName);
  // The number and the time are both taken before sending, so neither can be later than the state
  // the reply shows.
  const Fetch fetch{nextFetch.fetch_add(1), platform::NetworkClock::sharedNetworkClock().now()};
  api::ContactCalls::instance().getUserContactsFromServerAccountName(
      accountName, token,
      [accountName, fetch, handled = std::move(handled)](const api::ReplyData& data, const api::HttpResponse&,
                                                         const std::optional<platform::Error>& error) {
        handleContactListReply(accountName, fetch, data, error);
        // Runs once the reply was handled, whatever came of it: stored, overtaken or failed.
        if (handled) handled();
      });
}

// Runs inside the caller's transaction. No value asks for a rollback, while an empty list is a
// success that brought no new bots. The bots are only gathered here; their profiles are fetched by
// the caller once the transaction is over.
std::optional<QList<ContactPtr>> ContactServerSync::mergeContactList(const QString& accountName,
                                                                     const QJsonObject& reply, Connection& db) {
  QList<ContactPtr> newBots;
  DLogDebug("TRACE_SYNC# Contact start");
  const QJsonValue secretbase = foundation::objectExistForKey(reply, QStringLiteral("secretbase"));
  if (secretbase.isObject() && !mergeHideout(accountName, secretbase.toObject(), db)) return std::nullopt;
  // Must come before the loop. A friend missing from the list ends up without the flag, while one
  // listed with status 1 gets it back in the same transaction, so readers do not see the gap.
  exec(db, kClearFriendsSQL, {bindFlag(false)});
  for (const QJsonValue& value : reply.value(QStringLiteral("contacts")).toArray()) {
    const Entry entry(value.toObject());
    if (entry.skipped()) continue;
    // Checked entry by entry on the same connection, so a name that comes twice is inserted the
    // first time and merged the second.
    if (Contact::checkContactExistByAccountName(entry.name, db)) {
      mergeExisting(entry, db);
    } else if (const ContactPtr created = insertNew(entry, db); !created) {
      DLogWarn("contact %@ not stored", entry.name);
      return std::nullopt;
    } else if (created->isBotAccount()) {
      newBots.append(created);
    }
  }
  DLogDebug("TRACE_SYNC# Contact end");
  return newBots;
}

double ContactServerSync::getCloudContactSyncTimeByAccountName(const QString& accountName) {
  const QVariant value = AccountPreferenceManager::instance().getAccountPreferenceByKey(
      key(AccountPreferenceManager::kCloudContactSyncTime), accountName);
  // An account that was never synced gives 0, the same value a failed sync leaves behind.
  return value.isValid() ? value.toDouble() : 0;
}

void ContactServerSync::setCloudContactSyncTime(double seconds, const QString& accountName) {
  AccountPreferenceManager::instance().setAccountPreference(
      QVariant(seconds), key(AccountPreferenceManager::kCloudContactSyncTime), accountName);
}

// --- Bot profile refresh ---

namespace {

void applyBotProfile(const QString& name, const QJsonObject& reply) {
  // Comes before the row is read below, so that the row read there already carries the new photo
  // key.
  ContactServerSync::checkBotProfilePhotoChange(name, foundation::stringExistForKey(reply, QStringLiteral("photo")));
  const std::optional<qint64> accountId = foundation::integerExistForKey(reply, QStringLiteral("accountId"));
  if (accountId) {
    if (const ContactPtr row = Contact::readByAccountName(name)) {
      ContactServerSync::checkContactProfileDiplayNameChange(
          row, foundation::stringExistForKey(reply, QStringLiteral("displayName")));
      // An unset stored id also differs from a given one, so a first id is written too.
      if (row->serverBusinessAccountID != *accountId) {
        row->serverBusinessAccountID = *accountId;
        row->updateServerBusinessAccountID();
      }
    }
  }
  ContactServerSync::ChatKeyUpdater updater;
  {
    std::lock_guard<std::mutex> lock(hooksMutex);
    updater = chatKeyUpdater;
  }
  // Called even when the reply has no account id or key version; the hook gets them as optionals
  // and has to deal with empty ones.
  if (updater) {
    updater(accountId, foundation::integerExistForKey(reply, QStringLiteral("keyVer")), name);
  }
}

// Removes a bot's contact together with its business room, and does nothing when the contact is
// already gone.
void deleteBot(const QString& name) {
  const ContactPtr row = Contact::readByAccountName(name);
  if (!row) return;
  // The room is found through its contact, so look it up before the row goes.
  const ChatRoomPtr room = ChatRoom::readByContactID(row->contactId(), ChatRoom::kTypeBusiness);
  row->deleteRecord();
  if (room) room->deleteRecord();
}

}  // namespace

namespace {

// `hold` keeps the record alive until the reply: a row the merge inserted has no other holder,
// and a weak hold alone would drop its refresh before the reply arrives.
void startBotRefresh(const ContactPtr& contact, bool hold) {
  // Asks for the profile of one bot and acts on the reply's status: 1 applies the profile, 26 and
  // 30 delete the bot, and anything else, a lost connection included, tries again later. It needs
  // a signed-in account with a token and ends quietly without one.
  if (!contact || !contact->isBotAccount()) return;
  const QString login = LoginManager::instance().loginAccountName();
  if (login.isEmpty()) return;
  const QString token = loginToken(login);
  if (token.isEmpty()) return;
  const QString name = contact->accountName;
  std::weak_ptr<Contact> weak = contact;
  // Captured by the reply handler only to keep the record alive. Without hold it is null, and the
  // handler then relies on someone else holding the contact.
  ContactPtr held = hold ? contact : nullptr;
  api::ContactCalls::instance().getBusinessAccountInfoWithLoginAccountName(
      login, token, name,
      [weak, held, name](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        const ContactPtr record = weak.lock();
        // With a weak hold only, a contact nobody uses any more ends the refresh here, and with it
        // the chain of retries.
        if (!record) return;
        // A reply that is no object counts as status 0 and so leads to a retry, not to a deletion.
        const qint64 status = data.isObject() ? integerValue(data.object().value(QStringLiteral("status"))) : 0;
        if (!error && status == 1) {
          applyBotProfile(name, data.object());
        } else if (status == 26 || status == 30) {
          deleteBot(name);
        } else {
          platform::DispatchQueue::main()->after(
              std::chrono::seconds(ContactServerSync::kBotRefreshRetrySeconds),
              [record] { ContactServerSync::updateBotAccountInfoFromServer(record); });
        }
      });
}

}  // namespace

void ContactServerSync::updateBotAccountInfoFromServer(const ContactPtr& contact) {
  startBotRefresh(contact, false);
}

// --- Profile-change checks ---

void ContactServerSync::checkBotProfilePhotoChange(const QString& accountName, const QString& photoKey) {
  // A null photo key means the reply named none, and the stored one is kept. Names without a
  // leading "@" are not handled here.
  if (accountName.isNull() || photoKey.isNull() || !accountName.startsWith(QLatin1Char('@'))) return;
  const ContactPtr row = Contact::readByAccountName(accountName);
  if (!row) return;
  if (!row->photoKey.isEmpty() && row->photoKey == photoKey) return;
  ImageCacheRemover remover;
  {
    std::lock_guard<std::mutex> lock(hooksMutex);
    remover = imageCacheRemover;
  }
  // The cache key is asked for while the row still has its old photo key; the new one is set only
  // after the old picture was dropped.
  if (remover) remover(row->getBotAvatarImageCacheKey());
  row->photoKey = photoKey;
  row->updatePhotoKey();
}

void ContactServerSync::checkContactProfileDiplayNameChange(const ContactPtr& contact, const QString& displayName) {
  // A null name means the reply had none; an equal one needs neither a write nor a notification.
  if (!contact || displayName.isNull() || displayName == contact->displayName) return;
  contact->displayName = displayName;
  contact->updateDisplayName();
  // Only a contact without a remark name is announced, since one that has it is not shown by the
  // name that changed here.
  if (contact->editDisplayName.isNull()) {
    platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, {},
                                                       {{key(Contact::kUpdateIDKey), bindValue(contact->contactId())}});
  }
}

void ContactServerSync::checkContactProfileContactHaveKey(const ContactPtr& contact, bool haveKey) {
  // Writes only on a real change, and leaves bots out altogether.
  if (!contact || haveKey == contact->havePubKey || contact->isBotAccount()) return;
  DLogDebug("%s accountName: %@ havekey: %d", "checkContactProfileContactHaveKey", contact->accountName,
            static_cast<int>(haveKey));
  contact->havePubKey = haveKey;
  contact->updateHavePubKey();
}

// --- Temporary customer-service accounts ---

QHash<QString, QString> ContactServerSync::tempCSDDisplayAccountNameInfo() {
  // Maps each configured name in lower case to the same name with "@" in front: "Help" gives
  // "help" to "@help". The setting is read again on each call, and blank names are dropped.
  QHash<QString, QString> table;
  for (const QVariant& name : platform::Deployment::objectForKey(key(kTempCsdAccountsSetting)).toList()) {
    const QString plain = name.toString().toLower();
    if (!plain.isEmpty()) table.insert(plain, QStringLiteral("@") + plain);
  }
  return table;
}

// The same table turned round, from "@help" back to "help". Names are unique in both directions,
// so no pair is lost.
QHash<QString, QString> ContactServerSync::tempCSDSearchInfo() {
  QHash<QString, QString> table;
  const QHash<QString, QString> display = tempCSDDisplayAccountNameInfo();
  for (auto it = display.begin(); it != display.end(); ++it) table.insert(it.value(), it.key());
  return table;
}

bool ContactServerSync::isTempCsdAccount(const Contact& contact) {
  // Matches the table's keys, which are the lower-case names before the "@" is added.
  return tempCSDDisplayAccountNameInfo().contains(contact.accountName);
}

// --- Hooks of the records ---

void ContactServerSync::registerRecordHooks() {
  // Hands the records a check they can call without depending on this class; until it is
  // registered, they do not have this one.
  Contact::setTempCsdAccountCheck(&ContactServerSync::isTempCsdAccount);
}

// --- Seams ---

void ContactServerSync::setBusinessAccountChatKeyUpdater(ChatKeyUpdater updater) {
  // An empty function takes the hook out again, as it is tested before each call. A call already
  // under way goes on with its own copy.
  std::lock_guard<std::mutex> lock(hooksMutex);
  chatKeyUpdater = std::move(updater);
}

void ContactServerSync::setImageCacheRemover(ImageCacheRemover remover) {
  std::lock_guard<std::mutex> lock(hooksMutex);
  imageCacheRemover = std::move(remover);
}
