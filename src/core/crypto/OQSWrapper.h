#pragma once
// ML-KEM-1024 (FIPS 203) on raw bytes: key pairs, encapsulation and decapsulation. Base64,
// key storage, versions and the exchange with the server belong to the callers.
//
// The KEM comes from libfips203 behind a small KEM-object interface of the usual shape
// (create by algorithm name, key pair, encapsulate, decapsulate, free), in namespace oqs. The
// library is loaded on first use; without it, making the KEM object fails (no crash).
#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace oqs {

enum class Status { Success = 0, Error = -1 };

// A KEM object: the algorithm's sizes and its three operations. The operations write exactly
// the sizes given here and read exactly the sizes of their inputs.
struct Kem {
  const char* methodName = nullptr;
  std::size_t lengthPublicKey = 0;
  std::size_t lengthSecretKey = 0;
  std::size_t lengthCiphertext = 0;
  std::size_t lengthSharedSecret = 0;
  Status (*keypair)(std::uint8_t* publicKey, std::uint8_t* secretKey) = nullptr;
  Status (*encaps)(std::uint8_t* ciphertext, std::uint8_t* sharedSecret, const std::uint8_t* publicKey) = nullptr;
  Status (*decaps)(std::uint8_t* sharedSecret, const std::uint8_t* ciphertext, const std::uint8_t* secretKey) = nullptr;
};

inline constexpr const char* kAlgMlKem1024 = "ML-KEM-1024";

// A new KEM object for the algorithm, or null when the library has no such algorithm.
Kem* kemNew(const char* methodName);
// Tests: the ML-KEM library to load from now on (a file path or a library name; empty for the
// usual one). The next use loads it.
void useLibraryForTesting(const QString& path);
// Each answers Error for a null object, a missing operation or a failure of the library.
Status kemKeypair(const Kem* kem, std::uint8_t* publicKey, std::uint8_t* secretKey);
Status kemEncaps(const Kem* kem, std::uint8_t* ciphertext, std::uint8_t* sharedSecret, const std::uint8_t* publicKey);
Status kemDecaps(const Kem* kem, std::uint8_t* sharedSecret, const std::uint8_t* ciphertext,
                 const std::uint8_t* secretKey);
// Frees an object made by kemNew (or by `new`); null is ignored.
void kemFree(Kem* kem);

struct KemDeleter {
  void operator()(Kem* kem) const noexcept { kemFree(kem); }
};
using KemPtr = std::unique_ptr<Kem, KemDeleter>;

}  // namespace oqs

class OQSWrapper {
 public:
  // Keys of the encapsulation result.
  static inline const QString kCiphertextKey = QStringLiteral("ciphertext");
  static inline const QString kSharedSecretKey = QStringLiteral("shared_secret");

  // Log texts.
  static inline const QString kLogKemNewFailed = QStringLiteral("OQS_KEM_new failed");
  static inline const QString kLogKeypairFailed = QStringLiteral("❌ OQS_KEM_keypair failed!");
  static inline const QString kLogEncapsFailed = QStringLiteral("Error: KEM encapsulation failed");
  static inline const QString kLogDecapsFailed = QStringLiteral("Error: KEM decapsulation failed");

  // The system's `init`: a wrapper with a new ML-KEM-1024 KEM object; null (after the log line
  // "OQS_KEM_new failed") when the library cannot make one.
  static std::unique_ptr<OQSWrapper> create();

  // A wrapper over the given KEM object (create() passes the ML-KEM-1024 one); it takes
  // ownership. A null object gives a wrapper on which every operation fails.
  explicit OQSWrapper(oqs::KemPtr kem);
  ~OQSWrapper();
  OQSWrapper(const OQSWrapper&) = delete;
  OQSWrapper& operator=(const OQSWrapper&) = delete;

  // `kemKeypairWithPublicKey:secretKey:`. On success the outputs receive the new public key and
  // secret key; on failure (logged) they keep what they held, so callers reset them to
  // std::nullopt first and test them afterwards.
  void kemKeypairWithPublicKey(std::optional<QByteArray>& publicKey, std::optional<QByteArray>& secretKey);

  // `kemEncapsulateWithPublicKey:`: {kCiphertextKey: ciphertext, kSharedSecretKey: 32-byte
  // shared secret}, or std::nullopt on failure (a public key of the wrong length included).
  std::optional<QMap<QString, QByteArray>> kemEncapsulateWithPublicKey(const QByteArray& publicKey);

  // `kemDecapsulateWithCiphertext:secretKey:`: the shared secret, or std::nullopt on failure.
  // A ciphertext made for another key or altered on the way still gives 32 bytes (a different
  // secret): callers compare secrets or the keys derived from them.
  std::optional<QByteArray> kemDecapsulateWithCiphertext(const QByteArray& ciphertext, const QByteArray& secretKey);

  // Releases the KEM object now; every later operation fails. Running it again does nothing.
  void cleanup();

  // The KEM object, null once released.
  const oqs::Kem* kem() const { return kem_.get(); }

 private:
  oqs::KemPtr kem_;
};
