// Payload encryption for one peer: the encode type the peer calls for, the key that type needs
// (created and registered with the service when a person has none), the per-message content key
// and the cipher itself. Every fall-back to a weaker encode type is logged with the peer's name;
// key material never is, key ids may be.
#include <QDateTime>

#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/KeyCalls.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/services/ContactServerSync.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace {

// Encode types (HashType) produced here.
constexpr int kEncodeContactKey = 2;
constexpr int kEncodeBotKey = 5;
constexpr int kEncodeSecretBase = 6;
constexpr int kEncodeAccountTable = 8;
constexpr int kEncodePostQuantum = 10;

const QString kChiperText = QStringLiteral("chiperText");
const QString kHashID = QStringLiteral("hashID");
const QString kHashContentKey = QStringLiteral("hashContentKey");
const QString kEncodeType = QStringLiteral("encodeType");

// The version text of the message-key derivation of encode type 10.
const QString kPQKeyVersion = QStringLiteral("1");

// The person's current sending key (key type 1), or null when the contact names none.
HashKeyPtr storedContactKey(const Contact& contact) {
  const qint64 keyId = contact.encodeHashID.value_or(0);
  if (keyId == 0) return nullptr;
  return HashKey::getHashKeyFromKeyTableByType(HashKey::kRoleEncode, keyId, contact.contactId(), nullptr);
}

// Registers one wrapped copy of a new key and waits for the reply: accepted only for an object
// reply with "status" 1 and no error.
bool registerChatKey(const QString& wrappedKey, const QString& targetUserName, qint64 keyId, const QString& keyOwner) {
  LoginManager& login = LoginManager::instance();
  bool accepted = false;
  api::KeyCalls::instance().setChatKey(
      wrappedKey, targetUserName, 1, keyId, keyOwner, login.user_id(), login.token(), true,
      [&accepted](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        accepted = !error && data.json.isObject() && api::replyStatus(data.json) == 1;
      });
  return accepted;
}

}  // namespace

std::optional<QJsonObject> PersistentIMManager::getChiperInfo(const QString& payload, const ChatRoomPtr& room) {
  int encodeType = kEncodePostQuantum;
  if (room && room->ownContact) {
    if (room->ownContact->isBotAccount())
      encodeType = kEncodeBotKey;
    else if (room->ownContact->isSBAccount())
      encodeType = kEncodeSecretBase;
  }
  return getChiperInfo(payload, room, encodeType);
}

std::optional<QJsonObject> PersistentIMManager::getChiperInfo(const QString& payload, const ChatRoomPtr& room,
                                                              int encodeType) {
  // Without a peer there is nobody to encrypt for (and no topic to send to).
  if (!room || !room->ownContact) {
    DLogWarn("%s room.ownContact nil", "getChiperInfo");
    return std::nullopt;
  }
  const ContactPtr contact = room->ownContact;
  const QString sender = LoginManager::instance().loginAccountName();
  const QString receiver = contact->accountName;

  QString key;
  qint64 keyId = 0;
  switch (encodeType) {
    case kEncodeContactKey:
    case kEncodeBotKey: {
      const HashKeyPtr contactKey = getOrCreateEncodeKeyByRoom(room);
      if (!contactKey) {
        DLogWarn("no aes hash key: encode type %d falls back to %d for %@", encodeType, kEncodeAccountTable, receiver);
        return getChiperInfo(payload, room, kEncodeAccountTable);
      }
      key = contactKey->key;
      keyId = contactKey->hashId.value_or(0);
      break;
    }
    case kEncodeSecretBase:
      key = HashKey::getGroupAESByAccountName(receiver);
      break;
    case kEncodeAccountTable:
      key = HashKey::getGroupAESByAccountName(sender);
      break;
    case kEncodePostQuantum: {
      const std::shared_ptr<PQEncryptKey> pqKey = getOrCreatePQKeyWithContact(contact);
      if (!pqKey) {
        DLogWarn("no post-quantum key: encode type %d falls back to %d for %@", encodeType, kEncodeContactKey,
                 receiver);
        return getChiperInfo(payload, room, kEncodeContactKey);
      }
      const QString contentKey = createHashContentKey(sender, receiver);
      const std::unique_ptr<BVPQManager> manager = BVPQManager::create();
      const QString messageKey =
          manager ? manager->hkdfDeriveWithPqEncryptKey(*pqKey, contentKey, kPQKeyVersion) : QString();
      const QString cipher = HashKey::encodeStr(payload, messageKey, contentKey, encodeType);
      if (cipher.isEmpty()) return std::nullopt;
      return QJsonObject{{kChiperText, cipher},
                         {kHashID, pqKey->selfVersion + pqKey->contactVersion},
                         {kHashContentKey, contentKey},
                         {kEncodeType, encodeType}};
    }
    default:
      return std::nullopt;
  }

  const QString contentKey = createHashContentKey(sender, receiver);
  const QString cipher = HashKey::encodeStr(payload, key, contentKey, encodeType);
  if (cipher.isEmpty()) return std::nullopt;
  return QJsonObject{{kChiperText, cipher}, {kHashID, keyId}, {kHashContentKey, contentKey}, {kEncodeType, encodeType}};
}

std::shared_ptr<HashKey> PersistentIMManager::getOrCreateEncodeKeyByRoom(const ChatRoomPtr& room) {
  if (!room || !room->ownContact) {
    DLogWarn("%s room.ownContact nil", "getOrCreateEncodeKeyByRoom");
    return nullptr;
  }
  const ContactPtr contact = room->ownContact;
  DLogInfo("get contact encode key, hash ID %@", contact->encodeHashID.value_or(0));
  HashKeyPtr key = storedContactKey(*contact);

  if (!contact->isBotAccount()) {
    if (!key) {
      genNewAESKeyWithContact(contact);
      key = storedContactKey(*contact);
    }
    if (key) {
      key->sendCount = key->sendCount.value_or(0) + 1;
      key->updateSendCount();
    }
    return key;
  }

  // A bot's key comes with its account data; this message goes out without it.
  if (!key) ContactServerSync::updateBotAccountInfoFromServer(contact);
  return key;
}

void PersistentIMManager::genNewAESKeyWithContact(const ContactPtr& contact) {
  if (!contact) return;
  // The registrations wait for the service: the interface thread must never be held by them.
  if (platform::DispatchQueue::main()->isCurrent()) {
    DLogError("genNewAESKeyWithContact refused on the main thread, %@", contact->accountName);
    return;
  }

  const auto create = [contact] {
    const HashKeyPtr key = HashKey::createRandomAESHashKey();
    if (!key || key->key.isEmpty()) {
      DLogError("gen new aes key fail ");
      return;
    }
    const qint64 keyId = key->hashId.value_or(0);

    const QString peerPublicKey = IMManager::instance().getDefaultPublicKeyFromAccountName(contact->accountName);
    if (peerPublicKey.isEmpty()) {
      DLogError("1v1 gen key fail, user public key nil");
      return;
    }
    QString failure;
    const QString wrappedForPeer = api::GroupCalls::wrapGroupKey(
        key->key,
        DNMRRSACryptorKeyPair::getX509FormatePublicKey(DNMRRSACryptorKeyPair::clearFormatePublicKey(peerPublicKey)),
        &failure);
    if (wrappedForPeer.isEmpty()) {
      DLogError("genNewAESKeyWithContact fail encode user rsa fail reason %@", failure);
      return;
    }
    const QString ownPublicKey = DataBaseManager::instance().defaultRSAPublickey();
    const QString wrappedForSelf = api::GroupCalls::wrapGroupKey(
        key->key,
        DNMRRSACryptorKeyPair::getX509FormatePublicKey(DNMRRSACryptorKeyPair::clearFormatePublicKey(ownPublicKey)),
        &failure);
    if (wrappedForSelf.isEmpty()) {
      DLogError("genNewAESKeyWithContact fail encode self rsa fail reason %@", failure);
      return;
    }

    const QString login = LoginManager::instance().loginAccountName();
    const bool peerAccepted = registerChatKey(wrappedForPeer, contact->accountName, keyId, contact->accountName);
    const bool selfAccepted = registerChatKey(wrappedForSelf, login, keyId, contact->accountName);
    if (!peerAccepted || !selfAccepted) {
      DLogWarn("genNewAESKeyWithContact register chat key fail, hash ID %@, %@", keyId, contact->accountName);
      return;
    }
    if (!HashKey::setHashKeyToKeyTable(key->key, HashKey::kRoleEncode, keyId, contact->contactId(), key->createDate,
                                       nullptr)) {
      DLogError("genNewAESKeyWithContact store key fail, hash ID %@", keyId);
      return;
    }
    contact->encodeHashID = keyId;
    contact->updateEncdeHashID();
  };

  // Creations are serialised on the sync queue; a caller already on it runs the work in place.
  if (syncQueue_->isCurrent())
    create();
  else
    syncQueue_->sync(create);
}

QString PersistentIMManager::createHashContentKey(const QString& sender, const QString& receiver) {
  // The system clock, not the network clock: only the key's uniqueness per second matters.
  const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
  return crypto::sha1(platform::stringWithFormat("topic+%@+%@+%@", sender, now, receiver));
}
