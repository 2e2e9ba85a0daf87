// DNMRIMRetainMessageServicer: the group key. The account's own copy arrives wrapped with its
// default RSA key; a member uploads the key wrapped with the service's group public key.
#include <QDateTime>

#include "core/api/calls/GroupCalls.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaCipher.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/settings/AccountPreferenceManager.h"

using namespace retained;

namespace {

// The wrapped key as bytes; empty when it is not Base64.
QByteArray wrappedBytes(const QString& base64) {
  // The abort flag makes one invalid character fail the whole decoding. By default Qt skips such
  // characters, and the damaged bytes would go on to the RSA step.
  const auto decoded = QByteArray::fromBase64Encoding(
      base64.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  return decoded ? *decoded : QByteArray();
}

}  // namespace

// For callers without a connection: it opens a block on the account's database and passes its
// connection to the overload below. The group is checked first, so a null one costs no block.
void DNMRIMRetainMessageServicer::handleAddGroupEnryptKey(const GroupInfoPtr& group, const QString& encryptedChatKey,
                                                          Done done) {
  if (!group) {
    finish(done, kLocalFailure);
    return;
  }
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  const bool ran = inDatabase(userName(), [&](database::Connection& db) {
    // The servicer is held by a strong pointer while the block works; if it is already gone, done
    // gets kServicerGone instead.
    if (const auto self = weak.lock()) {
      self->handleAddGroupEnryptKey(group, encryptedChatKey, db, done);
    } else {
      finish(done, kServicerGone);
    }
  });
  // Reached only when the block did not run, so done has not been answered inside it and is not
  // called twice.
  if (!ran) finish(done, kLocalFailure);
}

// Unwraps the account's copy with its default private key and stores the text through the caller's
// connection, so the writes belong to the caller's block. done is answered at once, except after a
// failed unwrapping, when it waits for the service's reply.
void DNMRIMRetainMessageServicer::handleAddGroupEnryptKey(const GroupInfoPtr& group, const QString& encryptedChatKey,
                                                          database::Connection& db, Done done) {
  if (!group || !group->groupId) {
    finish(done, kLocalFailure);
    return;
  }
  // Without a private key nothing can be said about the copy itself, so this ends locally and the
  // service is not asked to clear it.
  const QString privateKey = AccountPreferenceManager::instance().getDefaultPrikeyByAccountName(userName());
  if (privateKey.isEmpty()) {
    DLogError("handleAddGroupEnryptKey, but defaultRSAPrikey is nil");
    finish(done, kLocalFailure);
    return;
  }
  const QByteArray cipher = wrappedBytes(encryptedChatKey);
  // Bytes that were not Base64 skip the RSA call. They, a failed decryption and an empty plain
  // text all leave groupKey empty and lead to the clear request below.
  const std::optional<QByteArray> plain =
      cipher.isEmpty() ? std::nullopt
                       : crypto::rsaDecrypt(DNMRRSACryptorKeyPair::getPemFormatePrivateKey(privateKey), cipher);
  const QString groupKey = plain ? QString::fromUtf8(*plain) : QString();
  const qint64 groupId = *group->groupId;
  if (!groupKey.isEmpty()) {
    if (const auto receiver = receiveServicer(userName())) receiver->removeGroupEncryptKeyCache(groupId);
    // A key already found in the database is not overwritten: a second delivery drops the cached
    // key, writes nothing and still reports success.
    if (group->getGroupEncryptWithDB(db).isEmpty()) {
      group->addGroupEncrypt(groupKey, db);
      group->updateKeyVerWithDB(db);
    }
    finish(done, kSuccess);
    return;
  }
  // Only this member's copy is unreadable: the group keeps its key version (and every other member
  // its key). The service is told, and it wraps a new copy for this account's current key.
  DLogError("handleAddGroupEnryptKey RSA decrypt FAIL group:%@", QString::number(groupId));
  // done gets kLocalFailure whatever the service answers, because the key was not stored either
  // way. The callback captures only done, so it does not depend on the servicer still existing.
  api::GroupCalls::instance().chatroom_clearChatKeyWithUserName(
      userName(), token(), groupId, group->type == kAnonymousGroupType,
      [done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error) {
          DLogError("clearChatKey error %@", errorText(*error));
        } else if (const qint64 status = resultOf(data, error); status != kSuccess) {
          DLogError("clearChatKey status %@", QString::number(status));
        }
        finish(done, kLocalFailure);
      });
}

// Uploads the key the device already has, in two calls: the first fetches the service's public key
// and a request id, the second sends the key wrapped with the one and tagged with the other.
void DNMRIMRetainMessageServicer::handleNeedUploadGroupEnryptKey(const GroupInfoPtr& group, Done done) {
  if (!group || !group->groupId) {
    finish(done, kLocalFailure);
    return;
  }
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  api::GroupCalls::instance().chatroom_getGroupPublicKeyWithUserName(
      userName(), token(),
      [weak, group, done](const api::ReplyData& data, const api::HttpResponse&,
                          const std::optional<platform::Error>& error) {
        if (error) DLogError("getGroupPublicKey error %@", errorText(*error));
        const auto self = servicerAfterReply(weak, data, error, done);
        if (!self) return;
        QString groupKey;
        // The key is read once the reply is there, through the read-only pool. Having no pool ends
        // the same way as having no key: groupKey stays empty and nothing is uploaded.
        if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(self->userName()))
          pool->inDatabase([&](database::Connection& db) { groupKey = group->getGroupEncryptWithDB(db); });
        if (groupKey.isEmpty()) {
          DLogError("getGroupEncrypt fail");
          finish(done, kLocalFailure);
          return;
        }
        const QJsonObject reply = data.object();
        const QString wrapped = wrapForService(groupKey, foundation::stringExistForKey(reply, key::kPublicKey));
        if (wrapped.isEmpty()) {
          finish(done, kLocalFailure);
          return;
        }
        // Goes out under the group's present version, or 0 if it has none; unlike the creating
        // path below, no new version is made and nothing is written to the database. done receives
        // the service's own result.
        api::GroupCalls::instance().chatroom_updateChatKeyWithUserName(
            self->userName(), self->token(), *group->groupId, reply.value(key::kRequestId).toVariant(),
            group->keyVer.value_or(0), wrapped, group->type == kAnonymousGroupType,
            [done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
              if (error) DLogError("updateChatKey error %@", errorText(*error));
              finish(done, resultOf(data, error));
            });
      });
}

// Locks the key update at the service, creates a key, uploads it, and stores it on the device only
// after the upload is accepted. A failure before that leaves the stored key and version as they
// were.
void DNMRIMRetainMessageServicer::handleNeedCreateAndUploadGroupEnryptKey(const GroupInfoPtr& group,
                                                                          database::Connection& db, Done done) {
  Q_UNUSED(db);  // every write happens later, in blocks of their own
  if (!group || !group->groupId) {
    finish(done, kLocalFailure);
    return;
  }
  const bool isAnonymous = group->type == kAnonymousGroupType;
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  api::GroupCalls::instance().chatroom_lockUpdateChatKeyWithUserName(
      userName(), token(), *group->groupId, isAnonymous,
      [weak, group, done, isAnonymous](const api::ReplyData& data, const api::HttpResponse&,
                                       const std::optional<platform::Error>& error) {
        if (error) DLogError("lockUpdateChatKey error %@", errorText(*error));
        const auto self = servicerAfterReply(weak, data, error, done);
        if (!self) return;
        const QJsonObject reply = data.object();
        // Until the upload is accepted this key exists only in this callback and in the capture of
        // the next one.
        const QString groupKey = HashKey::createRandomAESKeyString();
        const QString wrapped = wrapForService(groupKey, foundation::stringExistForKey(reply, key::kPublicKey));
        if (wrapped.isEmpty()) {
          finish(done, kLocalFailure);
          return;
        }
        // The device clock, not the network clock, as when a group is created.
        const qint64 newVersion =
            QString::asprintf("%.0f", static_cast<double>(QDateTime::currentMSecsSinceEpoch())).toLongLong();
        // The version is the clock in milliseconds: a reading of 1700000000000 becomes that text
        // and then the same integer, since a double holds whole numbers exactly up to 2^53. The
        // callback captures it, so the number stored is the number sent.
        api::GroupCalls::instance().chatroom_updateChatKeyWithUserName(
            self->userName(), self->token(), *group->groupId, reply.value(key::kRequestId).toVariant(), newVersion,
            wrapped, isAnonymous,
            [weak, group, done, groupKey, newVersion](const api::ReplyData& data, const api::HttpResponse&,
                                                      const std::optional<platform::Error>& error) {
              if (error) DLogError("updateChatKey error %@", errorText(*error));
              const auto self = servicerAfterReply(weak, data, error, done);
              if (!self) return;
              // Drops the cached key so that the receiver does not go on using the previous one.
              if (const auto receiver = receiveServicer(self->userName()))
                receiver->removeGroupEncryptKeyCache(group->groupId);
              // Must precede the block: updateKeyVerWithDB is given no version and takes it from
              // the group.
              group->keyVer = newVersion;
              const bool stored = inDatabase(self->userName(), [&](database::Connection& db) {
                group->updateKeyVerWithDB(db);
                group->addGroupEncrypt(groupKey, db);
              });
              // kLocalFailure here means the service accepted the key but the database block did
              // not run.
              finish(done, stored ? kSuccess : kLocalFailure);
            });
      });
}
