// The message cipher and the post-quantum key agreement against the bare library calls doing
// the same work, in one run: HashKey's encode/decode of a 300-byte payload against OpenSSL
// AES-256-CBC with the four SHA-1 digests of the key/IV derivation; OQSWrapper's ML-KEM-1024
// steps against libfips203; BVPQManager's X25519 and HKDF steps against OpenSSL EVP. Before the
// timings the run checks that both sides give the same outputs where outputs are deterministic,
// and that each side opens what the other sealed.
//
// The short form runs by default; the full form with --full or DNMR_BENCH_FULL=1.
#include <benchmark/benchmark.h>
#include <fips203.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "../common/BareCrypto.h"
#include "../common/BenchSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/OQSWrapper.h"
#include "core/foundation/Log.h"
#include "platform/Deployment.h"

namespace {

constexpr int kHashType = 10;  // derived key and IV, the type of post-quantum messages
// setUp() builds exactly this many UTF-8 bytes and refuses to go on with another size.
constexpr int kPayloadLength = 300;

// --- The run's state: the same inputs for both sides ---

struct World {
  // Set by main() before anything else runs; registerSteps() takes the repetitions and times from
  // it, printTable() the heading.
  bool full = false;
  // One text per failed check or step. A single entry makes the exit status 1, and main() prints
  // them all to stderr at the end.
  QStringList problems;
  void problem(const QString& text) { problems.append(text); }

  // Cipher
  bare::Cipher cipher;
  QString payload;
  QString key;         // 64 hex digits
  QString contentKey;  // 40 hex digits
  QString sealed;      // the payload sealed by HashKey
  // The same four values as std::string, converted once in setUp() so that the bare steps don't
  // pay for a conversion inside their timed loops.
  std::string payloadBytes, keyBytes, contentKeyBytes, sealedBytes;

  // ML-KEM-1024
  std::unique_ptr<OQSWrapper> oqs;
  // The key pair and ciphertext come from the bare library, and the program's side gets byte
  // copies of them, so both sides work on one key pair.
  ml_kem_1024_encaps_key ek{};
  ml_kem_1024_decaps_key dk{};
  ml_kem_1024_ciphertext ct{};
  QByteArray publicKey, secretKey, ciphertext;

  // X25519 / HKDF
  std::unique_ptr<BVPQManager> pq;
  // Alice's private key comes from the bare side and Bob's public key from BVPQManager, so the
  // timed agreement already mixes keys of both sides.
  QByteArray alicePrivate, bobPublic;
  // Both secrets are computed by the bare side in setUp(). They are the HKDF inputs and also the
  // values verify() expects from the program's side.
  QByteArray ecdhSecret, kemSecret, salt, info;
  // ikm is ecdhSecret followed by kemSecret, 32 + 32 = 64 bytes. The program's side takes the two
  // as a list, the bare side as this one string.
  std::string ikm, saltBytes, infoBytes;
};

// Google Benchmark hands a step nothing but its State, so the inputs are reached through this
// single instance, made at the first call.
World& world() {
  static World w;
  return w;
}

// Copies the bytes, so the result may outlive the stack buffers that setUp() and verify() pass in.
QByteArray raw(const void* data, size_t size) {
  return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

// --- The steps ---

void BM_EncodeProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    QString out = HashKey::encodeStr(w.payload, w.key, w.contentKey, kHashType);
    // SkipWithError marks the run as failed, which RatioReporter records and main() turns into a
    // problem. The return is needed because the timed loop must be left after it.
    if (out.isEmpty()) return st.SkipWithError("encodeStr gave nil");
    // Keeps the compiler from dropping a result that nothing reads, and the work behind it; the
    // other steps do the same.
    benchmark::DoNotOptimize(out);
  }
}

void BM_EncodeBare(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    auto out = bare::encode(w.cipher, w.payloadBytes, w.keyBytes, w.contentKeyBytes);
    if (!out) return st.SkipWithError("bare encode failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_DecodeProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    // decodeStr takes the content key before the key, encodeStr the key before the content key.
    // Both are QStrings, so a swap would compile and only show up as a failed decode.
    QString out = HashKey::decodeStr(w.sealed, w.contentKey, w.key, kHashType);
    if (out.isEmpty()) return st.SkipWithError("decodeStr gave nil");
    benchmark::DoNotOptimize(out);
  }
}

void BM_DecodeBare(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    // Unlike the program's pair, the bare functions keep one order, key then content key, in both
    // directions.
    auto out = bare::decode(w.cipher, w.sealedBytes, w.keyBytes, w.contentKeyBytes);
    if (!out) return st.SkipWithError("bare decode failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_KeypairProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    // Made anew in each pass, so a result left from an earlier pass cannot hide a failed call.
    std::optional<QByteArray> pub, sec;
    w.oqs->kemKeypairWithPublicKey(pub, sec);
    if (!pub || !sec) return st.SkipWithError("kemKeypairWithPublicKey failed");
    benchmark::DoNotOptimize(pub);
  }
}

void BM_KeypairBare(benchmark::State& st) {
  for (auto _ : st) {
    ml_kem_1024_encaps_key ek;
    ml_kem_1024_decaps_key dk;
    if (ml_kem_1024_keygen(&ek, &dk) != ML_KEM_OK) return st.SkipWithError("ml_kem_1024_keygen failed");
    benchmark::DoNotOptimize(ek);
    benchmark::DoNotOptimize(dk);
  }
}

void BM_EncapsProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    // One call gives both the ciphertext and the shared secret, which verify() reads from the
    // result under OQSWrapper's two keys.
    auto out = w.oqs->kemEncapsulateWithPublicKey(w.publicKey);
    if (!out) return st.SkipWithError("kemEncapsulateWithPublicKey failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_EncapsBare(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    ml_kem_1024_ciphertext ct;
    ml_kem_shared_secret ss;
    if (ml_kem_1024_encaps(&w.ek, &ct, &ss) != ML_KEM_OK) return st.SkipWithError("ml_kem_1024_encaps failed");
    benchmark::DoNotOptimize(ct);
    benchmark::DoNotOptimize(ss);
  }
}

void BM_DecapsProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    // The ciphertext comes first, then the secret key; both are QByteArrays, so the compiler would
    // not notice a swap.
    auto out = w.oqs->kemDecapsulateWithCiphertext(w.ciphertext, w.secretKey);
    if (!out) return st.SkipWithError("kemDecapsulateWithCiphertext failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_DecapsBare(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    ml_kem_shared_secret ss;
    if (ml_kem_1024_decaps(&w.dk, &w.ct, &ss) != ML_KEM_OK) return st.SkipWithError("ml_kem_1024_decaps failed");
    benchmark::DoNotOptimize(ss);
  }
}

void BM_X25519KeypairProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    auto out = w.pq->generateX25519KeyPair();
    if (!out) return st.SkipWithError("generateX25519KeyPair failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_X25519KeypairBare(benchmark::State& st) {
  for (auto _ : st) {
    unsigned char pub[32], priv[32];
    if (!bare::x25519Keypair(pub, priv)) return st.SkipWithError("bare X25519 key pair failed");
    benchmark::DoNotOptimize(pub);
  }
}

void BM_X25519Program(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    auto out = w.pq->computeX25519SharedSecretWithPrivateKey(w.alicePrivate, w.bobPublic);
    if (!out) return st.SkipWithError("computeX25519SharedSecretWithPrivateKey failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_X25519Bare(benchmark::State& st) {
  World& w = world();
  // Taken once outside the loop. They stay valid because no step changes the two arrays while the
  // benchmarks run.
  const auto* priv = reinterpret_cast<const unsigned char*>(w.alicePrivate.constData());
  const auto* pub = reinterpret_cast<const unsigned char*>(w.bobPublic.constData());
  for (auto _ : st) {
    unsigned char out[32];
    if (!bare::x25519(priv, pub, out)) return st.SkipWithError("bare X25519 failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_HkdfProgram(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    // The list of two secrets is built in each pass, so its cost counts into the program's time;
    // the bare step gets the secrets already joined.
    auto out = w.pq->hkdfDeriveWithSharedSecrets({w.ecdhSecret, w.kemSecret}, w.salt, w.info);
    if (!out) return st.SkipWithError("hkdfDeriveWithSharedSecrets failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_HkdfBare(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    unsigned char out[32];
    if (!bare::hkdf(w.ikm, w.saltBytes, w.infoBytes, out)) return st.SkipWithError("bare HKDF failed");
    benchmark::DoNotOptimize(out);
  }
}

// --- Set-up and the agreement checks ---

bool setUp() {
  // Makes the inputs in order of need: the cipher's texts, the program's two objects, then the
  // keys and secrets the later steps use. On false the reason is in `problems`, and main() skips
  // both the checks and the timings.
  World& w = world();
  // The 64 and 32 entries are twice the 32-byte key and 16-byte IV that verify() gets from
  // bare::keyAndIv, as hex digits are.
  const auto keyDigits = bare::table("messageCipherKeyDigits", 64);
  const auto ivDigits = bare::table("messageCipherIvDigits", 32);
  if (!keyDigits || !ivDigits) {
    w.problem(QStringLiteral("the deployment settings lack the message cipher's selection tables"));
    return false;
  }
  w.cipher = {*keyDigits, *ivDigits};

  // A payload of 300 UTF-8 bytes, partly outside ASCII as chat text is.
  QString payload;
  // Runs through a to z again and again: 298 letters are 11 full alphabets and 12 more, so the
  // last one (i = 297, 297 % 26 = 11) is 'l'.
  for (int i = 0; i < kPayloadLength - 2; ++i) payload.append(QChar(u'a' + i % 26));
  // Gives 299 characters but 298 + 2 = 300 bytes, so a mix-up of character count and byte count
  // shows.
  w.payload = payload + QChar(u'\u00e9');  // two UTF-8 bytes
  // Random, so the sealed text differs from run to run, but both sides use the same key within one
  // run.
  w.key = HashKey::createRandomAESKeyString();
  w.contentKey = HashKey::pqHashContentKey();
  // Checked before the byte copies are made, so no step can be timed on inputs of another size.
  if (w.payload.toUtf8().size() != kPayloadLength || w.key.size() != 64 || w.contentKey.size() != 40) {
    w.problem(QStringLiteral("cipher inputs could not be made (payload %1 bytes, key %2, content key %3 characters)")
                  .arg(w.payload.toUtf8().size())
                  .arg(w.key.size())
                  .arg(w.contentKey.size()));
    return false;
  }
  w.payloadBytes = w.payload.toUtf8().toStdString();
  w.keyBytes = w.key.toStdString();
  w.contentKeyBytes = w.contentKey.toStdString();
  // An empty result is not caught here; verify() reports it as its first cipher check.
  w.sealed = HashKey::encodeStr(w.payload, w.key, w.contentKey, kHashType);
  w.sealedBytes = w.sealed.toStdString();

  w.oqs = OQSWrapper::create();
  w.pq = BVPQManager::create();
  if (!w.oqs || !w.pq) {
    w.problem(QStringLiteral("OQSWrapper or BVPQManager could not be made"));
    return false;
  }
  if (ml_kem_1024_keygen(&w.ek, &w.dk) != ML_KEM_OK) {
    w.problem(QStringLiteral("bare side: ml_kem_1024_keygen failed"));
    return false;
  }
  ml_kem_shared_secret ss;
  // This encapsulation gives the ciphertext both sides later open and, in `ss`, the secret they
  // must reach.
  if (ml_kem_1024_encaps(&w.ek, &w.ct, &ss) != ML_KEM_OK) {
    w.problem(QStringLiteral("bare side: ml_kem_1024_encaps failed"));
    return false;
  }
  w.publicKey = raw(w.ek.data, sizeof w.ek.data);
  w.secretKey = raw(w.dk.data, sizeof w.dk.data);
  w.ciphertext = raw(w.ct.data, sizeof w.ct.data);
  w.kemSecret = raw(ss.data, sizeof ss.data);

  unsigned char pub[32], priv[32];
  if (!bare::x25519Keypair(pub, priv)) {
    w.problem(QStringLiteral("bare side: X25519 key pair failed"));
    return false;
  }
  // Only Bob's public key is kept; his private key isn't needed, since both sides compute from
  // Alice's.
  const auto bob = w.pq->generateX25519KeyPair();
  if (!bob) {
    w.problem(QStringLiteral("generateX25519KeyPair failed"));
    return false;
  }
  w.alicePrivate = raw(priv, 32);
  w.bobPublic = bob->value(QStringLiteral("publicKey"));
  unsigned char ecdh[32];
  if (!bare::x25519(priv, reinterpret_cast<const unsigned char*>(w.bobPublic.constData()), ecdh)) {
    w.problem(QStringLiteral("bare side: X25519 agreement failed"));
    return false;
  }
  w.ecdhSecret = raw(ecdh, 32);
  // The 40 hex digits go in as text, so the salt is 40 bytes, not the 20 they would decode to.
  w.salt = w.contentKey.toUtf8();
  w.info = QByteArrayLiteral("key_version1");
  // The order must match the list {ecdhSecret, kemSecret} given to hkdfDeriveWithSharedSecrets, or
  // the two sides would derive different keys.
  w.ikm = (w.ecdhSecret + w.kemSecret).toStdString();
  w.saltBytes = w.salt.toStdString();
  w.infoBytes = w.info.toStdString();
  return true;
}

// Both sides give the same outputs for the same inputs, and each opens what the other sealed.
// Key pairs and encapsulations are random, so those are checked by the other side using them.
void verify() {
  // A failed check only adds a problem and doesn't stop the run: the other checks and the timings
  // still follow, and main() ends with status 1.
  World& w = world();
  auto check = [&w](bool ok, const QString& what) {
    if (!ok) w.problem(what);
  };

  // Cipher: the same key and IV, so the same ciphertext.
  const auto bareSealed = bare::encode(w.cipher, w.payloadBytes, w.keyBytes, w.contentKeyBytes);
  check(!w.sealed.isEmpty(), QStringLiteral("encodeStr gave nil"));
  check(bareSealed.has_value(), QStringLiteral("bare encode failed"));
  // The whole sealed texts are compared, so a difference in their text form would count as well as
  // one in the ciphertext.
  check(bareSealed && *bareSealed == w.sealedBytes, QStringLiteral("the two sides sealed the payload differently"));
  check(
      HashKey::decodeStr(QString::fromStdString(bareSealed.value_or("")), w.contentKey, w.key, kHashType) == w.payload,
      QStringLiteral("decodeStr did not open the bare side's text to the payload"));
  // Comparing against an engaged optional covers two cases at once: an empty result (the call
  // failed) and a wrong value both compare unequal.
  check(bare::decode(w.cipher, w.sealedBytes, w.keyBytes, w.contentKeyBytes) == std::optional(w.payloadBytes),
        QStringLiteral("the bare side did not open encodeStr's text to the payload"));
  // The cipher's key/IV derivation as HashKey exposes it, against the bare derivation.
  {
    unsigned char k[32], iv[16];
    const auto map = HashKey::findMsgEncodeKeyAndIVFromHashKey(w.contentKey, w.key);
    // The && matters: k and iv are filled by bare::keyAndIv and only read when it succeeded. The
    // map holds hex text, so 32 bytes are compared as 64 lower-case digits.
    check(bare::keyAndIv(w.cipher, w.keyBytes, w.contentKeyBytes, k, iv) &&
              map.value(QStringLiteral("msgEncodeKey")) == QString::fromLatin1(raw(k, 32).toHex()) &&
              map.value(QStringLiteral("iv")) == QString::fromLatin1(raw(iv, 16).toHex()),
          QStringLiteral("the two sides derived different message keys or IVs"));
  }

  // ML-KEM-1024: decapsulation is deterministic.
  const auto programSecret = w.oqs->kemDecapsulateWithCiphertext(w.ciphertext, w.secretKey);
  // Both sides hold the same key pair and ciphertext here, so the secret must be the very one the
  // bare encapsulation gave.
  check(programSecret == std::optional(w.kemSecret),
        QStringLiteral("kemDecapsulateWithCiphertext gave another secret than the bare encapsulation"));
  {
    std::optional<QByteArray> pub, sec;
    w.oqs->kemKeypairWithPublicKey(pub, sec);
    // Without a public key there is nothing to encapsulate to; the empty value then leaves
    // `agreed` false instead of being dereferenced.
    const auto sealedKem = pub ? w.oqs->kemEncapsulateWithPublicKey(*pub) : std::nullopt;
    bool agreed = false;
    // The sizes are tested before the memcpy calls, which read the full length of each array: 3168
    // bytes of secret key and 1568 of ciphertext for ML-KEM-1024.
    if (sealedKem && sec && static_cast<size_t>(sec->size()) == sizeof(ml_kem_1024_decaps_key::data) &&
        static_cast<size_t>(sealedKem->value(OQSWrapper::kCiphertextKey).size()) ==
            sizeof(ml_kem_1024_ciphertext::data)) {
      ml_kem_1024_decaps_key dk;
      ml_kem_1024_ciphertext ct;
      ml_kem_shared_secret ss;
      std::memcpy(dk.data, sec->constData(), sizeof dk.data);
      std::memcpy(ct.data, sealedKem->value(OQSWrapper::kCiphertextKey).constData(), sizeof ct.data);
      // The secrets have to be compared, not just the status: ML-KEM answers a ciphertext that
      // doesn't fit the key with a different secret rather than with an error.
      agreed = ml_kem_1024_decaps(&dk, &ct, &ss) == ML_KEM_OK &&
               raw(ss.data, sizeof ss.data) == sealedKem->value(OQSWrapper::kSharedSecretKey);
    }
    check(agreed,
          QStringLiteral("the bare side did not decapsulate OQSWrapper's key pair and ciphertext to its secret"));
  }

  // X25519: both sides agree, and Bob's side reaches the same secret.
  check(w.pq->computeX25519SharedSecretWithPrivateKey(w.alicePrivate, w.bobPublic) == std::optional(w.ecdhSecret),
        QStringLiteral("computeX25519SharedSecretWithPrivateKey gave another secret than the bare side"));
  {
    // Two fresh pairs, one from each side. Each side combines its own private key with the other's
    // public key, and both must reach one secret.
    const auto bob = w.pq->generateX25519KeyPair();
    unsigned char pub[32], priv[32], bareSide[32];
    bool agreed = false;
    if (bob && bare::x25519Keypair(pub, priv) &&
        bare::x25519(priv, reinterpret_cast<const unsigned char*>(bob->value(QStringLiteral("publicKey")).constData()),
                     bareSide)) {
      agreed = w.pq->computeX25519SharedSecretWithPrivateKey(bob->value(QStringLiteral("privateKey")), raw(pub, 32)) ==
               std::optional(raw(bareSide, 32));
    }
    check(agreed, QStringLiteral("a BVPQManager key pair and a bare key pair did not reach the same X25519 secret"));
  }

  // HKDF: the same output, and RFC 5869's first test case (its first 32 bytes).
  {
    unsigned char out[32];
    check(bare::hkdf(w.ikm, w.saltBytes, w.infoBytes, out) &&
              w.pq->hkdfDeriveWithSharedSecrets({w.ecdhSecret, w.kemSecret}, w.salt, w.info) ==
                  std::optional(raw(out, 32)),
          QStringLiteral("the two sides derived different HKDF keys"));
    // RFC 5869's input of 22 bytes is handed over below as parts of 10 and 12, which also shows
    // that the program's side joins its secrets in order.
    const QByteArray ikm(22, '\x0b');
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c");
    const QByteArray info = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9");
    // The RFC lists 42 bytes for this case. HKDF-SHA256 makes its output in blocks of 32, and the
    // first block doesn't depend on the length asked for, so the first 32 bytes can be compared
    // alone.
    const QByteArray expected = QByteArray::fromHex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf");
    check(w.pq->hkdfDeriveWithSharedSecrets({ikm.left(10), ikm.mid(10)}, salt, info) == std::optional(expected),
          QStringLiteral("hkdfDeriveWithSharedSecrets missed RFC 5869's test case"));
    check(bare::hkdf(ikm.toStdString(), salt.toStdString(), info.toStdString(), out) && raw(out, 32) == expected,
          QStringLiteral("the bare HKDF missed RFC 5869's test case"));
  }
}

// --- Results and the ratio table ---

using benchsupport::RatioReporter;
using benchsupport::Result;

// One row of the table: a piece of work with the function for each side.
struct Step {
  // Registered as key + "/program" and key + "/bare", for example "hkdf/bare"; printTable() finds
  // the results under the same names.
  std::string key;
  const char* label;
  void (*program)(benchmark::State&);
  void (*bare)(benchmark::State&);
};

// The order of this list is the order of registration and of the table's rows. A step added here
// is registered and printed without further changes.
const std::vector<Step>& steps() {
  static const std::vector<Step> list = {
      {"cipher_encode", "encodeStr, 300-byte payload", BM_EncodeProgram, BM_EncodeBare},
      {"cipher_decode", "decodeStr, 300-byte payload", BM_DecodeProgram, BM_DecodeBare},
      {"kem_keypair", "ML-KEM-1024 key pair", BM_KeypairProgram, BM_KeypairBare},
      {"kem_encaps", "ML-KEM-1024 encapsulate", BM_EncapsProgram, BM_EncapsBare},
      {"kem_decaps", "ML-KEM-1024 decapsulate", BM_DecapsProgram, BM_DecapsBare},
      {"x25519_keypair", "X25519 key pair", BM_X25519KeypairProgram, BM_X25519KeypairBare},
      {"x25519_agree", "X25519 shared secret", BM_X25519Program, BM_X25519Bare},
      {"hkdf", "HKDF-SHA256 of two secrets, 32 bytes", BM_HkdfProgram, BM_HkdfBare},
  };
  return list;
}

// Switches the unit at one millisecond: 0.0012 s gives "1.200 ms" and 0.00045 s gives "450.00 us".
QString timeText(double seconds) {
  if (seconds >= 1e-3) return QString::asprintf("%.3f ms", seconds * 1e3);
  return QString::asprintf("%.2f us", seconds * 1e6);
}

void printTable(const std::map<std::string, Result>& results) {
  std::printf("\nProgram crypto against the bare library calls, %s form (median of the repetitions)\n",
              world().full ? "full" : "short");
  std::printf("%-40s %12s %12s  %s\n", "step (time per operation)", "program", "bare", "program/bare");
  for (const Step& step : steps()) {
    // A step that a command-line filter left out has no entry, so the result of find() is tested
    // before it is used.
    const auto prog = results.find(step.key + "/program");
    const auto bare = results.find(step.key + "/bare");
    const bool haveProgram = prog != results.end() && prog->second.ran && !prog->second.failed;
    const bool haveBare = bare != results.end() && bare->second.ran && !bare->second.failed;
    QString ratio = QStringLiteral("-");
    // Without both times, or with a bare time of 0, the ratio stays "-", which also avoids a
    // division by zero.
    if (haveProgram && haveBare && bare->second.seconds > 0) {
      const double r = prog->second.seconds / bare->second.seconds;
      // For example 3.2 us against 2.0 us prints "1.60x *", while 3.0 us against 2.0 us prints
      // "1.50x" without the star, as the limit itself passes.
      ratio = QString::asprintf("%.2fx%s", r, r > 1.5 ? " *" : "");
    }
    // The pointers from qPrintable point into temporaries that live until the end of this printf
    // statement, so they must not be stored beforehand.
    std::printf("%-40s %12s %12s  %s\n", step.label,
                qPrintable(haveProgram ? timeText(prog->second.seconds) : QStringLiteral("-")),
                qPrintable(haveBare ? timeText(bare->second.seconds) : QStringLiteral("-")), qPrintable(ratio));
  }
  std::printf("* over the 1.5x goal\n");
}

void registerSteps() {
  // Registering at run time rather than with the BENCHMARK macro lets the repetitions and times
  // depend on the form chosen in main().
  const bool full = world().full;
  for (const Step& step : steps()) {
    for (const bool program : {true, false}) {
      // The two sides of a step are registered one after the other, so by default they run close
      // together and under similar load.
      benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
          (step.key + (program ? "/program" : "/bare")).c_str(), program ? step.program : step.bare);
      // Repeated, and the median taken, so that a burst of load does not decide the ratio.
      b->Unit(benchmark::kMicrosecond)->Repetitions(full ? 7 : 3)->ReportAggregatesOnly(true);
      // The time is per repetition: about 7 x 0.5 = 3.5 s for each side of a step in the full
      // form, 3 x 0.01 = 0.03 s in the short one.
      b->MinTime(full ? 0.5 : 0.01);
    }
  }
}

using benchsupport::fullFormAsked;

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  // Done first, since it takes --full out of the arguments before Qt and Google Benchmark read
  // them.
  w.full = fullFormAsked(argc, argv);

  QCoreApplication app(argc, argv);
  // Held until the end of main(), because dnmrlog::uninstall needs the same logger again.
  const auto logger = benchsupport::silenceLogs();

  benchmark::Initialize(&argc, argv);
  // Starts as a failure, so a set-up that stops early ends with status 1 without further code.
  int status = 1;
  if (setUp()) {
    // Checked before the timings too, so a disagreement is reported even under a filter.
    verify();
    // The steps read what setUp() made, so they are registered only after it succeeded.
    registerSteps();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Adds the steps that failed while being timed to the problems verify() found, before the
    // status is decided.
    for (const auto& [name, result] : reporter.results)
      if (result.failed) w.problem(QStringLiteral("benchmark %1 failed").arg(QString::fromStdString(name)));
    // Printed even when something failed; the affected cells show "-".
    printTable(reporter.results);
    status = w.problems.isEmpty() ? 0 : 1;
  }
  // Brings the table out before the problems, which go to stderr, when both streams end in the
  // same place.
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& p : w.problems) std::fprintf(stderr, "  %s\n", qPrintable(p));
  } else if (status == 0) {
    std::printf("Checks passed: both sides gave the same outputs and opened each other's.\n");
  }
  // The World is static and would be destroyed after `app` and `logger`, which are local to
  // main(). Its two objects are therefore released here, while both still exist.
  w.oqs.reset();
  w.pq.reset();
  dnmrlog::uninstall(logger.get());
  return status;
}
