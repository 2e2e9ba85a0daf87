// Peer keys of one-to-one rooms: fetching a key deposited for this account, asking its owner to
// deposit it again, and answering such requests of other accounts and of this account's other
// devices. Keys travel wrapped with the recipient's RSA public key (PKCS #1 v1.5).

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <memory>

#include "core/api/calls/KeyCalls.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaCipher.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/AskKey.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

// Payload keys of a key request and of an answer to one.
const QString kDbChatSender = QStringLiteral("dbChatSender");
const QString kDbChatHashID = QStringLiteral("dbChatHashID");
const QString kOwner = QStringLiteral("owner");
const QString kAccountName = QStringLiteral("accountName");
const QString kHashID = QStringLiteral("hashID");
const QString kSendTime = QStringLiteral("sendTime");
const QString kServerTime = QStringLiteral("server_time");
// Reply keys of the chat-key fetch.
const QString kStatus = QStringLiteral("status");
const QString kData = QStringLiteral("data");
const QString kKeyVer = QStringLiteral("key_ver");
const QString kKey = QStringLiteral("key");

// Keys of one-to-one rooms (ContactKey kinds).
constexpr int kOwnKeyKind = 1;   // made by this account
constexpr int kPeerKeyKind = 2;  // made by the peer
// Wrapped keys of the older scheme; version 1 is the only one this client unwraps.
constexpr qint64 kWrappedKeyVersion = 1;
// The AskKey rows of one-to-one keys.
constexpr int kAskKeyHashType = 2;
// Every accepted request lengthens the wait before the next one by this many days, up to the cap.
constexpr int kColdDownStep = 2;
constexpr int kColdDownBeforeCap = 12;
// Bounds on answering requests, so that a flood of them cannot make this device fetch public keys
// and upload without end: one answer per asker and key in this many seconds, and at most this many
// answers in a minute overall.
constexpr double kAnswerRepeatSeconds = 10 * 60;
constexpr double kAnswerWindowSeconds = 60;
constexpr int kMaxAnswersPerWindow = 20;
// Keys of one-to-one rooms are 64 hexadecimal digits.
constexpr int kKeyTextLength = 64;

using Servicer = DNMRIMMessageReceiveServicer;
using WeakServicer = std::weak_ptr<DNMRIMMessageReceiveServicer>;

bool isKeyText(const QString& text) {
  if (text.size() != kKeyTextLength) return false;
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  });
}

// True when the caller is not on the servicer's internal queue: the step was handed to that queue
// instead (and is dropped once the servicer is terminated). These steps read the database and
// wait on the service, and their callers may be on the GUI thread.
bool handedToInternalQueue(Servicer& servicer, std::function<void(Servicer&)> step) {
  const auto queue = servicer.internalQueue();
  if (queue && queue->isCurrent()) return false;
  servicer.asyncOnInternalQueue(std::move(step));
  return true;
}

double localNow() {
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The prefix of every request id of one key, whatever the batch that built it.
QString askKeyPrefix(const QString& sender, const QString& keyId, const QString& keyOwner) {
  return QStringLiteral("target_%1_keyID_%2_keyOwner_%3_echo_").arg(sender, keyId, keyOwner);
}

std::shared_ptr<database::DatabaseQueue> accountQueue(const QString& account) {
  return DataBaseManager::instance().getDBQueueWithAccountName(account);
}

// --- RSA (PKCS #1 v1.5) ---

// The key text wrapped for the public key as Base64; null with the reason when RSA failed.
QString wrapKey(const QString& keyText, const QString& publicKey, QString* failure) {
  const auto cipher = crypto::rsaEncrypt(publicKey, keyText.toUtf8(), failure);
  return cipher ? QString::fromLatin1(cipher->toBase64()) : QString();
}

// The key text of a wrapped key; null when it cannot be unwrapped.
QString unwrapKey(const QString& wrapped, const QString& privateKey) {
  const QByteArray cipher = QByteArray::fromBase64(wrapped.toLatin1());
  if (cipher.isEmpty()) return QString();
  std::optional<QByteArray> plain = crypto::rsaDecrypt(privateKey, cipher);
  if (!plain) return QString();
  const QString text = QString::fromUtf8(*plain);
  plain->fill('\0');
  return text;
}

// The outcome of reading a chat-key reply.
enum class Fetched { NotObject, Error, NoKey, OtherVersion, NoPrivateKey, Empty, Malformed, Key };

Fetched readFetchedKey(const api::ReplyData& data, const std::optional<platform::Error>& error, const QString& account,
                       QString* keyText) {
  if (!data.json.isObject()) return Fetched::NotObject;
  if (error) return Fetched::Error;
  const QJsonObject reply = data.json.toObject();
  const auto body = foundation::dictionaryExistForKey(reply, kData);
  if (api::replyStatus(reply) != 1 || !body) return Fetched::NoKey;
  if (foundation::integerExistForKey(*body, kKeyVer) != kWrappedKeyVersion) return Fetched::OtherVersion;
  const QString privateKey = AccountPreferenceManager::instance().getDefaultPrikeyByAccountName(account);
  if (privateKey.isEmpty()) return Fetched::NoPrivateKey;
  const QString wrapped = foundation::stringExistForKey(*body, kKey);
  *keyText = wrapped.isEmpty() ? QString() : unwrapKey(wrapped, privateKey);
  if (keyText->isEmpty()) return Fetched::Empty;
  // Anything else would be kept as a key that decrypts nothing.
  if (!isKeyText(*keyText)) {
    keyText->clear();
    return Fetched::Malformed;
  }
  return Fetched::Key;
}

// Stores a fetched key of the contact in the account's database.
bool storeFetchedKey(const QString& account, const QString& keyText, bool self, qint64 keyId,
                     std::optional<qint64> contactId, const QString& sender, const QString& keyOwner) {
  const auto queue = accountQueue(account);
  if (!queue) return false;
  bool stored = false;
  queue->inTransaction([&](database::Connection& db, bool& rollback) {
    stored = HashKey::setHashKeyToKeyTable(keyText, self ? kOwnKeyKind : kPeerKeyKind, keyId, contactId,
                                           platform::NetworkClock::sharedNetworkClock().networkDate(), &db);
    rollback = !stored;
  });
  if (stored && self)
    DLogDebug("self save key success %@ owner %@", sender, keyOwner);
  else if (stored)
    DLogDebug("somepople save key success %@ owner %@", sender, keyOwner);
  return stored;
}

// Whether an answer to a key request may go out now: answers older than the repeat time are
// forgotten; the same answer again, or one more than the window allows, is dropped. A taken slot
// is recorded at now.
enum class AnswerSlot { Taken, Repeated, TooMany };

AnswerSlot takeAnswerSlot(QHash<QString, double>& answered, const QString& answerId, double now) {
  for (auto it = answered.begin(); it != answered.end();)
    it = now - it.value() >= kAnswerRepeatSeconds ? answered.erase(it) : std::next(it);
  const auto recent = std::count_if(answered.cbegin(), answered.cend(),
                                    [now](double time) { return now - time < kAnswerWindowSeconds; });
  if (answered.contains(answerId)) return AnswerSlot::Repeated;
  if (recent >= kMaxAnswersPerWindow) return AnswerSlot::TooMany;
  answered.insert(answerId, now);
  return AnswerSlot::Taken;
}

// A key answer: who receives it and the key wrapped for them.
struct WrappedAnswer {
  QString recipient;
  QString wrapped;
};

// The key wrapped for whoever asked: this account's other devices under its own public key, the
// contact under theirs. Nullopt (logged) without a public key or when wrapping failed.
std::optional<WrappedAnswer> wrapAnswer(Servicer& servicer, bool self, const QString& account, const Contact& partner,
                                        const HashKey& key, std::optional<qint64> sendTime) {
  QString recipient;
  QString publicKey;
  if (self) {
    recipient = account;
    publicKey = AccountPreferenceManager::instance().getDefaultPubkeyByAccountName(account);
  } else {
    recipient = partner.accountName;
    publicKey = IMManager::instance().getDefaultPublicKeyFromAccountName(
        recipient, sendTime ? std::optional<double>(double(*sendTime)) : std::nullopt, account, servicer.token());
  }
  if (publicKey.isEmpty()) {
    DLogDebug("1v1 some people ask key fail, user public key nil");
    return std::nullopt;
  }
  QString failure;
  const QString wrapped = wrapKey(key.key, publicKey, &failure);
  if (!failure.isEmpty()) {
    DLogDebug("some user ask key fail encode rsa fail reason %@", failure);
    return std::nullopt;
  }
  if (wrapped.isEmpty()) {
    DLogDebug("ask aes RSA encode fail ");
    return std::nullopt;
  }
  return WrappedAnswer{recipient, wrapped};
}

}  // namespace

// --- Fetching ---

void DNMRIMMessageReceiveServicer::key_getChatKey(const ChatPtr& row, GetChatKeyCompletion completion) {
  if (handedToInternalQueue(*this, [row, completion](Servicer& s) { s.key_getChatKey(row, completion); })) return;
  auto complete = [completion](bool saved, bool refused) {
    if (completion) completion(saved, refused);
  };
  // Without a row or key id there is nothing to fetch, nor to ask for.
  if (!row || !row->hashID) {
    complete(false, true);
    return;
  }
  const QString account = userName();
  const QString sender = row->sender;
  const qint64 keyId = *row->hashID;
  const bool self = sender == account;

  ContactPtr contact;
  QString keyOwner;
  // Through the write queue: a stranger's first row comes with its room and contact from a
  // receiving transaction that may still be open, which read-only connections cannot see yet.
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
    queue->inDatabase([&](database::Connection& db) {
      const ChatRoomPtr room =
          row->chatroomId ? ChatRoom::readByID(std::optional<qint64>(*row->chatroomId), db) : ChatRoomPtr();
      const ContactPtr roomContact = room ? Contact::readByContactDBId(room->contactId, db) : ContactPtr();
      if (roomContact) keyOwner = roomContact->accountName;
      contact = self ? roomContact : Contact::readByAccountName(sender, db);
    });
  }
  if (!contact) {
    DLogDebug("some user save key user ise nil sender %@ keyowner %@", sender, keyOwner);
    complete(false, true);
    return;
  }
  const qint64 userId = user_id();
  const QString authToken = token();
  if (userId <= 0 || authToken.isEmpty()) return;

  const WeakServicer weak = weak_from_this();
  const std::optional<qint64> contactId = contact->contactId();
  api::KeyCalls::instance().getChatKey(
      sender, keyId, userId, authToken,
      [weak, complete, account, sender, keyId, keyOwner, self, contactId](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // A terminated servicer's account may be gone from this computer.
        const auto servicer = runningServicer(weak);
        if (!servicer) return;
        QString keyText;
        switch (readFetchedKey(data, error, account, &keyText)) {
          case Fetched::NotObject:
          case Fetched::NoKey:
            complete(false, false);
            return;
          case Fetched::Error:
            complete(false, true);
            return;
          case Fetched::OtherVersion:
            DLogDebug("get chat key keyver not aes");
            complete(false, false);
            return;
          case Fetched::NoPrivateKey:
            DLogDebug("some user save key for you, but defaultRSAPrikey is nil");
            return;
          case Fetched::Empty:
            DLogDebug("decode aes key fail");
            complete(false, false);
            return;
          case Fetched::Malformed:
            DLogDebug("fetched key is no key text, not stored; sender %@ key %@", sender, QString::number(keyId));
            complete(false, false);
            return;
          case Fetched::Key:
            break;
        }
        servicer->removeAskKeyFlagsWithPrefix(askKeyPrefix(sender, QString::number(keyId), keyOwner));
        const bool stored = storeFetchedKey(account, keyText, self, keyId, contactId, sender, keyOwner);
        complete(stored, false);
      });
}

// --- Requesting ---

void DNMRIMMessageReceiveServicer::key_sendAskKeyWithDbChatSender(const QString& dbChatSender,
                                                                  std::optional<qint64> dbChatHashID,
                                                                  const QString& keyOwner) {
  if (!dbChatHashID || dbChatSender.isEmpty() || keyOwner.isEmpty()) return;
  const QJsonObject request{{kDbChatSender, dbChatSender}, {kDbChatHashID, *dbChatHashID}, {kOwner, keyOwner}};
  key_doAskKey(MiscUtil::dictionaryToString(request));
}

void DNMRIMMessageReceiveServicer::key_doAskKey(const QString& requestJson) {
  const QJsonObject request = MiscUtil::receiveJson(requestJson).object();
  const QString sender = foundation::stringExistForKey(request, kDbChatSender);
  const std::optional<qint64> hashID = foundation::integerExistForKey(request, kDbChatHashID);
  const QString owner = foundation::stringExistForKey(request, kOwner);
  DLogDebug("key_doAskKey hashID:%@ owner:%@ sender:%@", hashID ? QString::number(*hashID) : QString(), owner, sender);
  if (!hashID || sender.isEmpty() || owner.isEmpty()) return;

  const QString account = userName();
  const qint64 keyId = *hashID;
  const WeakServicer weak = weak_from_this();
  api::KeyCalls::instance().askChatKey(
      sender, keyId, owner, user_id(), token(),
      [weak, account, keyId](const api::ReplyData& data, const api::HttpResponse&,
                             const std::optional<platform::Error>& error) {
        if (!runningServicer(weak)) return;
        // Only an accepted request starts a cool-down: a failed one may be sent again at once.
        if (error || !data.json.isObject() || api::replyStatus(data.json) != 1) {
          DLogDebug("key_doAskKey not accepted hashID:%@", QString::number(keyId));
          return;
        }
        const auto queue = accountQueue(account);
        if (!queue) return;
        int coldDown = 0;
        queue->inDatabase([&](database::Connection& db) {
          const double now = localNow();
          if (const AskKeyPtr record = AskKey::getAskKeyFromAccount(account, keyId, kAskKeyHashType, db)) {
            record->sendTime = now;
            record->udpateSendTimeWithDB(db);
            coldDown = std::min(record->coldDown(), kColdDownBeforeCap) + kColdDownStep;
            record->setColdDown(coldDown);
            record->udpateColdDownWithDB(db);
          } else {
            AskKey::saveAskKeyRecord(account, keyId, kAskKeyHashType, now, db);
          }
        });
        DLogDebug("key_doAskKey accepted hashID:%@ coldDown:%d", QString::number(keyId), coldDown);
      });
}

// --- A key was deposited for this account ---

void DNMRIMMessageReceiveServicer::key_someUserSaveKey(const QString& sender, const QJsonValue& hashID,
                                                       const QString& keyOwner) {
  if (handedToInternalQueue(
          *this, [sender, hashID, keyOwner](Servicer& s) { s.key_someUserSaveKey(sender, hashID, keyOwner); }))
    return;
  const QString account = userName();
  const bool self = sender == account;
  QString keyIdText;
  if (hashID.isString())
    keyIdText = hashID.toString();
  else if (const auto number = hashID.isDouble() ? platform::checkedInt64(hashID) : std::nullopt)
    keyIdText = QString::number(*number);
  removeAskKeyFlagsWithPrefix(askKeyPrefix(sender, keyIdText, keyOwner));

  const QString partner = self ? keyOwner : sender;
  ContactPtr contact;
  if (const auto queue = accountQueue(account)) {
    queue->inDatabase([&](database::Connection& db) {
      autoAddContactByName(partner, QString(), QString(), db);
      contact = Contact::readByAccountName(partner, db);
    });
  }
  if (!contact) {
    DLogDebug("some user save key user ise nil sender %@ keyowner %@", sender, keyOwner);
    return;
  }
  const qint64 userId = user_id();
  const QString authToken = token();
  if (userId <= 0 || authToken.isEmpty()) return;
  bool numeric = false;
  const qint64 keyId = keyIdText.toLongLong(&numeric);
  if (!numeric) {
    DLogDebug("some user save key without a key id sender %@", sender);
    return;
  }

  const WeakServicer weak = weak_from_this();
  const std::optional<qint64> contactId = contact->contactId();
  api::KeyCalls::instance().getChatKey(
      sender, keyId, userId, authToken,
      [weak, account, sender, keyId, keyOwner, self, contactId](const api::ReplyData& data, const api::HttpResponse&,
                                                                const std::optional<platform::Error>& error) {
        const auto servicer = runningServicer(weak);
        if (!servicer) return;
        QString keyText;
        switch (readFetchedKey(data, error, account, &keyText)) {
          case Fetched::NotObject:
            DLogDebug("get chat key fail");
            return;
          case Fetched::Error:
          case Fetched::NoKey:
            return;
          case Fetched::OtherVersion:
            DLogDebug("get chat key keyver not aes");
            return;
          case Fetched::NoPrivateKey:
            DLogDebug("some user save key for you, but defaultRSAPrikey is nil");
            return;
          case Fetched::Empty:
            DLogDebug("decode aes key fail");
            return;
          case Fetched::Malformed:
            DLogDebug("fetched key is no key text, not stored; sender %@ key %@", sender, QString::number(keyId));
            return;
          case Fetched::Key:
            break;
        }
        if (!storeFetchedKey(account, keyText, self, keyId, contactId, sender, keyOwner)) return;
        servicer->redo_decodeMessageWithHashID(QJsonValue(keyId));
      });
}

// --- An account asks for a key of this account ---

void DNMRIMMessageReceiveServicer::key_someUserAskKey(const QString& sender, const QJsonValue& hashID,
                                                      const QString& keyOwner, std::optional<double> sendTime,
                                                      std::optional<double> serverTime) {
  std::optional<qint64> keyId;
  if (hashID.isString()) {
    bool numeric = false;
    const qint64 value = hashID.toString().toLongLong(&numeric);
    if (numeric) keyId = value;
  } else if (hashID.isDouble()) {
    keyId = platform::checkedInt64(hashID);
  }
  if (!keyId || sender.isEmpty() || keyOwner.isEmpty()) return;
  QJsonObject answer{{kAccountName, sender}, {kHashID, *keyId}, {kOwner, keyOwner}};
  if (sendTime) answer.insert(kSendTime, *sendTime);
  if (serverTime) answer.insert(kServerTime, *serverTime);
  key_doSaveKey(MiscUtil::dictionaryToString(answer));
}

void DNMRIMMessageReceiveServicer::key_doSaveKey(const QString& answerJson) {
  if (handedToInternalQueue(*this, [answerJson](Servicer& s) { s.key_doSaveKey(answerJson); })) return;
  const QJsonObject answer = MiscUtil::receiveJson(answerJson).object();
  const QString asker = foundation::stringExistForKey(answer, kAccountName);
  const std::optional<qint64> hashID = foundation::integerExistForKey(answer, kHashID);
  const QString keyOwner = foundation::stringExistForKey(answer, kOwner);
  const std::optional<qint64> sendTime = foundation::integerExistForKey(answer, kSendTime);
  const std::optional<qint64> serverTime = foundation::integerExistForKey(answer, kServerTime);
  if (asker.isEmpty() || !hashID) return;

  const QString account = userName();
  const bool self = asker == account;
  // Only keys of the conversation between this account and the asker are answered: another
  // account names one of the two as the key's owner and gets a key of its own contact row; this
  // account's other devices get it wrapped with this account's own public key (below).
  if (!self && keyOwner.compare(account, Qt::CaseInsensitive) != 0 &&
      keyOwner.compare(asker, Qt::CaseInsensitive) != 0) {
    DLogDebug("some people ask key refused, key owner %@ asker %@", keyOwner, asker);
    return;
  }
  const auto queue = accountQueue(account);
  if (!queue) return;
  ContactPtr partner;
  HashKeyPtr key;
  queue->inDatabase([&](database::Connection& db) {
    partner = Contact::readByAccountName(self ? keyOwner : asker, db);
    if (partner) key = HashKey::getHashKeyFromKeyTableByType(kOwnKeyKind, *hashID, partner->contactId(), &db);
  });
  if (!partner) {
    DLogDebug("some people ask key but not my contact??");
    return;
  }
  if (!key) {
    DLogDebug("some people ask key key not found %lld", *hashID);
    return;
  }

  // The answer's slot is taken before the public key is looked up, so that repeated requests
  // cost no lookups either.
  const QString answerId = QStringLiteral("%1_%2").arg(asker.toLower(), QString::number(*hashID));
  AnswerSlot slot;
  {
    std::lock_guard lock(keyFlagMutex_);
    slot = takeAnswerSlot(saveKeyTimeCache_, answerId, localNow());
  }
  if (slot == AnswerSlot::Repeated) {
    DLogDebug("some people ask key dropped, answered lately %@ key %@", asker, QString::number(*hashID));
    return;
  }
  if (slot == AnswerSlot::TooMany) {
    DLogDebug("some people ask key dropped, too many answers %@ key %@", asker, QString::number(*hashID));
    return;
  }

  const std::optional<WrappedAnswer> answerKey = wrapAnswer(*this, self, account, *partner, *key, sendTime);
  if (!answerKey) return;
  key_doSaveKeyApi(answerKey->wrapped, answerKey->recipient, *hashID, partner->accountName,
                   serverTime ? std::optional<double>(double(*serverTime)) : std::nullopt);
}

void DNMRIMMessageReceiveServicer::key_doSaveKeyApi(const QString& wrappedKey, const QString& targetUserName,
                                                    qint64 hashId, const QString& keyOwner,
                                                    std::optional<double> /*serverTime*/) {
  api::KeyCalls::instance().setChatKey(
      wrappedKey, targetUserName, kWrappedKeyVersion, hashId, keyOwner, user_id(), token(), false,
      [](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The error's text may quote the request; its domain and code say enough.
        if (error) DLogDebug("doSaveKey error %@", QStringLiteral("%1 %2").arg(error->domain).arg(error->code));
      });
}
