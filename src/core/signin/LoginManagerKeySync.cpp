// The session manager's key sync: importing the key archive the phone exported (opened in memory
// only) and the checks of the account's default RSA key pair.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

#include "core/api/AccountSysAPI.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaKeyText.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/AskKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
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

QJsonArray keyList(const QJsonObject& user, const char* name, const char* otherName) {
  const QJsonValue value =
      user.contains(QLatin1String(name)) ? user.value(QLatin1String(name)) : user.value(QLatin1String(otherName));
  return value.toArray();
}

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Loads a key from its flat PEM text (begin line, body, end line without line breaks, as the
// key-text helpers write it); OpenSSL's PEM reader wants wrapped lines, so the body is read as DER.
Pkey loadPem(const QString& pem, bool isPrivate) {
  const QString body = isPrivate ? DNMRRSACryptorKeyPair::clearFormatePrivateKey(pem)
                                 : DNMRRSACryptorKeyPair::clearFormatePublicKey(pem);
  const QByteArray der = QByteArray::fromBase64(body.toLatin1());
  if (der.isEmpty()) return nullptr;
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  Pkey key(isPrivate ? d2i_AutoPrivateKey(nullptr, &cursor, long(der.size()))
                     : d2i_PUBKEY(nullptr, &cursor, long(der.size())));
  ERR_clear_error();
  if (key && EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return nullptr;
  return key;
}

// PKCS #1 v1.5 encryption or decryption of `in` with `key`; none when it fails.
std::optional<QByteArray> rsaApply(EVP_PKEY* key, const QByteArray& in, bool encrypt) {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key, nullptr));
  if (!ctx) return std::nullopt;
  const int init = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
  if (init <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) return std::nullopt;
  auto run = [&](unsigned char* out, size_t* length) {
    const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
    return encrypt ? EVP_PKEY_encrypt(ctx.get(), out, length, data, size_t(in.size()))
                   : EVP_PKEY_decrypt(ctx.get(), out, length, data, size_t(in.size()));
  };
  size_t length = 0;
  if (run(nullptr, &length) <= 0) return std::nullopt;
  QByteArray out(qsizetype(length), Qt::Uninitialized);
  if (run(reinterpret_cast<unsigned char*>(out.data()), &length) <= 0) {
    ERR_clear_error();
    return std::nullopt;
  }
  out.truncate(qsizetype(length));
  return out;
}

}  // namespace

bool LoginManager::testRSAKeyPair(const QString& publicKey, const QString& privateKey) {
  const Pkey pub = loadPem(DNMRRSACryptorKeyPair::getX509FormatePublicKey(publicKey), false);
  if (!pub) return false;
  const auto cipher = rsaApply(pub.get(), QByteArrayLiteral("1234"), true);
  if (!cipher) return false;
  const Pkey pri = loadPem(DNMRRSACryptorKeyPair::getPemFormatePrivateKey(privateKey), true);
  if (!pri) return false;
  const auto plain = rsaApply(pri.get(), *cipher, false);
  return plain && QString::fromUtf8(*plain) == QStringLiteral("1234");
}

// --- Import ---

void LoginManager::checkSyncKey() {
  const QString account = loginAccountName();
  if (account.isEmpty() || prefs().getHashKeyUpdateByAccountName(account) != 0) return;
  bool idle = false;
  if (!checkingSyncKey_.compare_exchange_strong(idle, true)) return;
  const QString archive = prefs().getKeyZipStringByAccountName(account);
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

void LoginManager::syncKeyByAPI() {
  const QString account = loginAccountName();
  api::AccountSysAPI::instance().getSyncKeyFromMobileDevice(
      account, prefs().getTokenByAccountName(account), [this, account](qint64 status, const QJsonValue& reply) {
        // Keys go to the current account's tables: an answer for an account no longer current
        // imports nothing.
        if (loginAccountName() != account) {
          checkingSyncKey_.store(false);
          return;
        }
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

void LoginManager::importSyncDocument(const QString& account, const QString& document) {
  const QJsonObject root = MiscUtil::receiveJson(document).object();
  for (const QJsonValue& userValue : root.value(QStringLiteral("user")).toArray()) {
    const QJsonObject user = userValue.toObject();
    const QJsonValue name = user.value(QStringLiteral("user_name"));
    if (!name.isString()) continue;
    Contact::autoAddContact(name.toString());
    const ContactPtr contact = Contact::readByAccountName(name.toString());
    const std::optional<qint64> contactId = contact ? contact->contactId() : std::nullopt;
    for (const QJsonValue& entry : keyList(user, "encode_keys", "encodeKeys")) {
      const QString key = entry.toObject().value(QStringLiteral("key")).toString();
      if (key.isEmpty()) continue;
      const qint64 keyId = platform::checkedInt64(entry.toObject().value(QStringLiteral("hash_id"))).value_or(0);
      HashKey::setHashKeyToKeyTable(key, 1, keyId, contactId, std::nullopt, nullptr);
      if (contact) {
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
  if (!imported) {
    DLogError("Sync Key pri_key error need logout");
    talkServerLogoutCompletion();
    logoutAndClearToken();
  } else {
    DLogInfo("update RSA PRI KEY SUCCESS");
    const QString stored = prefs().getDefaultPrikeyByAccountName(account);
    if (stored.isEmpty() || stored != priKey) {
      // Key requests made under the old key can no longer be answered.
      if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
        queue->inDatabase([](database::Connection& db) { AskKey::deleteAllAskKeyRecord(db); });
    }
    prefs().setDefaultPrikey(priKey, account);
    prefs().setHashKeyUpdate(1, account);
  }

  const QString kem = root.value(QStringLiteral("kem_pri_key")).toString();
  if (!kem.isEmpty()) prefs().setAccountKyberKemPrikey(kem, account);
  const QString ecdh = root.value(QStringLiteral("ecdh_pri_key")).toString();
  if (!ecdh.isEmpty()) prefs().setECPrikey(ecdh, account);
  const qint64 pqVersion = platform::checkedInt64(root.value(QStringLiteral("pq_version"))).value_or(0);
  if (pqVersion >= 1) prefs().setPQVersion(pqVersion, account);

  forgetArchive(account);
  checkingSyncKey_.store(false);
}

// --- Default key pair ---

void LoginManager::checkDefaultKeyStatus(const QString& accountName) {
  if (accountName.isEmpty()) return;
  auto& p = prefs();
  const QString token = p.getTokenByAccountName(accountName);
  const qint64 userId = p.getAccountID(accountName);
  if (token.isEmpty() || userId == -1) return;
  const QString priKey = p.getDefaultPrikeyByAccountName(accountName);
  api::AccountSysAPI::instance().getDefaultKey(
      accountName, userId, token,
      [accountName](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || !data.isObject() || api::replyStatus(data.json) != 1) return;
        const QJsonValue info = data.object().value(QStringLiteral("data"));
        if (!info.isObject()) return;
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
  p.setDefaultPubkey(QStringLiteral(""), accountName);
  p.setDefaultPrikey(QStringLiteral(""), accountName);
  DLogError("LOGOUT checkDefaultKeyStatus testKey fail");
  talkServerLogoutCompletion();
  logoutAndClearToken();
}

void LoginManager::checkNeedShowVerify(const QString& accountName, qint64 userID, const QString& token,
                                       std::function<void(bool, const QString&)> completion) {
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
  api::AccountSysAPI::instance().async_getDefaultKey(
      accountName, userID, token,
      [accountName, priKey, answer](const api::ReplyData& data, const api::HttpResponse&,
                                    const std::optional<platform::Error>& error) {
        if (data.isObject()) {
          if (error) {
            const qint64 code = error->code;
            QString text;
            if (code == -1009)
              text = foundation::localized(QStringLiteral("msg_no_network"));
            else if (code == -599 || code == -1001 || code == -1005)
              text = foundation::localized(QStringLiteral("msg_timeout"));
            else
              text = platform::stringWithFormat(QStringLiteral("%@ (%ld)"),
                                                foundation::localized(QStringLiteral("msg_unknown_error")), code);
            answer(false, text);
            return;
          }
          const qint64 status = api::replyStatus(data.json);
          if (status != 1) {
            answer(false,
                   platform::stringWithFormat(QStringLiteral("%@ (%d)"),
                                              foundation::localized(QStringLiteral("msg_unknown_error")), int(status)));
            return;
          }
          const QJsonValue info = data.object().value(QStringLiteral("data"));
          if (info.isObject())
            prefs().setDefaultPubkey(info.toObject().value(QStringLiteral("defaultKey")).toString(), accountName);
        }
        const QString current = prefs().getDefaultPubkeyByAccountName(accountName);
        if (!priKey.isEmpty() && !current.isEmpty())
          answer(!testRSAKeyPair(current, priKey), QString());
        else
          answer(true, QString());
      });
}
