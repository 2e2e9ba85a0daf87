#pragma once
// The toolbox of the post-quantum hybrid key agreement with a contact: ML-KEM-1024 through the
// owned OQSWrapper, X25519 key pairs and shared secrets, and HKDF-SHA256 turning a contact's two
// shared secrets into the 64-hex-digit message key of hash type 10.
//
// The manager holds no keys; every key crosses its boundary as an argument or a result. A missing
// result ("nil") is an empty std::optional, or a null QString for the text forms. Create one
// manager per use and drop it afterwards; a manager is never shared between threads.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

class OQSWrapper;
class PQEncryptKey;

class BVPQManager {
 public:
  // Maps of raw byte buffers: the ML-KEM key pair {"publicKey", "private"}, the encapsulation
  // {"ciphertext", "shared_secret"} and the X25519 key pair {"publicKey", "privateKey"}.
  using ByteMap = QMap<QString, QByteArray>;

  // A manager with a new wrapper; null when no wrapper can be made (logged
  // "Failed to initialize OQSWrapper"), which the caller handles as a failed step.
  static std::unique_ptr<BVPQManager> create();
  ~BVPQManager();
  BVPQManager(const BVPQManager&) = delete;
  BVPQManager& operator=(const BVPQManager&) = delete;

  // ML-KEM-1024 (after cleanup() all three fail).
  std::optional<ByteMap> generateKyberKeypair();
  std::optional<ByteMap> kemEncapsulateWithPublicKey(const QByteArray& publicKey);
  std::optional<QByteArray> kemDecapsulateWithCiphertext(const QByteArray& ciphertext, const QByteArray& secretKey);
  // Releases the wrapper's KEM object early; X25519 and HKDF keep working.
  void cleanup();

  // A new random X25519 key pair, 32 raw bytes each; empty only when the crypto library fails.
  std::optional<ByteMap> generateX25519KeyPair();
  // X25519 (RFC 7748) of 32 raw bytes each; the unhashed 32-byte output, or nothing for a key of
  // another length or a failed agreement.
  std::optional<QByteArray> computeX25519SharedSecretWithPrivateKey(const QByteArray& privateKey,
                                                                    const QByteArray& peerPublicKey);
  // The same with both keys as standard Base64 texts; text that does not decode gives nothing.
  std::optional<QByteArray> computeX25519SharedSecretWithPrivateKeyStr(const QString& privateKey,
                                                                       const QString& peerPublicKey);

  // HKDF-SHA256 (RFC 5869) over the concatenated list, 32 bytes; empty only when the crypto
  // library fails.
  std::optional<QByteArray> hkdfDeriveWithSharedSecrets(const QList<QByteArray>& sharedSecrets, const QByteArray& salt,
                                                        const QByteArray& info);
  // The message key of hash type 10 from a contact's two secrets (standard Base64 texts of the
  // X25519 and the ML-KEM shared secret, in that order): salt = the UTF-8 bytes of `salt` (the
  // message's content key), info = "key_version" followed by `version`; 64 lower-case hex
  // digits. Null when a secret text is not Base64 or the crypto library fails.
  QString hkdfDeriveWithPqEncryptKey(const QString& ecdhSecret, const QString& kemSecret, const QString& salt,
                                     const QString& version);
  // The same from a contact's stored agreement (its ecdhSecret and kemSecret).
  QString hkdfDeriveWithPqEncryptKey(const PQEncryptKey& key, const QString& salt, const QString& version);

  // Self-contained exercises that print to standard output whether the parties agreed; nothing
  // in the program calls them.
  void run1v1KeyChangeScenario();
  void runGroupKeyChangeScenario();

 private:
  explicit BVPQManager(std::unique_ptr<OQSWrapper> oqs);

  std::unique_ptr<OQSWrapper> oqs;
};

namespace pqcrypto {

// AES-256-GCM sealed box in the combined form nonce (12 random bytes) || ciphertext || tag (16
// bytes). Used only by the group exercise.
std::optional<QByteArray> sealAesGcm(const QByteArray& key, const QByteArray& plainText);
// Opens a combined box; nothing for a wrong key length, a box shorter than 28 bytes or a box
// whose tag does not verify.
std::optional<QByteArray> openAesGcm(const QByteArray& key, const QByteArray& combined);

// Overwrites the buffer's bytes before dropping them.
void wipe(QByteArray& bytes);

}  // namespace pqcrypto
