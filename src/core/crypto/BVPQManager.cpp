/*
 * Carries out the hybrid key agreement by passing ML-KEM work to the owned wrapper and doing
 * X25519, HKDF and AES-GCM through OpenSSL's EVP interface. Two independent shared secrets, one
 * from each agreement, are joined and run through HKDF to give a single 32-byte key. Each step
 * reports failure as an empty result, so a caller checks it before feeding the next step. Secret
 * buffers are overwritten through pqcrypto::wipe once they have served. The two scenarios at the
 * end play all the parties themselves and walk the whole path in order.
 */
#include "core/crypto/BVPQManager.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstdio>

#include "core/crypto/OQSWrapper.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/foundation/Log.h"

namespace {

constexpr int kX25519KeyLength = 32;
constexpr int kHkdfOutputLength = 32;
constexpr int kGcmKeyLength = 32;
constexpr int kGcmNonceLength = 12;
constexpr int kGcmTagLength = 16;

// These deleters let unique_ptr release OpenSSL objects on every return path. A unique_ptr holding
// null does not call its deleter, so a failed allocation needs no special care.
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct KdfFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
  void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// The const overload reads in place. The other one goes through data(), which detaches a shared
// buffer first, so writing through it cannot alter another QByteArray's bytes.
const unsigned char* bytes(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}
unsigned char* bytes(QByteArray& data) {
  return reinterpret_cast<unsigned char*>(data.data());
}

// Standard Base64 without line breaks or foreign characters; nothing when it does not decode.
std::optional<QByteArray> decodeBase64(const QString& text) {
  // With the abort flag a foreign character fails the whole decoding instead of being skipped, so
  // a damaged key text gives nothing rather than a shorter key.
  auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return std::nullopt;
  return std::move(result.decoded);
}

// Exercises print to standard output; a failed step is reported and ends the exercise.
void say(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void failStep(const char* step) {
  DLogError("%@", step);
  say(step);
}

// One participant's key pairs in a scenario. The destructor wipes both private halves, so an early
// return through failStep clears them too; the public halves need no wiping.
struct Party {
  QByteArray kemPublic;
  QByteArray kemSecret;
  QByteArray ecdhPublic;
  QByteArray ecdhPrivate;
  ~Party() {
    pqcrypto::wipe(kemSecret);
    pqcrypto::wipe(ecdhPrivate);
  }
};

}  // namespace

namespace pqcrypto {

// OPENSSL_cleanse is used because a plain memset before the buffer is dropped may be optimised
// away. data() detaches, so the overwrite reaches the original bytes only when this array is their
// sole owner. Afterwards the array is empty, and wiping it again does nothing.
void wipe(QByteArray& data) {
  if (!data.isEmpty()) OPENSSL_cleanse(data.data(), static_cast<size_t>(data.size()));
  data.clear();
}

std::optional<QByteArray> sealAesGcm(const QByteArray& key, const QByteArray& plainText) {
  if (key.size() != kGcmKeyLength) return std::nullopt;
  // The whole box is allocated at once and filled in place. A 29-byte text gives 12 + 29 + 16 = 57
  // bytes: nonce at 0, ciphertext at 12, tag at 41.
  QByteArray out(kGcmNonceLength + plainText.size() + kGcmTagLength, '\0');
  unsigned char* nonce = bytes(out);
  // A fresh nonce is drawn for each box, because GCM loses its protection when a nonce repeats
  // under the same key. Without random bytes nothing is sealed.
  if (RAND_bytes(nonce, kGcmNonceLength) != 1) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order matters: the cipher is chosen first without a key, then the nonce length is set, and
  // only then are key and nonce loaded. The tag exists only after the final call. Its place is
  // computed from the text's size, since the final call overwrites len with its own count.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceLength, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nonce + kGcmNonceLength, &len, bytes(plainText),
                        static_cast<int>(plainText.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), nonce + kGcmNonceLength + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagLength, nonce + kGcmNonceLength + plainText.size()) !=
          1) {
    return std::nullopt;
  }
  return out;
}

std::optional<QByteArray> openAesGcm(const QByteArray& key, const QByteArray& combined) {
  // A box of exactly 28 bytes passes: it is a sealed empty text, with a cipherLength of 0. The
  // check also keeps that length from going negative.
  if (key.size() != kGcmKeyLength || combined.size() < kGcmNonceLength + kGcmTagLength) return std::nullopt;
  const unsigned char* nonce = bytes(combined);
  const int cipherLength = static_cast<int>(combined.size()) - kGcmNonceLength - kGcmTagLength;
  // A copy, because the control call that sets the tag takes a non-const pointer while the box is
  // const.
  QByteArray tag = combined.right(kGcmTagLength);
  QByteArray plain(cipherLength, '\0');
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  int finalLen = 0;
  // The update call already writes decrypted bytes into plain, before anything is verified. Only
  // the final call compares the tag, which therefore has to be set before it; success of the
  // earlier calls says nothing about authenticity.
  const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceLength, nullptr) == 1 &&
                  EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, nonce + kGcmNonceLength, cipherLength) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagLength, tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + len, &finalLen) == 1;
  if (!ok) {
    // Never hand out bytes that did not authenticate.
    wipe(plain);
    return std::nullopt;
  }
  return plain;
}

}  // namespace pqcrypto

// Private, and reached only through create(), which has already ruled out a null wrapper. That is
// why the methods use oqs without checking it.
BVPQManager::BVPQManager(std::unique_ptr<OQSWrapper> wrapper) : oqs(std::move(wrapper)) {}

// Defined here, where OQSWrapper is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
BVPQManager::~BVPQManager() = default;

std::unique_ptr<BVPQManager> BVPQManager::create() {
  auto wrapper = OQSWrapper::create();
  if (!wrapper) {
    DLogError("Failed to initialize OQSWrapper");
    return nullptr;
  }
  // Plain new, since make_unique cannot reach the private constructor.
  return std::unique_ptr<BVPQManager>(new BVPQManager(std::move(wrapper)));
}

// The secret half is stored under "private", while the X25519 pair uses "privateKey". Looking up
// the wrong name with value() gives an empty array and no error, so callers must keep the two
// apart.
std::optional<BVPQManager::ByteMap> BVPQManager::generateKyberKeypair() {
  std::optional<QByteArray> publicKey;
  std::optional<QByteArray> secretKey;
  oqs->kemKeypairWithPublicKey(publicKey, secretKey);
  if (!publicKey || !secretKey) {
    say("❌ Keypair generation failed");
    return std::nullopt;
  }
  return ByteMap{{QStringLiteral("publicKey"), *publicKey}, {QStringLiteral("private"), *secretKey}};
}

std::optional<BVPQManager::ByteMap> BVPQManager::kemEncapsulateWithPublicKey(const QByteArray& publicKey) {
  auto result = oqs->kemEncapsulateWithPublicKey(publicKey);
  if (!result) return std::nullopt;
  return ByteMap{{QStringLiteral("ciphertext"), result->value(QStringLiteral("ciphertext"))},
                 {QStringLiteral("shared_secret"), result->value(QStringLiteral("shared_secret"))}};
}

// In ML-KEM a wrong ciphertext of the right length decapsulates to a different secret, not to an
// error. A result here therefore does not prove that both sides agree; that shows only when the
// derived keys are compared or used.
std::optional<QByteArray> BVPQManager::kemDecapsulateWithCiphertext(const QByteArray& ciphertext,
                                                                    const QByteArray& secretKey) {
  return oqs->kemDecapsulateWithCiphertext(ciphertext, secretKey);
}

// Only the wrapper's inner state is released; the wrapper itself stays owned, so oqs remains a
// valid pointer for later calls.
void BVPQManager::cleanup() {
  oqs->cleanup();
}

std::optional<BVPQManager::ByteMap> BVPQManager::generateX25519KeyPair() {
  PkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
  if (!key) return std::nullopt;
  QByteArray publicKey(kX25519KeyLength, '\0');
  QByteArray privateKey(kX25519KeyLength, '\0');
  // In and out values: they go in as the room in each buffer and come back as the bytes written,
  // which is why they are compared with 32 after the calls.
  size_t publicLength = kX25519KeyLength;
  size_t privateLength = kX25519KeyLength;
  if (EVP_PKEY_get_raw_public_key(key.get(), bytes(publicKey), &publicLength) != 1 ||
      EVP_PKEY_get_raw_private_key(key.get(), bytes(privateKey), &privateLength) != 1 ||
      publicLength != kX25519KeyLength || privateLength != kX25519KeyLength) {
    pqcrypto::wipe(privateKey);
    return std::nullopt;
  }
  return ByteMap{{QStringLiteral("publicKey"), publicKey}, {QStringLiteral("privateKey"), privateKey}};
}

std::optional<QByteArray> BVPQManager::computeX25519SharedSecretWithPrivateKey(const QByteArray& privateKey,
                                                                               const QByteArray& peerPublicKey) {
  // Checked first because the calls below are told to read 32 bytes from each buffer, whatever its
  // real size.
  if (privateKey.size() != kX25519KeyLength || peerPublicKey.size() != kX25519KeyLength) return std::nullopt;
  PkeyPtr own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes(privateKey), kX25519KeyLength));
  PkeyPtr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(peerPublicKey), kX25519KeyLength));
  if (!own || !peer) return std::nullopt;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
  QByteArray secret(kX25519KeyLength, '\0');
  size_t length = kX25519KeyLength;
  // OpenSSL refuses an all-zero result (a low-order peer key): that is a failed agreement.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), bytes(secret), &length) != 1 || length != kX25519KeyLength) {
    pqcrypto::wipe(secret);
    return std::nullopt;
  }
  // This is the raw curve output, not evenly distributed key material. It is meant to pass through
  // HKDF before it serves as a key.
  return secret;
}

std::optional<QByteArray> BVPQManager::computeX25519SharedSecretWithPrivateKeyStr(const QString& privateKey,
                                                                                  const QString& peerPublicKey) {
  auto own = decodeBase64(privateKey);
  auto peer = decodeBase64(peerPublicKey);
  std::optional<QByteArray> result;
  if (own && peer) result = computeX25519SharedSecretWithPrivateKey(*own, *peer);
  // Only the decoded private key is wiped, on success and failure alike; the peer's key is public.
  if (own) pqcrypto::wipe(*own);
  return result;
}

std::optional<QByteArray> BVPQManager::hkdfDeriveWithSharedSecrets(const QList<QByteArray>& sharedSecrets,
                                                                   const QByteArray& salt, const QByteArray& info) {
  // A buffer of our own (appending to an empty array would share the caller's), so it can be wiped.
  qsizetype total = 0;
  // Reserving the full size keeps the appends from reallocating, which would leave an unwiped
  // partial copy of the secrets behind. Two 32-byte secrets give a 64-byte input. They are joined
  // in list order, so both sides must pass them in the same order to get the same key.
  for (const QByteArray& secret : sharedSecrets) total += secret.size();
  QByteArray ikm;
  ikm.reserve(total);
  for (const QByteArray& secret : sharedSecrets) ikm.append(secret);

  std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
  // A failed fetch leaves kdf null, which makes ctx null as well and ends in the one failure path
  // below, after ikm has been wiped.
  std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
  // The library needs a key buffer even for empty input key material.
  unsigned char emptyKey = 0;
  // A writable array because the parameter constructor takes a non-const char pointer; the length
  // 0 passed with it means the text is measured up to its terminator. The parameters hold pointers
  // only, so digest, ikm, salt and info must outlive the derive call.
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikm.isEmpty() ? &emptyKey : bytes(ikm),
                                                           static_cast<size_t>(ikm.size())),
                         OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(bytes(salt)),
                                                           static_cast<size_t>(salt.size())),
                         OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<unsigned char*>(bytes(info)),
                                                           static_cast<size_t>(info.size())),
                         OSSL_PARAM_construct_end()};
  QByteArray out(kHkdfOutputLength, '\0');
  const bool ok = ctx && EVP_KDF_derive(ctx.get(), bytes(out), kHkdfOutputLength, params) == 1;
  pqcrypto::wipe(ikm);
  if (!ok) {
    pqcrypto::wipe(out);
    DLogError("HKDF-SHA256 derivation failed");
    return std::nullopt;
  }
  return out;
}

QString BVPQManager::hkdfDeriveWithPqEncryptKey(const QString& ecdhSecret, const QString& kemSecret,
                                                const QString& salt, const QString& version) {
  auto ecdh = decodeBase64(ecdhSecret);
  auto kem = decodeBase64(kemSecret);
  QString result;
  if (ecdh && kem) {
    // The X25519 secret goes first and the ML-KEM secret second; swapping them would change every
    // key. Version "1" gives the info text "key_version1", so each version yields a different key
    // from the same secrets.
    auto key = hkdfDeriveWithSharedSecrets({*ecdh, *kem}, salt.toUtf8(),
                                           QStringLiteral("key_version").append(version).toUtf8());
    if (key) {
      // Each of the 32 bytes becomes two lower-case hex digits, 64 in all. On any failure result
      // is never assigned and stays a null QString.
      result = QString::fromLatin1(key->toHex());
      pqcrypto::wipe(*key);
    }
  }
  if (ecdh) pqcrypto::wipe(*ecdh);
  if (kem) pqcrypto::wipe(*kem);
  return result;
}

QString BVPQManager::hkdfDeriveWithPqEncryptKey(const PQEncryptKey& key, const QString& salt, const QString& version) {
  return hkdfDeriveWithPqEncryptKey(key.ecdhSecret, key.kemSecret, salt, version);
}

// Plays both sides of a one-to-one agreement. Alice encapsulates to Bob's ML-KEM key and Bob
// decapsulates her ciphertext; each combines the own X25519 private key with the other's public
// one. Both then derive a key with the same salt and info.
void BVPQManager::run1v1KeyChangeScenario() {
  const QByteArray salt = QByteArrayLiteral("pq-key-change-salt");
  const QByteArray info = QByteArrayLiteral("key_version1");
  Party alice;
  Party bob;
  for (Party* party : {&alice, &bob}) {
    auto kem = generateKyberKeypair();
    if (!kem) return failStep("Failed to generate Kyber key pair");
    party->kemPublic = kem->value(QStringLiteral("publicKey"));
    party->kemSecret = kem->value(QStringLiteral("private"));
    auto ecdh = generateX25519KeyPair();
    if (!ecdh) return failStep("Failed to generate X25519 key pair");
    party->ecdhPublic = ecdh->value(QStringLiteral("publicKey"));
    party->ecdhPrivate = ecdh->value(QStringLiteral("privateKey"));
  }

  auto encapsulation = kemEncapsulateWithPublicKey(bob.kemPublic);
  if (!encapsulation) return failStep("Failed to encapsulate");
  QByteArray aliceKem = encapsulation->value(QStringLiteral("shared_secret"));
  auto bobKem = kemDecapsulateWithCiphertext(encapsulation->value(QStringLiteral("ciphertext")), bob.kemSecret);
  if (!bobKem) return failStep("Failed to decapsulate");
  auto aliceEcdh = computeX25519SharedSecretWithPrivateKey(alice.ecdhPrivate, bob.ecdhPublic);
  auto bobEcdh = computeX25519SharedSecretWithPrivateKey(bob.ecdhPrivate, alice.ecdhPublic);
  if (!aliceEcdh || !bobEcdh) return failStep("Failed to compute X25519 shared secret");
  auto aliceKey = hkdfDeriveWithSharedSecrets({*aliceEcdh, aliceKem}, salt, info);
  auto bobKey = hkdfDeriveWithSharedSecrets({*bobEcdh, *bobKem}, salt, info);
  if (!aliceKey || !bobKey) return failStep("Failed to derive key");

  // Three separate lines, so a mismatch shows at which stage the two sides parted: ML-KEM, X25519
  // or the derivation.
  say(aliceKem == *bobKem ? "1v1 ML-KEM shared secrets match: YES" : "1v1 ML-KEM shared secrets match: NO");
  say(*aliceEcdh == *bobEcdh ? "1v1 X25519 shared secrets match: YES" : "1v1 X25519 shared secrets match: NO");
  say(*aliceKey == *bobKey ? "1v1 derived keys match: YES" : "1v1 derived keys match: NO");
  for (QByteArray* secret : {&aliceKem, &*bobKem, &*aliceEcdh, &*bobEcdh, &*aliceKey, &*bobKey})
    pqcrypto::wipe(*secret);
}

// Plays a key change among three parties: the first agrees with each of the other two separately,
// so the two members end up with different keys. The pair of keys from the first agreement is then
// used to seal and open a test message.
void BVPQManager::runGroupKeyChangeScenario() {
  const QByteArray salt = QByteArrayLiteral("pq-group-key-change-salt");
  const QByteArray info = QByteArrayLiteral("key_version1");
  Party parties[3];
  for (Party& party : parties) {
    auto kem = generateKyberKeypair();
    if (!kem) return failStep("Failed to generate Kyber key pair");
    party.kemPublic = kem->value(QStringLiteral("publicKey"));
    party.kemSecret = kem->value(QStringLiteral("private"));
    auto ecdh = generateX25519KeyPair();
    if (!ecdh) return failStep("Failed to generate X25519 key pair");
    party.ecdhPublic = ecdh->value(QStringLiteral("publicKey"));
    party.ecdhPrivate = ecdh->value(QStringLiteral("privateKey"));
  }

  // The first party changes the key: it agrees with each other party in turn.
  Party& changer = parties[0];
  bool allMatch = true;
  QByteArray sealKey;
  QByteArray openKey;
  for (int i = 1; i < 3; ++i) {
    Party& member = parties[i];
    auto encapsulation = kemEncapsulateWithPublicKey(member.kemPublic);
    if (!encapsulation) return failStep("Failed to encapsulate");
    QByteArray changerKem = encapsulation->value(QStringLiteral("shared_secret"));
    auto memberKem = kemDecapsulateWithCiphertext(encapsulation->value(QStringLiteral("ciphertext")), member.kemSecret);
    if (!memberKem) return failStep("Failed to decapsulate");
    auto changerEcdh = computeX25519SharedSecretWithPrivateKey(changer.ecdhPrivate, member.ecdhPublic);
    auto memberEcdh = computeX25519SharedSecretWithPrivateKey(member.ecdhPrivate, changer.ecdhPublic);
    if (!changerEcdh || !memberEcdh) return failStep("Failed to compute X25519 shared secret");
    auto changerKey = hkdfDeriveWithSharedSecrets({*changerEcdh, changerKem}, salt, info);
    auto memberKey = hkdfDeriveWithSharedSecrets({*memberEcdh, *memberKem}, salt, info);
    if (!changerKey || !memberKey) return failStep("Failed to derive key");
    // Accumulates over both members, so a single differing secret or key turns the final line into
    // NO.
    allMatch = allMatch && changerKem == *memberKem && *changerEcdh == *memberEcdh && *changerKey == *memberKey;
    if (i == 1) {
      // These copies share their buffers with the derived keys. The wipe below detaches before
      // overwriting, so sealKey and openKey keep their bytes for the message test.
      sealKey = *changerKey;
      openKey = *memberKey;
    }
    for (QByteArray* secret : {&changerKem, &*memberKem, &*changerEcdh, &*memberEcdh, &*changerKey, &*memberKey}) {
      pqcrypto::wipe(*secret);
    }
  }
  say(allMatch ? "Group derived keys match: YES" : "Group derived keys match: NO");

  const QByteArray message = QByteArrayLiteral("Group key change test message");
  auto sealed = pqcrypto::sealAesGcm(sealKey, message);
  if (!sealed) {
    // Unlike a Party, these two plain arrays have no destructor that wipes them, so each way out
    // from here clears them by hand.
    pqcrypto::wipe(sealKey);
    pqcrypto::wipe(openKey);
    return failStep("Failed to seal message");
  }
  // Sealed with the changer's key and opened with the member's own, so the tag verifies only if
  // the two sides really derived the same key.
  auto opened = pqcrypto::openAesGcm(openKey, *sealed);
  // Wiped before the result is looked at, which covers a failed opening as well.
  pqcrypto::wipe(sealKey);
  pqcrypto::wipe(openKey);
  if (!opened) return failStep("Failed to open sealed message");
  say(*opened == message ? "Group AES-GCM round trip: YES" : "Group AES-GCM round trip: NO");
}
