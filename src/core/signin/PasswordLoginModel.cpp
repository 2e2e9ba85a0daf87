/*
 * Signs an account in by email and password, and also stores the result of a QR sign-in. doLogin
 * sends a digest of the password and keeps the returned JWT; checkNeedShowVerify then finds out
 * whether the stored keys suffice or doCheckVerifyCode must first open the phone's key archive
 * with a code. Both ways end in finishSignIn on a separate queue, which stores the JWT, its claims
 * and any archive, and clears them again on a refusal. Results reach the form through callbacks
 * run on the main queue, and a mutex guards the pending JWT.
 */
#include "core/signin/PasswordLoginModel.h"

#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSysInfo>
#include <limits>

#include "core/api/calls/AccountCalls.h"
#include "core/api/calls/MaintenanceCalls.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

std::mutex& hostNameLock() {
  static std::mutex lock;
  return lock;
}

std::function<QString()>& hostNameSource() {
  static std::function<QString()> source;
  return source;
}

// Storing a sign-in waits on the keychain and the preferences, which the main queue must not.
const platform::DispatchQueue::Ptr& signInQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.Manager.Login.Password"));
  return queue;
}

// Lower-case hex digest of all of the text's UTF-8 bytes (the shared digest helpers cut
// non-ASCII text short, and a password may hold any characters).
QString utf8HexDigest(const QString& text, QCryptographicHash::Algorithm algorithm) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

// The leading decimal integer of a text, as the system's integer reading of a text does: blanks,
// an optional sign, then digits up to the first other character; 0 without digits, clamped at
// the 64-bit limits.
qint64 leadingInt64(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  quint64 value = 0;
  // The negative range reaches one further: 9223372036854775808 against 9223372036854775807.
  const quint64 limit =
      negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
  for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
    const quint64 digit = quint64(text.at(i).unicode() - '0');
    // Tests for overflow before multiplying, since value * 10 + digit could already have wrapped.
    // For a positive text at 922337203685477580, digit 7 compares with (limit - 7) / 10 =
    // 922337203685477580 and passes; digit 8 compares with 922337203685477579, so the value is
    // clamped.
    if (value > (limit - digit) / 10) {
      value = limit;
      break;
    }
    value = value * 10 + digit;
  }
  // The lowest number has no positive qint64 counterpart, so it is returned directly and not by
  // negation. "-42x" takes the other branch: value 42, result -42.
  if (negative) return value == limit ? std::numeric_limits<qint64>::min() : -qint64(value);
  return qint64(value);
}

// The text of a failed call of the sign-in form.
QString callErrorText(qint64 code) {
  // Tested first, so a missing network is named as such even if isServiceUnreachable accepts the
  // code too. doLogin also passes server statuses here that have no text of their own.
  if (code == -1009) return foundation::localized(foundation::textkey::kNoNetwork);
  if (platform::urlerror::isServiceUnreachable(code))
    return foundation::localized(foundation::textkey::kServerUnavailable);
  if (code == -599 || code == -1001 || code == -1005) return foundation::localized(foundation::textkey::kTimeout);
  return platform::stringWithFormat(QStringLiteral("%@ (%d)"),
                                    foundation::localized(foundation::textkey::kUnknownError), int(code));
}

struct AuthCipherKey {
  QByteArray key;  // 32 bytes
  QByteArray iv;   // 16 bytes
};

// Derives the key and IV from two deployment pass phrases, both of which must be set. On none, the
// encode and decode methods return a null text.
std::optional<AuthCipherKey> authCipherKey() {
  const QString keyPhrase =
      platform::Deployment::stringForKey(QString::fromLatin1(PasswordLoginModel::kAuthKeyPassPhraseSetting));
  const QString ivPhrase =
      platform::Deployment::stringForKey(QString::fromLatin1(PasswordLoginModel::kAuthIvPassPhraseSetting));
  if (keyPhrase.isEmpty() || ivPhrase.isEmpty()) {
    DLogError("auth-string cipher: pass phrases missing from the deployment settings");
    return std::nullopt;
  }
  // A SHA-256 digest is 64 hex characters, which decode to the 32 bytes AES-256 needs; an MD5
  // digest is 32 characters and gives the 16-byte IV.
  AuthCipherKey result{crypto::hexToBytes(crypto::sha256(keyPhrase)), crypto::hexToBytes(HashKey::md5(ivPhrase))};
  // OpenSSL takes bare pointers and reads fixed lengths, so a short key or IV has to be stopped
  // here.
  if (result.key.size() != 32 || result.iv.size() != 16) {
    DLogError("auth-string cipher: the key digest failed");
    return std::nullopt;
  }
  return result;
}

// AES-256-CBC with PKCS#7 padding; none on any failure (a wrong padding included).
std::optional<QByteArray> aesCbc(const QByteArray& input, const AuthCipherKey& key, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (!context) return std::nullopt;
  // Padding adds 1 to 16 bytes, so this size is enough: 64 bytes of input encrypt to 80. The
  // resize at the end trims the buffer to the length really written.
  QByteArray output(input.size() + 16, Qt::Uninitialized);
  int written = 0;
  int finalWritten = 0;
  // The steps stop at the first failure. The final call writes behind what the update wrote and,
  // when decrypting, is where wrong padding shows.
  const bool ok =
      EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr,
                        reinterpret_cast<const unsigned char*>(key.key.constData()),
                        reinterpret_cast<const unsigned char*>(key.iv.constData()), encrypt ? 1 : 0) == 1 &&
      EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(output.data()), &written,
                       reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())) == 1 &&
      EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(output.data()) + written, &finalWritten) == 1;
  // Freed before the result is looked at, so a failure does not leak the context.
  EVP_CIPHER_CTX_free(context);
  if (!ok) return std::nullopt;
  output.resize(written + finalWritten);
  return output;
}

}  // namespace

// The model has to be owned by a shared_ptr: its callbacks hold it through weak_from_this, which
// would otherwise be empty, and replies would be dropped.
std::shared_ptr<PasswordLoginModel> PasswordLoginModel::create() {
  return std::shared_ptr<PasswordLoginModel>(new PasswordLoginModel());
}

QString PasswordLoginModel::tempJWTString() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return tempJWTString_;
}

void PasswordLoginModel::setTempJWTString(const QString& jwt) {
  std::lock_guard<std::mutex> guard(mutex_);
  tempJWTString_ = jwt;
}

QString PasswordLoginModel::tempUUID() const {
  return LoginManager::instance().getWebLoginDeviceId();
}

void PasswordLoginModel::resetParam() {
  setTempJWTString(QString());
}

// Runs a task on the main queue if the model still exists by then; a form closed meanwhile gets no
// callback. The locked pointer keeps the model alive while the task runs. Tasks delivered one
// after another keep their order, so an error shows before loading goes off.
void PasswordLoginModel::deliver(std::function<void(PasswordLoginModel&)> task) {
  platform::DispatchQueue::main()->async([weak = weak_from_this(), task = std::move(task)] {
    if (auto self = weak.lock()) task(*self);
  });
}

void PasswordLoginModel::showError(const QString& text) {
  deliver([text](PasswordLoginModel& model) {
    // Copied first, so the callback may replace or clear errorAlert while it runs.
    const auto callback = model.errorAlert;
    if (callback) callback(text);
  });
}

void PasswordLoginModel::notifiyDayaLoading(bool loading) {
  deliver([loading](PasswordLoginModel& model) {
    const auto callback = model.dataLoading;
    if (callback) callback(loading);
  });
}

void PasswordLoginModel::noitifyShowVertify() {
  deliver([](PasswordLoginModel& model) {
    const auto callback = model.showVerify;
    if (callback) callback();
  });
}

void PasswordLoginModel::doLogin(const QString& email, const QString& password) {
  if (!MiscUtil::stringIsValidEmail(email)) {
    showError(foundation::localized(QStringLiteral("msg_email_error")));
    return;
  }
  // Drops the JWT of an earlier attempt; otherwise, if this one fails, doCheckVerifyCode could
  // still finish the earlier account's sign-in.
  resetParam();
  // The call gets the 96 hex characters of the SHA-384 digest, not the password.
  const QString digest = utf8HexDigest(password, QCryptographicHash::Sha384);
  // The device id is text but the call takes a number: "123-ab" sends 123, and text without
  // leading digits sends 0.
  const qint64 deviceId = leadingInt64(LoginManager::instance().getWebLoginDeviceId());
  notifiyDayaLoading(true);
  api::AccountCalls::instance().login_emailLogin(
      email, digest, deviceId, deviceName(),
      [weak = weak_from_this()](const api::ReplyData& data, const api::HttpResponse&,
                                const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
          self->showError(callErrorText(error->code));
        } else {
          const qint64 status = api::replyStatus(data.json);
          if (status == 1) {
            const QString jwt = data.object().value(QStringLiteral("data")).toString();
            // Kept before the check, as doCheckVerifyCode reads it once the user has entered a
            // code.
            self->setTempJWTString(jwt);
            self->checkNeedShowVerify(jwt);
          } else if (status == 2) {
            self->showError(foundation::localized(QStringLiteral("msg_unknown_email")));
          } else if (status == 3) {
            self->showError(foundation::localized(QStringLiteral("incorrect_password")));
          } else {
            self->showError(callErrorText(status));
          }
        }
        // Answers the true sent before the call. On status 1 the next step, checkNeedShowVerify,
        // reports its own loading with a separate true and false.
        self->notifiyDayaLoading(false);
      });
}

// Takes account, id and token from the JWT's claims and has LoginManager compare the keys. An
// error text ends the attempt, a needed code shows the verify step, and a matching pair goes
// straight on to storing.
void PasswordLoginModel::checkNeedShowVerify(const QString& jwt) {
  const std::optional<QJsonObject> claims = jwtClaims(jwt);
  const QString userName = claims ? claims->value(QStringLiteral("userName")).toString() : QString();
  if (userName.isEmpty()) {
    DLogWarn("password sign-in: the reply's token names no account");
    showError(foundation::localized(foundation::textkey::kUnknownError));
    return;
  }
  // A missing or unreadable id becomes -1, the value checkDefaultKeyStatus also takes for no id.
  const qint64 userId = platform::checkedInt64(claims->value(QStringLiteral("userId"))).value_or(-1);
  const QString token = claims->value(QStringLiteral("token")).toString();
  notifiyDayaLoading(true);
  LoginManager::instance().checkNeedShowVerify(userName, userId, token,
                                               [weak = weak_from_this(), jwt](bool needVerify, const QString& error) {
                                                 auto self = weak.lock();
                                                 if (!self) return;
                                                 if (!error.isEmpty()) {
                                                   // Loading goes off too, so the form can be used again.
                                                   self->showError(error);
                                                   self->notifiyDayaLoading(false);
                                                 } else if (needVerify) {
                                                   self->noitifyShowVertify();
                                                   self->notifiyDayaLoading(false);
                                                 } else {
                                                   // The keys already here suffice, so archive and
                                                   // password are empty. Loading stays on until
                                                   // finishSignIn ends it.
                                                   signInQueue()->async([weak, jwt] {
                                                     if (auto model = weak.lock())
                                                       model->finishSignIn(jwt, QString(), QString());
                                                   });
                                                 }
                                               });
}

// Tests a verify code by using it: the code is turned into an archive password, the account's
// archive is fetched, and the code is right if the archive opens.
void PasswordLoginModel::doCheckVerifyCode(const QString& code) {
  if (code.isEmpty()) {
    showError(QStringLiteral("codestring error"));
    return;
  }
  notifiyDayaLoading(true);
  // The password is the Base64 text of the encrypted hex digest: 64 characters become 80 bytes,
  // then 108 characters. This same text is stored later, so that the key sync can open the archive
  // again.
  const QString archivePassword = encodeAuthBase64String(utf8HexDigest(code, QCryptographicHash::Sha256));
  if (archivePassword.isNull()) {
    showError(foundation::localized(foundation::textkey::kUnknownError));
    notifiyDayaLoading(false);
    return;
  }
  const QString jwt = tempJWTString();
  const std::optional<QJsonObject> claims = jwtClaims(jwt);
  if (!claims) {
    // No password step is pending: there is no archive this code could open.
    deliver([](PasswordLoginModel& model) {
      const auto callback = model.verifyCodeError;
      if (callback) callback();
    });
    notifiyDayaLoading(false);
    return;
  }
  api::MaintenanceCalls::instance().getSyncKeyFromMobileDevice(
      claims->value(QStringLiteral("userName")).toString(), claims->value(QStringLiteral("token")).toString(),
      [weak = weak_from_this(), jwt, archivePassword](qint64 state, const QJsonValue& reply) {
        auto self = weak.lock();
        if (!self) return;
        const QString archive = reply.toObject().value(QStringLiteral("key")).toString();
        // The opened document is only a test and is dropped here; checkSyncKey opens the stored
        // archive again for the import.
        if (state == 1 && !archive.isEmpty() && !HashKey::getZipUnCompressString(archive, archivePassword).isNull()) {
          // The JWT is the one read before the request, so the archive is stored with the account
          // it was fetched for even if the pending JWT has changed since.
          signInQueue()->async([weak, jwt, archive, archivePassword] {
            if (auto model = weak.lock()) model->finishSignIn(jwt, archive, archivePassword);
          });
          return;
        }
        // The pending JWT stays, so another code can be tried.
        self->deliver([](PasswordLoginModel& model) {
          const auto callback = model.verifyCodeError;
          if (callback) callback();
        });
        self->notifiyDayaLoading(false);
      });
}

// Stores the sign-in and reports a failure; setupLoginData itself reports success. Both callers
// run it on signInQueue, and loading goes off after the result has been delivered.
void PasswordLoginModel::finishSignIn(const QString& jwt, const QString& zipString, const QString& encodeKey) {
  switch (setupLoginData(jwt, zipString, encodeKey)) {
    case StoreResult::Stored:
      break;
    case StoreResult::NoAccount:
      showError(foundation::localized(foundation::textkey::kUnknownError));
      break;
    case StoreResult::KeychainRefused:
      showError(foundation::localized(QString::fromLatin1(kKeychainRefusedText)));
      break;
  }
  notifiyDayaLoading(false);
}

namespace {

// Stores a sign-in's JWT and claims, then what the way of signing in adds (`storeKeys`, false when
// the keychain refused it), and makes the account current. On any refusal what was stored is
// taken back: without its tokens and keys in the keychain the account would be lost at the next
// start, so nothing may look signed in.
PasswordLoginModel::StoreResult storeSignIn(const QString& jwt, const QString& uuid, bool haveUUIDChange,
                                            const std::function<bool(const QString& account)>& storeKeys) {
  using StoreResult = PasswordLoginModel::StoreResult;
  const std::optional<QJsonObject> claims = PasswordLoginModel::jwtClaims(jwt);
  const QString account = claims ? claims->value(QStringLiteral("userName")).toString() : QString();
  // Decided before anything is written, so there is nothing to take back.
  if (account.isEmpty()) {
    DLogWarn("sign-in token names no account; nothing stored");
    return StoreResult::NoAccount;
  }
  auto& prefs = AccountPreferenceManager::instance();
  auto& session = LoginManager::instance();
  // Read before the claims add the account; later, the rollback could not tell a new account from
  // one already listed, whose name has to stay.
  const bool wasInApp = session.checkAccountNameIsInAppAccounts(account);
  // The claims add the account to the in-app accounts, so the switch is allowed; it fails only
  // when the keychain does not take the account's name.
  if (prefs.setJWTToken(jwt, account) && session.setWebLoginParmsByData(*claims, uuid, haveUUIDChange) &&
      storeKeys(account) && session.switchAccount(account)) {
    DLogInfo("sign-in of %@ complete", account);
    return StoreResult::Stored;
  }
  DLogError("sign-in of %@ failed: the keychain did not take it", account);
  // The chain stops at the first refusal, so some of these may not have been written; they are
  // cleared whichever step failed.
  prefs.setJWTToken(QString(), account);
  prefs.setToken(QString(), account);
  prefs.setLoginVerifyCode(QString(), account);
  prefs.setKeyZipString(QString(), account);
  if (!wasInApp) session.deleteAccountNameFromInAppAccounts(account);
  return StoreResult::KeychainRefused;
}

}  // namespace

// Stores a QR sign-in. Only the password is at hand, not the archive, so checkSyncKey later finds
// no archive and fetches it through syncKeyByAPI.
PasswordLoginModel::StoreResult PasswordLoginModel::storeQRSignIn(const QString& jwt, const QString& uuid,
                                                                  const QString& encodeKey) {
  return storeSignIn(jwt, uuid, true, [&encodeKey](const QString& account) {
    auto& prefs = AccountPreferenceManager::instance();
    prefs.setKeyZipString(QString(), account);  // an older archive; there may be none to remove
    // The phone deposits the keys under this password; the key sync opens them with it.
    return prefs.setLoginVerifyCode(encodeKey, account);
  });
}

// Stores a password sign-in with or without an archive. loginSuccess is delivered for Stored
// alone; the other results go back to finishSignIn, which picks the text.
PasswordLoginModel::StoreResult PasswordLoginModel::setupLoginData(const QString& jwt, const QString& zipString,
                                                                   const QString& encodeKey) {
  // Both parts are needed, since an archive is of no use without its password. The flag is also
  // passed on as haveUUIDChange.
  const bool withArchive = !zipString.isEmpty() && !encodeKey.isEmpty();
  const StoreResult result =
      storeSignIn(jwt, LoginManager::instance().getWebLoginDeviceId(), withArchive, [&](const QString& account) {
        auto& prefs = AccountPreferenceManager::instance();
        if (withArchive)
          return prefs.setLoginVerifyCode(encodeKey, account) && prefs.setKeyZipString(zipString, account);
        // Without an archive there is nothing to import: checkNeedShowVerify has found the keys
        // here to match, so the account just gets its mark.
        prefs.setHashKeyUpdate(kHashKeyUpdatedWithoutCode, account);
        return true;
      });
  if (result != StoreResult::Stored) return result;
  deliver([](PasswordLoginModel& model) {
    const auto callback = model.loginSuccess;
    if (callback) callback();
  });
  return StoreResult::Stored;
}

void PasswordLoginModel::doForgetPassword(const QString& email) {
  if (email.isEmpty()) {
    showError(QStringLiteral("email error"));
    return;
  }
  notifiyDayaLoading(true);
  api::MaintenanceCalls::instance().resetPasswordByEmail(
      email, [weak = weak_from_this()](qint64 state, const QJsonValue&) {
        auto self = weak.lock();
        if (!self) return;
        // One task carries both the result and the end of loading, in that order.
        self->deliver([state](PasswordLoginModel& model) {
          if (state == 1) {
            const auto callback = model.forgetPasswordSetCompleted;
            if (callback) callback();
          } else {
            const QString text = state == 2 ? foundation::localized(QStringLiteral("msg_unknown_email"))
                                            : LoginManager::getErrorMsgFromState(state);
            const auto callback = model.errorAlert;
            if (callback) callback(text);
          }
          const auto loading = model.dataLoading;
          if (loading) loading(false);
        });
      });
}

// Returns the Base64 of the encrypted UTF-8 text. Null means failure, which doCheckVerifyCode
// tests for; an empty text still gives one padding block, 24 characters.
QString PasswordLoginModel::encodeAuthBase64String(const QString& text) {
  const std::optional<AuthCipherKey> key = authCipherKey();
  if (!key) return QString();
  const std::optional<QByteArray> cipher = aesCbc(text.toUtf8(), *key, true);
  if (!cipher) return QString();
  return QString::fromLatin1(cipher->toBase64());
}

QString PasswordLoginModel::decodeAuthBase64String(const QString& text) {
  const std::optional<AuthCipherKey> key = authCipherKey();
  if (!key) return QString();
  const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Text that is not strict Base64, or that decodes to nothing, is refused before decryption;
  // padded cipher text has at least one 16-byte block.
  if (!decoded || decoded.decoded.isEmpty()) return QString();
  const std::optional<QByteArray> plain = aesCbc(*decoded, *key, false);
  if (!plain) return QString();
  return QString::fromUtf8(*plain);
}

// Returns the data object inside the JWT's payload, or none when a step fails. An empty text
// splits into one part and so gives none, which is how doCheckVerifyCode sees that no sign-in is
// pending.
std::optional<QJsonObject> PasswordLoginModel::jwtClaims(const QString& jwt) {
  const QStringList parts = jwt.split(QLatin1Char('.'));
  if (parts.size() != 3) return std::nullopt;
  // The payload is the middle part and uses the URL alphabet, with - and _ in place of + and /.
  const auto payload = QByteArray::fromBase64Encoding(
      parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!payload) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(*payload);
  // Bytes that are not JSON give an empty document, whose object has no data entry, so the type
  // check covers them too.
  const QJsonValue data = document.object().value(QStringLiteral("data"));
  if (!data.isObject()) return std::nullopt;
  return data.toObject();
}

QString PasswordLoginModel::deviceName() {
  std::function<QString()> source;
  {
    std::lock_guard<std::mutex> guard(hostNameLock());
    // Copied under the lock but called after its release: a slow source holds nobody up, and one
    // that calls setHostNameSourceForTesting does not deadlock.
    source = hostNameSource();
  }
  const QString name = source ? source() : QSysInfo::machineHostName();
  return name.left(kMaxDeviceNameLength);
}

// An empty function brings the machine's own host name back.
void PasswordLoginModel::setHostNameSourceForTesting(std::function<QString()> source) {
  std::lock_guard<std::mutex> guard(hostNameLock());
  hostNameSource() = std::move(source);
}
