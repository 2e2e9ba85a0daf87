#include "core/crypto/OQSWrapper.h"

#include <fips203.h>
#include <openssl/crypto.h>

#include <QLibrary>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/foundation/Log.h"

namespace oqs {

namespace {

// The ML-KEM library is loaded when first needed, not linked: a machine without it still runs,
// and every caller sees the missing library as a failure to make the KEM object.
struct Fips203 {
  using Keygen = ml_kem_err (*)(ml_kem_1024_encaps_key*, ml_kem_1024_decaps_key*);
  using Encaps = ml_kem_err (*)(const ml_kem_1024_encaps_key*, ml_kem_1024_ciphertext*, ml_kem_shared_secret*);
  using Decaps = ml_kem_err (*)(const ml_kem_1024_decaps_key*, const ml_kem_1024_ciphertext*, ml_kem_shared_secret*);
  Keygen keygen = nullptr;
  Encaps encaps = nullptr;
  Decaps decaps = nullptr;
};

const QString kDefaultLibrary = QStringLiteral("fips203");
constexpr int kLibraryVersion = 0;

std::mutex& libraryLock() {
  static std::mutex lock;
  return lock;
}

struct LoadedLibrary {
  bool tried = false;
  QString path = kDefaultLibrary;
  std::unique_ptr<QLibrary> library;
  Fips203 functions;
};

LoadedLibrary& loadedLibrary() {
  static LoadedLibrary loaded;
  return loaded;
}

// Under libraryLock().
void load(LoadedLibrary& loaded) {
  loaded.tried = true;
  loaded.functions = Fips203();
  loaded.library = std::make_unique<QLibrary>(loaded.path, kLibraryVersion);
  if (!loaded.library->load()) {
    DLogError("ML-KEM library unavailable: %@", loaded.library->errorString());
    return;
  }
  Fips203 functions;
  functions.keygen = reinterpret_cast<Fips203::Keygen>(loaded.library->resolve("ml_kem_1024_keygen"));
  functions.encaps = reinterpret_cast<Fips203::Encaps>(loaded.library->resolve("ml_kem_1024_encaps"));
  functions.decaps = reinterpret_cast<Fips203::Decaps>(loaded.library->resolve("ml_kem_1024_decaps"));
  if (!functions.keygen || !functions.encaps || !functions.decaps) {
    DLogError("ML-KEM library unavailable: %@", QStringLiteral("missing ML-KEM-1024 functions"));
    return;
  }
  loaded.functions = functions;
}

// The library's functions; nothing when it cannot be loaded.
std::optional<Fips203> library() {
  std::lock_guard<std::mutex> locker(libraryLock());
  LoadedLibrary& loaded = loadedLibrary();
  if (!loaded.tried) load(loaded);
  if (!loaded.functions.keygen) return std::nullopt;
  return loaded.functions;
}

// Wipes a buffer that held key material or a shared secret before it goes.
template <typename T>
void wipe(T& value) {
  OPENSSL_cleanse(&value, sizeof(value));
}

Status mlKem1024Keypair(std::uint8_t* publicKey, std::uint8_t* secretKey) {
  ml_kem_1024_encaps_key ek;
  ml_kem_1024_decaps_key dk;
  const std::optional<Fips203> fips = library();
  const bool ok = fips && fips->keygen(&ek, &dk) == ML_KEM_OK;
  if (ok) {
    std::memcpy(publicKey, ek.data, sizeof(ek.data));
    std::memcpy(secretKey, dk.data, sizeof(dk.data));
  }
  wipe(dk);
  return ok ? Status::Success : Status::Error;
}

Status mlKem1024Encaps(std::uint8_t* ciphertext, std::uint8_t* sharedSecret, const std::uint8_t* publicKey) {
  ml_kem_1024_encaps_key ek;
  std::memcpy(ek.data, publicKey, sizeof(ek.data));
  ml_kem_1024_ciphertext ct;
  ml_kem_shared_secret ss;
  const std::optional<Fips203> fips = library();
  const bool ok = fips && fips->encaps(&ek, &ct, &ss) == ML_KEM_OK;
  if (ok) {
    std::memcpy(ciphertext, ct.data, sizeof(ct.data));
    std::memcpy(sharedSecret, ss.data, sizeof(ss.data));
  }
  wipe(ss);
  return ok ? Status::Success : Status::Error;
}

Status mlKem1024Decaps(std::uint8_t* sharedSecret, const std::uint8_t* ciphertext, const std::uint8_t* secretKey) {
  ml_kem_1024_decaps_key dk;
  std::memcpy(dk.data, secretKey, sizeof(dk.data));
  ml_kem_1024_ciphertext ct;
  std::memcpy(ct.data, ciphertext, sizeof(ct.data));
  ml_kem_shared_secret ss;
  const std::optional<Fips203> fips = library();
  const bool ok = fips && fips->decaps(&dk, &ct, &ss) == ML_KEM_OK;
  if (ok) std::memcpy(sharedSecret, ss.data, sizeof(ss.data));
  wipe(dk);
  wipe(ss);
  return ok ? Status::Success : Status::Error;
}

}  // namespace

void useLibraryForTesting(const QString& path) {
  std::lock_guard<std::mutex> locker(libraryLock());
  LoadedLibrary& loaded = loadedLibrary();
  loaded.path = path.isEmpty() ? kDefaultLibrary : path;
  loaded.tried = false;
  loaded.functions = Fips203();
  loaded.library.reset();
}

Kem* kemNew(const char* methodName) {
  if (!methodName || std::strcmp(methodName, kAlgMlKem1024) != 0) return nullptr;
  if (!library()) return nullptr;
  auto* kem = new Kem;
  kem->methodName = kAlgMlKem1024;
  kem->lengthPublicKey = sizeof(ml_kem_1024_encaps_key::data);
  kem->lengthSecretKey = sizeof(ml_kem_1024_decaps_key::data);
  kem->lengthCiphertext = sizeof(ml_kem_1024_ciphertext::data);
  kem->lengthSharedSecret = sizeof(ml_kem_shared_secret::data);
  kem->keypair = &mlKem1024Keypair;
  kem->encaps = &mlKem1024Encaps;
  kem->decaps = &mlKem1024Decaps;
  return kem;
}

Status kemKeypair(const Kem* kem, std::uint8_t* publicKey, std::uint8_t* secretKey) {
  if (!kem || !kem->keypair || !publicKey || !secretKey) return Status::Error;
  return kem->keypair(publicKey, secretKey);
}

Status kemEncaps(const Kem* kem, std::uint8_t* ciphertext, std::uint8_t* sharedSecret, const std::uint8_t* publicKey) {
  if (!kem || !kem->encaps || !ciphertext || !sharedSecret || !publicKey) return Status::Error;
  return kem->encaps(ciphertext, sharedSecret, publicKey);
}

Status kemDecaps(const Kem* kem, std::uint8_t* sharedSecret, const std::uint8_t* ciphertext,
                 const std::uint8_t* secretKey) {
  if (!kem || !kem->decaps || !sharedSecret || !ciphertext || !secretKey) return Status::Error;
  return kem->decaps(sharedSecret, ciphertext, secretKey);
}

void kemFree(Kem* kem) {
  delete kem;
}

}  // namespace oqs

namespace {

// Scratch memory of one call, wiped when it goes.
class Scratch {
 public:
  explicit Scratch(std::size_t size) : bytes_(size, 0) {}
  ~Scratch() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::uint8_t* data() { return bytes_.data(); }
  QByteArray copy() const {
    return QByteArray(reinterpret_cast<const char*>(bytes_.data()), static_cast<qsizetype>(bytes_.size()));
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

const std::uint8_t* bytesOf(const QByteArray& bytes) {
  return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

bool hasLength(const QByteArray& bytes, std::size_t length) {
  return static_cast<std::size_t>(bytes.size()) == length;
}

}  // namespace

std::unique_ptr<OQSWrapper> OQSWrapper::create() {
  oqs::KemPtr kem(oqs::kemNew(oqs::kAlgMlKem1024));
  if (!kem) {
    DLogError(kLogKemNewFailed);
    return nullptr;
  }
  return std::make_unique<OQSWrapper>(std::move(kem));
}

OQSWrapper::OQSWrapper(oqs::KemPtr kem) : kem_(std::move(kem)) {}

OQSWrapper::~OQSWrapper() = default;

void OQSWrapper::kemKeypairWithPublicKey(std::optional<QByteArray>& publicKey, std::optional<QByteArray>& secretKey) {
  if (!kem_) {
    DLogError(kLogKeypairFailed);
    return;
  }
  Scratch pk(kem_->lengthPublicKey);
  Scratch sk(kem_->lengthSecretKey);
  if (oqs::kemKeypair(kem_.get(), pk.data(), sk.data()) != oqs::Status::Success) {
    DLogError(kLogKeypairFailed);
    return;
  }
  publicKey = pk.copy();
  secretKey = sk.copy();
}

std::optional<QMap<QString, QByteArray>> OQSWrapper::kemEncapsulateWithPublicKey(const QByteArray& publicKey) {
  if (!kem_) return std::nullopt;
  // The library reads exactly a public key's length: anything else never reaches it.
  if (!hasLength(publicKey, kem_->lengthPublicKey)) {
    DLogError(kLogEncapsFailed);
    return std::nullopt;
  }
  Scratch ciphertext(kem_->lengthCiphertext);
  Scratch sharedSecret(kem_->lengthSharedSecret);
  if (oqs::kemEncaps(kem_.get(), ciphertext.data(), sharedSecret.data(), bytesOf(publicKey)) != oqs::Status::Success) {
    DLogError(kLogEncapsFailed);
    return std::nullopt;
  }
  QMap<QString, QByteArray> result;
  result.insert(kCiphertextKey, ciphertext.copy());
  result.insert(kSharedSecretKey, sharedSecret.copy());
  return result;
}

std::optional<QByteArray> OQSWrapper::kemDecapsulateWithCiphertext(const QByteArray& ciphertext,
                                                                   const QByteArray& secretKey) {
  if (!kem_) return std::nullopt;
  if (!hasLength(ciphertext, kem_->lengthCiphertext) || !hasLength(secretKey, kem_->lengthSecretKey)) {
    DLogError(kLogDecapsFailed);
    return std::nullopt;
  }
  Scratch sharedSecret(kem_->lengthSharedSecret);
  if (oqs::kemDecaps(kem_.get(), sharedSecret.data(), bytesOf(ciphertext), bytesOf(secretKey)) !=
      oqs::Status::Success) {
    DLogError(kLogDecapsFailed);
    return std::nullopt;
  }
  return sharedSecret.copy();
}

void OQSWrapper::cleanup() {
  kem_.reset();
}
