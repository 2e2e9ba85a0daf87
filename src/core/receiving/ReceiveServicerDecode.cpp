// Decryption of stored received rows by their cipher code: the key each code names, the fate of a
// row that cannot be decrypted (waiting, undecodable, deleted) and the key fetches that a missing
// key starts on the internal queue.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

#include "core/crypto/BVPQManager.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/AskKey.h"
#include "core/database/records/Chat.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"
#include "core/services/KeyExchangeManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"

namespace {

using foundation::kTypeDecodeFailed;
using foundation::kTypeHidden;
using foundation::kTypeRemovedByTimer;
// Rows older than this many calendar days are no longer worth a key.
constexpr qint64 kMaxWaitingDays = 60;
constexpr int kAskKeyHashType = 2;

bool isRemovedKind(std::optional<int> kind) {
  return kind == kTypeHidden || kind == kTypeRemovedByTimer || kind == kTypeDecodeFailed;
}

// "hash_content" of the stored envelope; null when the envelope or the value is missing.
QString cipherTextOf(const MessageProtocol& row) {
  const std::optional<QJsonObject> envelope = row.txtDict();
  if (!envelope) return QString();
  const QJsonValue value = envelope->value(QStringLiteral("hash_content"));
  return value.isString() ? value.toString() : QString();
}

// Code 7: the payload only Base64-encoded; null when it is not Base64 of UTF-8.
QString base64Plain(const QString& cipher) {
  if (cipher.isNull()) return QString();
  const auto decoded = QByteArray::fromBase64Encoding(cipher.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return QString();
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(*decoded);
  if (decoder.hasError()) return QString();
  return text.isNull() ? QStringLiteral("") : text;
}

// A message key as every client makes it: 64 hexadecimal digits. Anything else can never decrypt
// and may be replaced by a fetched key.
bool isWellFormedMessageKey(const QString& key) {
  if (key.size() != 64) return false;
  for (const QChar c : key) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

QString yesNo(bool value) {
  return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

// More than the allowed calendar days between the server time and the network clock's now.
bool olderThanWaitingLimit(std::optional<double> serverTime) {
  if (!serverTime) return false;
  return MiscUtil::daysBetweenDate(*serverTime, networkNow()) > kMaxWaitingDays;
}

QString noKeyRequestId(const QString& sender, qint64 keyId, const QString& keyOwner, const QString& sn) {
  return platform::stringWithFormat("target_%@_keyID_%@_keyOwner_%@_echo_%@", sender, keyId, keyOwner, sn);
}

QString noPQKeyRequestId(const QString& sender, qint64 keyId, const QString& keyOwner, const QString& sn) {
  return platform::stringWithFormat("target_%@_pq_keyID_%@_keyOwner_%@_echo_%@", sender, keyId, keyOwner, sn);
}

// The own post-quantum key version of the servicer's account.
qint64 ownPQVersion(const QString& accountName) {
  return AccountPreferenceManager::instance().getPQVersionByAccountName(accountName);
}

// The group's own key of a version, read on the caller's handle so that a key written earlier in
// the same unit of work is seen. Cached per version: rows of an older version keep their key.
QString groupEncryptKey(DNMRIMMessageReceiveServicer& servicer, const GroupInfo& group, std::optional<qint64> hashId,
                        database::Connection* db) {
  const QString cached = servicer.getGroupEncryptKeyCache(group.groupId, hashId);
  if (!cached.isEmpty()) return cached;
  const QString key = db ? group.getGroupEncryptWithHashId(hashId, *db) : group.getGroupEncryptWithHashId(hashId);
  if (!key.isEmpty() && group.groupId && hashId) servicer.setGroupEncryptKeyCache(*group.groupId, *hashId, key);
  return key;
}

using Servicer = DNMRIMMessageReceiveServicer;

// The missing-key path of code 2: too old rows go, the others show as not decrypted and wait while
// the key is fetched (or requested) on the internal queue.
void handleMissingChatKey(Servicer& servicer, const ChatPtr& row, const ChatRoomPtr& room, database::Connection& db,
                          const QString& sn, bool skipGetChatKey) {
  if (olderThanWaitingLimit(row->server_time)) {
    DLogDebug("delete un decode msg, 因為超過60天");
    servicer.deleteChat(row, db);
    return;
  }
  if (servicer.needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
    servicer.decode_showNotificationForNotDecode(row, db);
  }
  if (skipGetChatKey) return;
  const ChatPtr waiting = row->copy();
  servicer.asyncOnInternalQueue([waiting, room, sn](Servicer& s) { s.decode_handleNoKey(waiting, room, sn); });
}

// The request step after a fetch found nothing: asks the key's owner unless the last accepted
// request is too recent or this batch asked already.
void askKeyUnlessCoolingDown(Servicer& servicer, const QString& requestId, const QString& sender, qint64 keyId,
                             const QString& keyOwner) {
  const QString account = servicer.userName();
  AskKeyPtr record;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(account)) {
    pool->inDatabase(
        [&](database::Connection& db) { record = AskKey::getAskKeyFromAccount(account, keyId, kAskKeyHashType, db); });
  }
  if (record && record->sendTime &&
      MiscUtil::daysBetweenDate(*record->sendTime, networkNow()) < record->coldDown() + 1) {
    DLogDebug("#skip ask key hashID%@, last send time:%@", keyId, MiscUtil::msStringFromDate(record->sendTime));
    return;
  }
  if (!servicer.addAskKeyFlag(requestId)) {
    DLogDebug("askKey flag have value");
    return;
  }
  servicer.key_sendAskKeyWithDbChatSender(sender, keyId, keyOwner);
}

// Fetches the contact's post-quantum secrets only for a key version the contact and this account
// can have made by now.
void pqRequestGate(Servicer& servicer, const ChatPtr& row, const ChatRoomPtr& room, const QString& sn) {
  if (!row || !room || !room->ownContact) return;
  const qint64 versions = ownPQVersion(servicer.userName()) + room->ownContact->pqVersion.value_or(0);
  if (row->hashID.value_or(0) < versions) return;  // an older exchange: the row waits
  servicer.decode_handleNoPQKey(row, room, sn);
}

// Stores the secrets the service holds for the contact; false when nothing new was stored.
bool storeFetchedPQKey(Servicer& servicer, const PQEncryptKey& key, const QString& contactName, qint64 ownVersion) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer.userName());
  if (!queue) return false;
  bool stored = false;
  queue->inDatabase([&](database::Connection& db) {
    const ContactPtr contact = Contact::readByAccountName(contactName, db);
    if (!contact) return;
    PQEncryptKey current;
    current.getContactPQKeyWithContactName(contactName, key.selfVersion + key.contactVersion, db);
    // The same secrets fetched again add nothing, and waking the room again would only fetch again.
    if (current.ecdhSecret == key.ecdhSecret && current.kemSecret == key.kemSecret &&
        current.selfVersion == key.selfVersion && current.contactVersion == key.contactVersion) {
      return;
    }
    key.insertContactPQKeyWithContact(*contact, db);
    stored = true;
    if (contact->pqVersion == key.contactVersion) {
      contact->pqKeyVersion = ownVersion + key.contactVersion;
      contact->updatePQKeyVersionWithDB(db);
    }
  });
  return stored;
}

// A one-to-one row being decrypted, with the room and contact it belongs to.
struct ChatCipher {
  ChatPtr row;
  ChatRoomPtr room;
  ContactPtr contact;
  QString cipher;
  bool selfSent = false;
  qint64 keyId = 0;
  QString sn;
};

// The payload opened: its plain text (null when it waits as stored), or nullopt when the row was
// already dealt with (marked undecodable, deleted, or waiting for its key).
using Opened = std::optional<QString>;

// Code 2's key: the conversation's message key of the row's key id, by who sent the row.
HashKeyPtr messageKeyOf(const ChatCipher& at, database::Connection& db) {
  const int kind = at.selfSent ? HashKey::kRoleEncode : HashKey::kRoleDecode;
  return HashKey::getHashKeyFromKeyTableByType(kind, at.keyId, at.contact->contactId(), &db);
}

// Code 10's secrets shared with the contact, when they are complete.
std::optional<PQEncryptKey> completePQKey(const ChatCipher& at, database::Connection& db) {
  PQEncryptKey pqKey;
  pqKey.getContactPQKeyWithContactName(at.contact->accountName, at.keyId, db);
  const bool complete =
      !pqKey.ecdhSecret.isEmpty() && !pqKey.kemSecret.isEmpty() && pqKey.contactVersion != 0 && pqKey.selfVersion != 0;
  if (!complete) return std::nullopt;
  return pqKey;
}

// Code 2: the message key of the conversation's key table; a missing or malformed key is fetched.
Opened openWithMessageKey(Servicer& servicer, const ChatCipher& at, bool skipGetChatKey, database::Connection& db) {
  const ChatPtr& row = at.row;
  const HashKeyPtr key = messageKeyOf(at, db);
  if (!key) {
    if (at.selfSent) DLogDebug("1v1 aes decode fail, sender is self but no encode hash_key");
    if (at.keyId == 0) {
      DLogDebug("1v1 aes decode fail, key_id = 0");
      servicer.decode_chatDecodeFail(row, db);
    } else {
      DLogDebug("1v1 aes decode fail no aes key");
      handleMissingChatKey(servicer, row, at.room, db, at.sn, skipGetChatKey);
    }
    return std::nullopt;
  }
  const QString plain = servicer.openCipher(at.cipher, row->hashContentKey, key->key);
  if (plain.isNull()) {
    if (isWellFormedMessageKey(key->key)) {
      // The key may still open other messages: only this row is given up.
      DLogDebug("1v1 aes decode fail, key kept, message %@ marked undecodable", row->chatId().value_or(0));
      servicer.decode_chatDecodeFail(row, db);
    } else {
      DLogDebug("1v1 aes decode fail, malformed key %@ dropped", at.keyId);
      key->deleteWithDB(db);
      handleMissingChatKey(servicer, row, at.room, db, at.sn, skipGetChatKey);
    }
    return std::nullopt;
  }
  return plain;
}

// Code 5: a service account's message under its key; without the key the account's details are
// refreshed.
Opened openBotMessage(Servicer& servicer, const ChatCipher& at, database::Connection& db) {
  const ChatPtr& row = at.row;
  const HashKeyPtr key =
      HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleEncode, at.keyId, at.contact->contactId(), &db);
  if (!key) {
    DLogDebug("decode business account msg fail, no key");
    if (olderThanWaitingLimit(row->server_time)) {
      DLogDebug("delete un decode bot msg");
      servicer.deleteChat(row, db);
    }
    if (servicer.needUIUpdate()) ContactServerSync::updateBotAccountInfoFromServer(at.contact);
    return std::nullopt;
  }
  const QString plain = HashKey::decodeStr(at.cipher, row->hashContentKey, key->key, 5);
  if (plain.isNull()) {
    DLogDebug("decode bot account msg fail, decode fail");
    row->deleteWithDB(db);
    return std::nullopt;
  }
  return plain;
}

// Code 10: the post-quantum secrets shared with the contact; incomplete secrets are fetched first.
Opened openWithPQKey(Servicer& servicer, const ChatCipher& at, database::Connection& db) {
  const ChatPtr& row = at.row;
  const std::optional<PQEncryptKey> complete = completePQKey(at, db);
  if (!complete) {
    const ChatPtr waiting = row->copy();
    servicer.asyncOnInternalQueue([waiting, room = at.room, sn = at.sn](DNMRIMMessageReceiveServicer& s) {
      pqRequestGate(s, waiting, room, sn);
    });
    return std::nullopt;
  }
  const PQEncryptKey& pqKey = *complete;
  QString plain;
  if (std::optional<QString> ahead =
          servicer.decryptMemo().take(at.cipher, row->hashContentKey, receiving::pqKeyIdentity(pqKey))) {
    plain = *ahead;
  } else {
    const std::unique_ptr<BVPQManager> manager = BVPQManager::create();
    const QString key =
        manager ? manager->hkdfDeriveWithPqEncryptKey(pqKey, row->hashContentKey, QStringLiteral("1")) : QString();
    plain = key.isNull() ? QString() : HashKey::decodeStr(at.cipher, row->hashContentKey, key);
  }
  if (plain.isNull()) {
    // The secrets may still open the contact's other messages; this row waits for a retry.
    DLogDebug("[PQ] decode failed, secrets kept, message %@ waits", row->chatId().value_or(0));
    return std::nullopt;
  }
  return plain;
}

// A payload decrypted ahead and the key (or key material) it was opened with.
struct Ahead {
  std::shared_ptr<const receiving::OpenedText> opened;  // null when there is none
  QString key;
};

// What decode_decodeChat would take from the page decrypted ahead for a row of code 2 or 10: the
// same keys read the same way, the payload left in the memo.
Ahead aheadOfChat(Servicer& servicer, const ChatCipher& at, database::Connection& db) {
  Ahead ahead;
  const int code = at.row->hash_type.value_or(0);
  const auto read = [&]() -> QString {
    if (code == 2) {
      const HashKeyPtr key = messageKeyOf(at, db);
      return key ? key->key : QString();
    }
    const auto pqKey = completePQKey(at, db);
    return pqKey ? receiving::pqKeyIdentity(*pqKey) : QString();
  };
  if (code == 2 || code == 10) {
    receiving::PageChecks* const page = servicer.pageChecks();
    // The peer by its contact id (key table) or its name (post-quantum secrets), as each is read.
    // Built by appending: it is made for every row of a page.
    const auto name = [&] {
      QString text;
      text.reserve(48 + at.contact->accountName.size());
      text += QString::number(code);
      text += at.selfSent ? QLatin1String(" 1 ") : QLatin1String(" 0 ");
      text += QString::number(at.keyId);
      text += QLatin1Char(' ');
      text += QString::number(at.contact->contactId().value_or(-1));
      text += QLatin1Char(' ');
      text += at.contact->accountName;
      return text;
    };
    ahead.key = page ? page->aheadKey(name(), read) : read();
  }
  if (!ahead.key.isEmpty())
    ahead.opened = servicer.decryptMemo().peekOpened(at.cipher, at.row->hashContentKey, ahead.key);
  return ahead;
}

}  // namespace

// ---- rows decrypted ahead, stored once ----

Servicer::DecodedAhead DNMRIMMessageReceiveServicer::decode_storeDecodedChat(const ChatPtr& row, const QString& cipher,
                                                                             database::Connection& db) {
  // Only a text row not stored yet, whose payload the memo holds: anything else takes the usual
  // path, stored encrypted first.
  if (!row || row->chatId() || row->messageType != foundation::kTypeText ||
      row->sendStatus != foundation::kSendStatusNotDecoded || cipher.isNull() ||
      !decryptMemo_.holds(cipher, row->hashContentKey)) {
    return DecodedAhead::NotTaken;
  }
  const ChatRoomPtr room = getChatroomFromCacheOrDB(row->chatroomId, db);
  if (!room || !room->ownContact) return DecodedAhead::NotTaken;
  const ChatCipher at{row,      room, room->ownContact, cipher, row->sender == userName(), row->hashID.value_or(0),
                      QString()};
  const Ahead ahead = aheadOfChat(*this, at, db);
  if (!ahead.opened) return DecodedAhead::NotTaken;
  const DecodedAhead stored = decodeSuccess_storeDecodedText(row, *ahead.opened, db);
  if (stored != DecodedAhead::NotTaken) decryptMemo_.take(cipher, row->hashContentKey, ahead.key);
  return stored;
}

Servicer::DecodedAhead DNMRIMMessageReceiveServicer::decode_storeDecodedGroupChat(const std::shared_ptr<GroupChat>& row,
                                                                                  const QString& cipher,
                                                                                  database::Connection& db) {
  if (!row || row->chatId() || row->messageType != foundation::kTypeText ||
      row->sendStatus != foundation::kSendStatusNotDecoded || cipher.isNull() ||
      !decryptMemo_.holds(cipher, row->hashContentKey)) {
    return DecodedAhead::NotTaken;
  }
  const GroupInfoPtr group = getGroupInfoFromCacheOrDB(row->groupID(), db);
  if (!group) return DecodedAhead::NotTaken;
  QString key;
  switch (row->hash_type.value_or(0)) {
    case 6:
      key = decode_getGroupAESKey(group);
      break;
    case 9:
      key = groupEncryptKey(*this, *group, row->hash_id, &db);
      break;
    default:
      return DecodedAhead::NotTaken;
  }
  if (key.isEmpty()) return DecodedAhead::NotTaken;
  const std::shared_ptr<const receiving::OpenedText> opened = decryptMemo_.peekOpened(cipher, row->hashContentKey, key);
  if (!opened) return DecodedAhead::NotTaken;
  const DecodedAhead stored = decodeSuccess_storeDecodedText(row, *opened, db);
  if (stored != DecodedAhead::NotTaken) decryptMemo_.take(cipher, row->hashContentKey, key);
  return stored;
}

// ---- one-to-one rows ----

void DNMRIMMessageReceiveServicer::decode_decodeChat(const ChatPtr& row, bool needCheckSendTime,
                                                     database::Connection& db, const QString& sn, bool skipGetChatKey) {
  decode_decodeChat(row, needCheckSendTime, db, sn, skipGetChatKey, std::nullopt);
}

void DNMRIMMessageReceiveServicer::decode_decodeChat(const ChatPtr& row, bool needCheckSendTime,
                                                     database::Connection& db, const QString& sn, bool skipGetChatKey,
                                                     const std::optional<QString>& storedCipher) {
  Q_UNUSED(needCheckSendTime);
  if (!row) return;
  if (isRemovedKind(row->messageType) || row->sendStatus != foundation::kSendStatusNotDecoded) return;
  // This decryption may renew or drop the keys a page read for its rows decrypted ahead.
  if (receiving::PageChecks* const page = pageChecks()) page->forgetKeys();

  const ChatRoomPtr room = getChatroomFromCacheOrDB(row->chatroomId, db);
  if (!room) DLogDebug("1v1 decode fail,  room is nil.");
  if (!room || !room->ownContact) {
    if (room) {
      room->deleteWithDB(db);
      removeChatroomCache(row->chatroomId);
    }
    row->deleteWithDB(db);
    DLogDebug("room and contact check fail, return");
    return;
  }
  if (row->text().isEmpty()) {
    DLogDebug("old hide message not set nil....");
    return;
  }

  const QString self = userName();
  const ChatCipher at{row,
                      room,
                      room->ownContact,
                      storedCipher ? *storedCipher : cipherTextOf(*row),
                      row->sender == self,
                      row->hashID.value_or(0),
                      sn};
  const qint64 hashType = row->hash_type.value_or(0);
  Opened opened;

  switch (hashType) {
    case 2:
      opened = openWithMessageKey(*this, at, skipGetChatKey, db);
      break;
    case 5:
      opened = openBotMessage(*this, at, db);
      break;
    case 1:
      opened = at.cipher;
      DLogDebug("decode chat receive plain Text is null? %@", yesNo(opened->isNull()));
      break;
    case 6:
    case 8: {
      const QString account = hashType == 8 ? row->sender : (at.selfSent ? at.contact->accountName : self);
      opened = HashKey::decodeStr(at.cipher, row->hashContentKey, HashKey::getGroupAESByAccountName(account));
      if (opened->isNull()) {
        DLogDebug("1v1 decode fail, hash_type:%d", hashType);
        decode_chatDecodeFail(row, db);
        return;
      }
      break;
    }
    case 7:
      opened = base64Plain(at.cipher);
      DLogDebug("decode chat receive base 64 plain Text is null? %@", yesNo(opened->isNull()));
      break;
    case 10:
      opened = openWithPQKey(*this, at, db);
      break;
    default:
      DLogDebug("decode chat receive unsupport hash_type:%d", hashType);
      deleteChat(row, db);
      return;
  }

  if (!opened) return;
  const QString& plain = *opened;
  if (plain.isNull()) return;  // codes 1 and 7 without a payload wait
  decodeSuccess_chatDecodeSuccess(row, plain, db);
}

void DNMRIMMessageReceiveServicer::decode_handleNoKey(const ChatPtr& row, const ChatRoomPtr& room, const QString& sn) {
  if (!row || !room || !room->ownContact) return;
  const QString keyOwner = room->ownContact->accountName;
  const qint64 keyId = row->hashID.value_or(0);
  const QString sender = row->sender;
  const QString requestId = noKeyRequestId(sender, keyId, keyOwner, sn);
  if (!addGetKeyFlag(requestId)) return;

  std::weak_ptr<DNMRIMMessageReceiveServicer> weak = weak_from_this();
  key_getChatKey(row, [weak, requestId, sender, keyId, keyOwner](bool saved, bool refused) {
    const auto servicer = runningServicer(weak);
    if (!servicer) return;
    if (saved) {
      servicer->redo_decodeMessageWithHashID(QJsonValue(keyId));
      return;
    }
    if (refused) {
      servicer->removeGetKeyFlag(requestId);
      return;
    }
    servicer->asyncOnInternalQueue([requestId, sender, keyId, keyOwner](DNMRIMMessageReceiveServicer& s) {
      askKeyUnlessCoolingDown(s, requestId, sender, keyId, keyOwner);
    });
  });
}

// ---- post-quantum secrets ----

void DNMRIMMessageReceiveServicer::decode_handleNoPQKey(const ChatPtr& row, const ChatRoomPtr& room,
                                                        const QString& sn) {
  if (!row || !room || !room->ownContact) return;
  const QString contactName = room->ownContact->accountName;
  const QString requestId = noPQKeyRequestId(row->sender, row->hashID.value_or(0), contactName, sn);
  if (!addGetKeyFlag(requestId)) {
    DLogDebug("decode_handleNoPQKey skip key:%@", requestId);
    return;
  }
  DLogDebug("decode_handleNoPQKey globalID:%@, targetName:%@", row->global_id.value_or(0), contactName);
  const qint64 ownVersion = ownPQVersion(userName());
  const std::optional<qint64> roomId = room->chatRoomId();
  std::weak_ptr<DNMRIMMessageReceiveServicer> weak = weak_from_this();
  KeyExchangeManager::create()->getEncryptedSecretWithReceiver(
      contactName, [weak, contactName, ownVersion, roomId](qint64 status, const std::optional<PQEncryptKey>& key) {
        if (status != 1 || !key) return;
        const auto servicer = runningServicer(weak);
        if (!servicer) return;
        const PQEncryptKey fetched = *key;
        servicer->asyncOnInternalQueue([fetched, contactName, ownVersion, roomId](DNMRIMMessageReceiveServicer& s) {
          if (storeFetchedPQKey(s, fetched, contactName, ownVersion)) s.redo_decodeMessageWithRoomID(roomId);
        });
      });
}

// ---- group rows ----

void DNMRIMMessageReceiveServicer::decode_decodeGroupChat(const std::shared_ptr<GroupChat>& row, bool needCheckSendTime,
                                                          database::Connection& db) {
  decode_decodeGroupChat(row, needCheckSendTime, db, std::nullopt);
}

void DNMRIMMessageReceiveServicer::decode_decodeGroupChat(const std::shared_ptr<GroupChat>& row, bool needCheckSendTime,
                                                          database::Connection& db,
                                                          const std::optional<QString>& storedCipher) {
  Q_UNUSED(needCheckSendTime);
  if (!row) return;
  if (isRemovedKind(row->messageType) || row->sendStatus != foundation::kSendStatusNotDecoded) return;

  const GroupInfoPtr group = getGroupInfoFromCacheOrDB(row->groupID(), db);
  if (!group) {
    DLogDebug("decode fail group is nil");
    deleteChat(row, db);
    return;
  }
  const QString cipher = storedCipher ? *storedCipher : cipherTextOf(*row);
  const int hashType = row->hash_type.value_or(0);
  QString plain;
  switch (hashType) {
    case 1:
      plain = cipher;
      DLogDebug("decode group chat receive plain Text is null? %@", yesNo(plain.isNull()));
      break;
    case 6:
    case 8: {
      const QString key = hashType == 6 ? decode_getGroupAESKey(group) : HashKey::getGroupAESByAccountName(row->sender);
      plain = openCipher(cipher, row->hashContentKey, key);
      if (plain.isNull()) {
        DLogDebug("group decode fail, hash_type:%d", hashType);
        decode_groupChatDecodeFail(row, db);
        return;
      }
      break;
    }
    case 9: {
      const QString key = groupEncryptKey(*this, *group, row->hash_id, &db);
      if (!key.isEmpty()) plain = openCipher(cipher, row->hashContentKey, key);
      // Without the group's key the row waits for the group-key refresh.
      break;
    }
    case 7:
      plain = base64Plain(cipher);
      DLogDebug("decode group chat receive base 64 plain Text is null? %@", yesNo(plain.isNull()));
      break;
    default:
      DLogDebug("decode group chat receive unsupport hash_type:%d", hashType);
      deleteChat(row, db);
      return;
  }
  if (plain.isNull()) return;
  decodeSuccess_chatDecodeSuccess(row, plain, db);
}

// ---- marking ----

void DNMRIMMessageReceiveServicer::decode_chatDecodeFail(const ChatPtr& row, database::Connection& db) {
  if (!row) return;
  row->messageType = kTypeDecodeFailed;
  row->setText(QStringLiteral(""));
  row->show = 1;
  row->sendStatus = 0;
  row->updateMsgTypeAndTextAndShowWithDB(db);
  row->updateSendStatusWithDB(db);
  if (const ChatRoomPtr room = getChatroomFromCacheOrDB(row->chatroomId, db)) room->updateLastMessageID(row, db);
  if (needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
    decode_showNotificationForNotDecode(row, db);
  }
}

void DNMRIMMessageReceiveServicer::decode_groupChatDecodeFail(const std::shared_ptr<GroupChat>& row,
                                                              database::Connection& db) {
  if (!row) return;
  row->messageType = kTypeDecodeFailed;
  row->setText(QStringLiteral(""));
  row->show = 1;
  row->sendStatus = 0;
  row->updateMsgTypeAndTextAndShowWithDB(db);
  row->updateSendStatusWithDB(db);
  if (const GroupInfoPtr group = getGroupInfoFromCacheOrDB(row->groupID(), db)) group->updateLastMessageID(row, db);
  if (needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
    decode_showNotificationForNotDecode(row, db);
  }
}

void DNMRIMMessageReceiveServicer::decode_showNotificationForNotDecode(const RowPtr& row, database::Connection& db) {
  if (!row) return;
  receiving::ReceivedMessageNotification note;
  // The sender's account is the room for group rows too, so the sender's mute applies.
  note.roomKey = row->sender;
  note.isPrivate = false;
  note.msgType = 0;
  note.sender = row->sender;
  note.globalId = row->global_id;
  note.serverTime = row->server_time;
  note.addReplied = false;
  note.skipDistrub = false;
  note.checkAccount = userName();
  receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
}

// ---- group keys ----

QString DNMRIMMessageReceiveServicer::decode_getGroupAESKey(const GroupInfoPtr& group) {
  if (!group || !group->groupId) return QString();
  return HashKey::getGroupAESByGroupId(*group->groupId);
}

QString DNMRIMMessageReceiveServicer::decode_getGroupEncryptKey(const GroupInfoPtr& group,
                                                                std::optional<qint64> hashId) {
  if (!group) return QString();
  return groupEncryptKey(*this, *group, hashId, nullptr);
}
