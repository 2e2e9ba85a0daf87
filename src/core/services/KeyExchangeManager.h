#pragma once
// The client side of the post-quantum key exchange of one-to-one chats.
//
// - At connect, checks that the private keys stored for the account belong to the public keys
//   the key directory publishes for it; copies the published public keys when they do, empties
//   the keys and logs the account out when they do not.
// - Fetches a contact's published public keys.
// - Deposits the exchange the creating side built for a contact.
// - Fetches the deposited exchange with a contact and opens it with the account's own private
//   keys, on either side of it, giving the pair of hybrid secrets (a PQEncryptKey).
//
// The manager stores nothing of a contact's: callers store the PQEncryptKey they get. Every reply
// handler and completion runs on the transport's background queue. No key, secret or ciphertext
// ever reaches a log line.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/PQEncryptKey.h"

class BVPQManager;

class KeyExchangeManager : public std::enable_shared_from_this<KeyExchangeManager> {
 public:
  // Log texts.
  static inline const QString kLogGetPublicKeyFail = QStringLiteral("getPublicKey fail");
  static inline const QString kLogPQVersionZero = QStringLiteral("getPublicKey pqVersion is 0");
  static inline const QString kLogNoPrivateKey = QStringLiteral("checkPQKeyStatus no private key and logout");
  static inline const QString kLogKeyOk = QStringLiteral("checkPQKeyStatus key ok");
  static inline const QString kLogClearAndLogout = QStringLiteral("checkPQKeyStatus clear and logout");
  static inline const QString kLogX25519KeyPairFailed = QStringLiteral("Failed to generate X25519 key pair");
  static inline const QString kLogTestingInputFailed =
      QStringLiteral("testingInput Failed to compute X25519 shared secret");
  static inline const QString kLogInputTestingFailed =
      QStringLiteral("inputTesting Failed to compute X25519 shared secret");
  static inline const QString kLogTestEC = QStringLiteral("testECDecryption ");
  static inline const QString kLogEncapsulateFailed = QStringLiteral("Failed to encapsulate Kyber shared secret");
  static inline const QString kLogDecapsulateFailed = QStringLiteral("Failed to decapsulate Kyber shared secret");
  static inline const QString kLogTestKem = QStringLiteral("testKemDecryption ");
  // Our own line: the ML-KEM library could not be used, so the check proved nothing.
  static inline const QString kLogKemUnavailable = QStringLiteral("checkPQKeyStatus ML-KEM unavailable, keys kept");

  // Completions (background queue).
  using PublicKeyCompletion = std::function<void(const QJsonObject& reply)>;
  using StatusCompletion = std::function<void(qint64 status)>;
  // The key is present only with status 1.
  using SecretCompletion = std::function<void(qint64 status, const std::optional<PQEncryptKey>& key)>;

  // The shared manager, made once on first use (thread-safe).
  static std::shared_ptr<KeyExchangeManager> instance();
  // A manager of its own (callers may make one per use; it behaves the same).
  static std::shared_ptr<KeyExchangeManager> create();

  // Compares the account's stored keys with the directory; no completion. A reply that arrives
  // after the manager is gone does nothing.
  void checkPQKeyStatusWithCheckAccountName(const QString& accountName);

  // The directory's reply for the contact when it holds an integer "pqVersion" and the texts
  // "ecdh" and "kem", else an empty object. No completion without a signed-in account.
  void getContactPublicKeyWithTargetAccountName(const QString& targetAccountName, PublicKeyCompletion completion);

  // Deposits an exchange for `receiver`: `cipher` travels as "cipher", `selfCipher` as
  // "creatorCipher", `pqVersion` as "receiverPQVersion", `selfVersion` as "creatorPQVersion".
  // The completion gets 0 for a missing or non-object reply and the reply's integer "status"
  // otherwise; a reply object without one calls no completion.
  void uploadEncapedKeyWithReceiver(const QString& receiver, const QString& cipher, const QString& selfCipher,
                                    qint64 pqVersion, qint64 selfVersion, const QString& encryptedSecret,
                                    StatusCompletion completion);

  // Fetches and opens the exchange with `receiver` (the contact). (1, key) when opened; (0,
  // none) for a missing reply or one without the contact's X25519 key; (status, none) for a
  // status other than 1. A reply that lacks its side's fields, and any failure while opening,
  // calls no completion.
  void getEncryptedSecretWithReceiver(const QString& receiver, SecretCompletion completion);

  // Self-tests of the stored private keys against published public keys (all Base64), each on
  // freshly drawn material.
  static bool testECDecryption(const QString& publishedPublicKey, const QString& storedPrivateKey);
  static bool testKemDecryption(const QString& publishedPublicKey, const QString& storedSecretKey);

  // --- Seams ---
  // The logout a failed key check demands (sign-in's server-demanded logout). Until sign-in
  // registers it, a failed check still empties the keys and logs that nobody logged out.
  using ServerLogout = std::function<void(const QString& accountName)>;
  static void setServerLogoutHandler(ServerLogout handler);
  // Tests: replaces how the ML-KEM/X25519 toolbox is made (null: the library is unavailable).
  // An empty function restores BVPQManager::create.
  using PQManagerFactory = std::function<std::unique_ptr<BVPQManager>()>;
  static void setPQManagerFactoryForTesting(PQManagerFactory factory);

 private:
  KeyExchangeManager() = default;

  // What the check found when the directory's reply arrived.
  void handlePublicKeyReply(const QString& accountName, const QJsonObject& reply, const QString& storedKemSecret,
                            const QString& storedEcPrivate, qint64 storedVersion);
};
