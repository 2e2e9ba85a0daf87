// The session manager's key sync: importing the key archive the phone exported (opened in memory
// only) and the checks of the account's default RSA key pair.

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

#include "core/api/calls/KeyCalls.h"
#include "core/api/calls/MaintenanceCalls.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaCipher.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/AskKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

AccountPreferenceManager& prefs() {
  return AccountPreferenceManager::instance();
}

// The phone's archive is good for one import: neither it nor its password stays on this computer.
void forgetArchive(const QString& account) {
  prefs().setKeyZipString(QString(), account);
  prefs().setLoginVerifyCode(QString(), account);
}

// Reads a key list under either of two spellings. The first name wins whenever it is present, even
// with an empty list; a missing or non-array value gives an empty array, so the import loops do
// nothing.
QJsonArray keyList(const QJsonObject& user, const char* name, const char* otherName) {
  const QJsonValue value =
      user.contains(QLatin1String(name)) ? user.value(QLatin1String(name)) : user.value(QLatin1String(otherName));
  return value.toArray();
}

}  // namespace

// Tests that two keys belong together by a round trip: "1234" encrypted with the public key must
// come back through the private one. A key that fails to encrypt or decrypt counts as a mismatch
// too.
bool LoginManager::testRSAKeyPair(const QString& publicKey, const QString& privateKey) {
  const auto cipher = crypto::rsaEncrypt(publicKey, QByteArrayLiteral("1234"));
  if (!cipher) return false;
  const auto plain = crypto::rsaDecrypt(privateKey, *cipher);
  return plain && QString::fromUtf8(*plain) == QStringLiteral("1234");
}

// --- Import ---

void LoginManager::checkSyncKey() {
  const QString account = loginAccountName();
  // A nonzero mark ends the check. importSyncDocument sets it to 1 once the private key is stored,
  // so an imported account is not imported again.
  if (account.isEmpty() || prefs().getHashKeyUpdateByAccountName(account) != 0) return;
  bool idle = false;
  // Lets one sync through at a time; a second caller finds true and leaves. The winner owns the
  // flag, and every path from here has to set it back to false, the reply handler's included, or
  // no later sync could start.
  if (!checkingSyncKey_.compare_exchange_strong(idle, true)) return;
  const QString archive = prefs().getKeyZipStringByAccountName(account);
  // QR sign-in stores a password but no archive, so its archive is fetched from the server.
  // Password sign-in with a verify code stores both, and that archive is opened below.
  if (archive.isEmpty()) {
    syncKeyByAPI();
    return;
  }
  HashKey::syncPreprocess();
  const QString document = HashKey::getZipUnCompressString(archive, prefs().getLoginVerifyCodeByAccountName(account));
  if (document.isNull()) {
    failKeySync(account, false);
    return;
  }
  importSyncDocument(account, document);
}

// Fetches the archive from the server and imports it. It runs with checkingSyncKey_ already taken;
// the reply handler's exits release it, directly or through failKeySync and importSyncDocument.
void LoginManager::syncKeyByAPI() {
  const QString account = loginAccountName();
  api::MaintenanceCalls::instance().getSyncKeyFromMobileDevice(
      account, prefs().getTokenByAccountName(account), [this, account](qint64 status, const QJsonValue& reply) {
        // Keys go to the current account's tables: an answer for an account no longer current
        // imports nothing.
        if (loginAccountName() != account) {
          checkingSyncKey_.store(false);
          return;
        }
        // These two statuses end the session. Any other status but 1 keeps it and only releases
        // the flag, so a later checkSyncKey can try again.
        if (status == 102 || status == 3) {
          logoutAndClearToken();
          checkingSyncKey_.store(false);
          return;
        }
        if (status != 1) {
          DLogInfo("check sync key error %ld", status);
          checkingSyncKey_.store(false);
          return;
        }
        HashKey::syncPreprocess();
        const QString document = HashKey::getZipUnCompressString(
            reply.toObject().value(QStringLiteral("key")).toString(), prefs().getLoginVerifyCodeByAccountName(account));
        if (document.isNull()) {
          failKeySync(account, true);
          return;
        }
        importSyncDocument(account, document);
      });
}

// Ends the session after an archive that would not open. The parameter fetched only picks the log
// text; the flag is released last, after the logout calls.
void LoginManager::failKeySync(const QString& account, bool fetched) {
  // Neither the archive nor its password goes to the log.
  if (fetched)
    DLogError("Sync Key fail, fetched key archive could not be opened");
  else
    DLogError("Sync Key fail, stored key archive could not be opened");
  forgetArchive(account);
  talkServerLogoutCompletion();
  logoutAndClearToken();
  checkingSyncKey_.store(false);
}

// Stores an opened archive in order: contact keys, the RSA private key, then the optional further
// keys. A document without a JSON object leaves root empty, so the loop does nothing and the
// missing pri_key leads to logout.
void LoginManager::importSyncDocument(const QString& account, const QString& document) {
  const QJsonObject root = MiscUtil::receiveJson(document).object();
  for (const QJsonValue& userValue : root.value(QStringLiteral("user")).toArray()) {
    const QJsonObject user = userValue.toObject();
    const QJsonValue name = user.value(QStringLiteral("user_name"));
    if (!name.isString()) continue;
    // The contact is added before it is read, so that its keys can be tied to its id. If the read
    // still finds none, the keys are stored without a contact id.
    Contact::autoAddContact(name.toString());
    const ContactPtr contact = Contact::readByAccountName(name.toString());
    const std::optional<qint64> contactId = contact ? contact->contactId() : std::nullopt;
    for (const QJsonValue& entry : keyList(user, "encode_keys", "encodeKeys")) {
      const QString key = entry.toObject().value(QStringLiteral("key")).toString();
      // Entries without a key text are skipped; one with a key but no usable hash_id is stored
      // under id 0.
      if (key.isEmpty()) continue;
      const qint64 keyId = platform::checkedInt64(entry.toObject().value(QStringLiteral("hash_id"))).value_or(0);
      HashKey::setHashKeyToKeyTable(key, 1, keyId, contactId, std::nullopt, nullptr);
      if (contact) {
        // The last usable key in the list wins: ids 5 then 8 leave encodeHashID at 8, though both
        // keys went to the key table.
        contact->encodeHashID = keyId;
        contact->updateEncdeHashID();
      }
    }
    for (const QJsonValue& entry : keyList(user, "decode_keys", "decodeKeys")) {
      const QString key = entry.toObject().value(QStringLiteral("key")).toString();
      if (key.isEmpty()) continue;
      const qint64 keyId = platform::checkedInt64(entry.toObject().value(QStringLiteral("hash_id"))).value_or(0);
      HashKey::setHashKeyToKeyTable(key, 2, keyId, contactId, std::nullopt, nullptr);
    }
  }

  const QJsonValue scrambled = root.value(QStringLiteral("pri_key"));
  QString priKey;
  if (!scrambled.isString()) {
    DLogError("Sync Key fail, pri_key is nil");
  } else {
    priKey = HashKey::deHashRSAPriKey(scrambled.toString());
    if (priKey.isNull()) DLogError("Sync Key fail, dehash key fail");
  }
  const bool imported = !priKey.isNull();
  bool keysStored = true;
  if (!imported) {
    DLogError("Sync Key pri_key error need logout");
    talkServerLogoutCompletion();
    logoutAndClearToken();
  } else {
    DLogInfo("update RSA PRI KEY SUCCESS");
    // Importing the same private key again keeps the open key requests; a first or a different key
    // clears them.
    const QString stored = prefs().getDefaultPrikeyByAccountName(account);
    if (stored.isEmpty() || stored != priKey) {
      // Key requests made under the old key can no longer be answered.
      if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
        queue->inDatabase([](database::Connection& db) { AskKey::deleteAllAskKeyRecord(db); });
    }
    keysStored = prefs().setDefaultPrikey(priKey, account);
    // The mark follows a successful store only, so after a refusal checkSyncKey does not take the
    // account for imported.
    if (keysStored) prefs().setHashKeyUpdate(1, account);
  }

  const QString kem = root.value(QStringLiteral("kem_pri_key")).toString();
  // The setter stands left of && so that it runs even after an earlier refusal: with keysStored
  // false, this key is still offered to the store and the result stays false. The other way round,
  // one refusal would skip the rest.
  if (!kem.isEmpty()) keysStored = prefs().setAccountKyberKemPrikey(kem, account) && keysStored;
  const QString ecdh = root.value(QStringLiteral("ecdh_pri_key")).toString();
  if (!ecdh.isEmpty()) keysStored = prefs().setECPrikey(ecdh, account) && keysStored;
  const qint64 pqVersion = platform::checkedInt64(root.value(QStringLiteral("pq_version"))).value_or(0);
  // A missing, unreadable or lower version leaves the stored one as it is.
  if (pqVersion >= 1) keysStored = prefs().setPQVersion(pqVersion, account) && keysStored;
  if (imported && !keysStored) {
    // Keys the keychain did not take are gone at the next start: the session must not go on as if
    // they were stored.
    DLogError("Sync Key fail, the keychain did not take the keys, need logout");
    // The mark may already be 1 when a later key was refused, for example the ECDH key after a
    // good pri_key. Back at 0, it lets the next checkSyncKey import again.
    prefs().setHashKeyUpdate(0, account);
    talkServerLogoutCompletion();
    logoutAndClearToken();
  }

  forgetArchive(account);
  checkingSyncKey_.store(false);
}

// --- Default key pair ---

void LoginManager::checkDefaultKeyStatus(const QString& accountName) {
  if (accountName.isEmpty()) return;
  auto& p = prefs();
  const QString token = p.getTokenByAccountName(accountName);
  const qint64 userId = p.getAccountID(accountName);
  // An id of -1 counts as no id. Without an id or a token nothing is checked, and the session is
  // left alone.
  if (token.isEmpty() || userId == -1) return;
  const QString priKey = p.getDefaultPrikeyByAccountName(accountName);
  api::KeyCalls::instance().getDefaultKey(
      accountName, userId, token,
      [accountName](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || !data.isObject() || api::replyStatus(data.json) != 1) return;
        const QJsonValue info = data.object().value(QStringLiteral("data"));
        if (!info.isObject()) return;
        // A good reply replaces the stored public key with the server's, so the stored pair stops
        // matching once the key has changed there.
        prefs().setDefaultPubkey(info.toObject().value(QStringLiteral("defaultKey")).toString(), accountName);
        const QJsonValue created = info.toObject().value(QStringLiteral("createDate"));
        prefs().setDefaultKeyCreateDate(created.isUndefined() || created.isNull() ? QVariant() : created.toVariant(),
                                        accountName);
      });
  const QString pubKey = p.getDefaultPubkeyByAccountName(accountName);
  if (priKey.isEmpty() || pubKey.isEmpty()) {
    DLogError("LOGOUT checkDefaultKeyStatus RSA Key empty");
    talkServerLogoutCompletion();
    logoutAndClearToken();
    return;
  }
  if (testRSAKeyPair(pubKey, p.getDefaultPrikeyByAccountName(accountName))) {
    DLogInfo("RSA Test OK");
    return;
  }
  DLogError("RSA Test Fail. Clear RSA key pair");
  // Empty keys also steer the next sign-in: checkNeedShowVerify finds none and asks for the verify
  // code.
  p.setDefaultPubkey(QStringLiteral(""), accountName);
  p.setDefaultPrikey(QStringLiteral(""), accountName);
  DLogError("LOGOUT checkDefaultKeyStatus testKey fail");
  talkServerLogoutCompletion();
  logoutAndClearToken();
}

// Finds out whether a sign-in needs the verify code, that is, whether the stored private key fails
// to match the account's public key. The completion gets (true, empty) for yes, (false, empty) for
// no and (false, text) for a failure, so a caller must look at the text first.
void LoginManager::checkNeedShowVerify(const QString& accountName, qint64 userID, const QString& token,
                                       std::function<void(bool, const QString&)> completion) {
  // Goes through the main queue even when the answer is known at once, so the completion's thread
  // does not depend on the path taken. An empty completion is allowed.
  auto answer = [completion](bool needVerify, const QString& error) {
    platform::DispatchQueue::main()->async([completion, needVerify, error] {
      if (completion) completion(needVerify, error);
    });
  };
  const QString pubKey = prefs().getDefaultPubkeyByAccountName(accountName);
  const QString priKey = prefs().getDefaultPrikeyByAccountName(accountName);
  if (pubKey.isEmpty() || priKey.isEmpty()) {
    answer(true, QString());
    return;
  }
  api::KeyCalls::instance().async_getDefaultKey(
      accountName, userID, token,
      [accountName, priKey, answer](const api::ReplyData& data, const api::HttpResponse&,
                                    const std::optional<platform::Error>& error) {
        if (data.isObject()) {
          if (error) {
            const qint64 code = error->code;
            QString text;
            if (code == -1009)
              text = foundation::localized(foundation::textkey::kNoNetwork);
            else if (platform::urlerror::isServiceUnreachable(code))
              text = foundation::localized(foundation::textkey::kServerUnavailable);
            else if (code == -599 || code == -1001 || code == -1005)
              text = foundation::localized(foundation::textkey::kTimeout);
            else
              text = platform::stringWithFormat(QStringLiteral("%@ (%ld)"),
                                                foundation::localized(foundation::textkey::kUnknownError), code);
            answer(false, text);
            return;
          }
          const qint64 status = api::replyStatus(data.json);
          if (status != 1) {
            answer(false,
                   platform::stringWithFormat(QStringLiteral("%@ (%d)"),
                                              foundation::localized(foundation::textkey::kUnknownError), int(status)));
            return;
          }
          const QJsonValue info = data.object().value(QStringLiteral("data"));
          if (info.isObject())
            prefs().setDefaultPubkey(info.toObject().value(QStringLiteral("defaultKey")).toString(), accountName);
        }
        // Read again because the reply may just have replaced the public key; the private key is
        // the one read before the call.
        const QString current = prefs().getDefaultPubkeyByAccountName(accountName);
        // If the key changed on the server, the old private key fails the test and the answer is
        // true: code needed. A matching pair answers false, and the sign-in can finish without a
        // code.
        if (!priKey.isEmpty() && !current.isEmpty())
          answer(!testRSAKeyPair(current, priKey), QString());
        else
          answer(true, QString());
      });
}
