#pragma once
// The view model behind the e-mail and password form: the password step, the key check that
// decides whether the phone's two-factor code is needed, the two-factor step that fetches and
// opens the phone's key archive, the completion of the sign-in and the forgot-password request.
// Also the auth-string cipher shared with the service's mobile client.
//
// The owner creates it with create(), keeps it while the login window lives and calls it from
// the main queue. Every callback is delivered on the main queue; service completions hold the
// model weakly, so results for a model that is gone are dropped.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PasswordLoginModel : public std::enable_shared_from_this<PasswordLoginModel> {
 public:
  // The key-sync marker stored when a password sign-in needs no two-factor code.
  static constexpr qint64 kHashKeyUpdatedWithoutCode = 123456789;
  // Host names longer than this are cut to it before they are sent as the device name.
  static constexpr int kMaxDeviceNameLength = 40;
  // Deployment keys of the auth-string cipher's pass phrases (key: 21 letters, IV: 20 letters).
  static constexpr const char* kAuthKeyPassPhraseSetting = "authStringKeyPassPhrase";
  static constexpr const char* kAuthIvPassPhraseSetting = "authStringIvPassPhrase";

  static std::shared_ptr<PasswordLoginModel> create();

  // Callbacks, each run on the main queue; an unset one is skipped. Set them from the main queue.
  std::function<void(const QString& text)> errorAlert;
  std::function<void(bool loading)> dataLoading;
  std::function<void()> verifyCodeError;  // the code did not open the key archive
  std::function<void()> showVerify;       // the two-factor code is needed
  std::function<void()> loginSuccess;     // the account is stored and current
  std::function<void()> forgetPasswordSetCompleted;

  // The JWT of the sign-in in progress (a secret: never log it); empty when none.
  QString tempJWTString() const;
  void setTempJWTString(const QString& jwt);
  // Always the installation's web-login device id; a value set is kept but never read.
  QString tempUUID() const;
  void setTempUUID(const QString& uuid) { tempUUIDSet_ = uuid; }

  // Password step: address check, digest, password call, then the key check.
  void doLogin(const QString& email, const QString& password);
  // Two-factor step with the code the phone shows.
  void doCheckVerifyCode(const QString& code);
  // Asks the service to mail a password reset.
  void doForgetPassword(const QString& email);
  // The key check after a successful password step: shows the code step or completes the sign-in.
  void checkNeedShowVerify(const QString& jwt);
  enum class StoreResult {
    Stored,           // stored, current, loginSuccess reported
    NoAccount,        // the JWT names no account: nothing stored
    KeychainRefused,  // a keychain write failed: what was stored is taken back, nothing is current
  };
  // The text shown when the keychain refused the sign-in.
  static constexpr const char* kKeychainRefusedText = "msg_keychain_write_failed";
  // Stores the sign-in of the JWT's account (with the key archive and its password when the
  // two-factor step ran), makes the account current and reports loginSuccess. Blocks on the
  // keychain and preferences, so it runs off the main queue.
  StoreResult setupLoginData(const QString& jwt, const QString& zipString = QString(),
                             const QString& encodeKey = QString());
  // The QR-code sign-in's store: the JWT, its claims under the device UUID of the scanned code,
  // and the password the phone deposits the keys under; then the account is made current. The
  // same results and taking back as setupLoginData, with no callback. Blocks on the keychain.
  static StoreResult storeQRSignIn(const QString& jwt, const QString& uuid, const QString& encodeKey);
  void resetParam();

  // Deliveries to the callbacks on the main queue, in the order they are made.
  void showError(const QString& text);
  void notifiyDayaLoading(bool loading);
  void noitifyShowVertify();

  // The auth-string cipher: UTF-8, AES-256-CBC with PKCS#7 under the pass phrases of the
  // deployment, standard Base64. Null when a pass phrase is missing; decoding is null too for
  // text that is not such a ciphertext.
  static QString encodeAuthBase64String(const QString& text);
  static QString decodeAuthBase64String(const QString& text);

  // The claims object ("data" of the payload) of a JWT the service sent over TLS, read without
  // checking the signature; none when the text is not a JWT with such an object.
  static std::optional<QJsonObject> jwtClaims(const QString& jwt);

  // The device name sent with a sign-in: the host name, cut to 40 characters.
  static QString deviceName();
  // Tests: replaces the host name (an empty function restores the real one).
  static void setHostNameSourceForTesting(std::function<QString()> source);

 private:
  PasswordLoginModel() = default;
  void deliver(std::function<void(PasswordLoginModel&)> task);
  void finishSignIn(const QString& jwt, const QString& zipString, const QString& encodeKey);

  mutable std::mutex mutex_;  // tempJWTString_ is written from service completions
  QString tempJWTString_;
  QString tempUUIDSet_;
};
