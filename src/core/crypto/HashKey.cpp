#include "core/crypto/HashKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringDecoder>
#include <QVariantList>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "core/crypto/Digest.h"
#include "core/foundation/Log.h"
#include "platform/Deployment.h"

namespace {

const QString kMsgEncodeKey = QStringLiteral("msgEncodeKey");
const QString kIv = QStringLiteral("iv");

// Deployment settings shared with the service's other clients.
const QString kKeyDigitsSetting = QStringLiteral("messageCipherKeyDigits");
const QString kIvDigitsSetting = QStringLiteral("messageCipherIvDigits");
const QString kKeyTableSetting = QStringLiteral("messageKeyTable");
const QString kSafeboxTextSetting = QStringLiteral("safeboxContentKeyText");
const QString kPqTextSetting = QStringLiteral("pqContentKeyText");

constexpr int kContentKeyLength = 40;
constexpr int kMessageKeyLength = 64;
constexpr int kKeyTableSize = 100;

// An AES-256 key and IV; wiped when dropped.
struct KeyAndIv {
  std::array<unsigned char, 32> key{};
  std::array<unsigned char, 16> iv{};
  KeyAndIv() = default;
  KeyAndIv(const KeyAndIv&) = default;
  KeyAndIv& operator=(const KeyAndIv&) = default;
  ~KeyAndIv() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
  }
};

constexpr int kKeyDigits = 64;
constexpr int kIvDigits = 32;
constexpr int kDigestDigits = 40;

// The selection tables parsed from the deployment settings, kept per thread and rebuilt when
// the settings are loaded or replaced (their generation changes), so that the cipher does not
// parse them on every call and never uses tables of replaced settings. Each entry is the index
// of one hex digit among the four digests' 160 (digest * 40 + position).
struct SelectionTables {
  quint64 generation = 0;
  bool usable = false;  // false: missing or out of shape, so the derivation fails closed
  std::array<quint8, kKeyDigits> key{};
  std::array<quint8, kIvDigits> iv{};
};

// Parses N (digest, position) pairs; false when the setting is missing or out of shape, so that
// a broken deployment fails closed instead of reading past a digest.
template <std::size_t N>
bool parseSelection(const QVariant& setting, std::array<quint8, N>& out) {
  const QVariantList rows = setting.toList();
  if (rows.size() != qsizetype(N)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const QVariantList pair = rows.at(qsizetype(i)).toList();
    if (pair.size() != 2) return false;
    bool digestOk = false;
    bool positionOk = false;
    const int digest = pair[0].toInt(&digestOk);
    const int position = pair[1].toInt(&positionOk);
    if (!digestOk || !positionOk || digest < 0 || digest > 3 || position < 0 || position >= kDigestDigits) return false;
    out[i] = quint8(digest * kDigestDigits + position);
  }
  return true;
}

const SelectionTables& selectionTables() {
  thread_local SelectionTables tables;
  thread_local bool filled = false;
  if (filled && tables.generation == platform::Deployment::generation()) return tables;
  quint64 generation = 0;
  const QVariantMap settings = platform::Deployment::allSettings(generation);
  tables.generation = generation;
  tables.usable = parseSelection(settings.value(kKeyDigitsSetting), tables.key) &&
                  parseSelection(settings.value(kIvDigitsSetting), tables.iv);
  filled = true;
  return tables;
}

// The hex digits of the four SHA-1 digests of (16 key characters + 10 content-key characters),
// as values 0-15 in digest order. The pieces are digested as text digests are (UTF-8 cut to the
// UTF-16 length); for the usual all-ASCII keys that is the characters themselves, digested here
// without building texts.
bool pieceDigits(const QString& hashContentKey, const QString& key, unsigned char (&digits)[4 * kDigestDigits]) {
  // constData(), never utf16(): utf16() gives a literal or raw-data text storage of its own in
  // place, a write into an object other threads may be reading at the same time.
  const QChar* k = key.constData();
  const QChar* c = hashContentKey.constData();
  char16_t any = 0;
  for (int i = 0; i < kMessageKeyLength; ++i) any |= k[i].unicode();
  for (int i = 0; i < kContentKeyLength; ++i) any |= c[i].unicode();
  const bool ascii = any < 0x80;
  unsigned char digest[EVP_MAX_MD_SIZE];
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) {
    if (ascii) {
      char input[26];
      for (int j = 0; j < 16; ++j) input[j] = char(k[i * 16 + j].unicode());
      for (int j = 0; j < 10; ++j) input[16 + j] = char(c[i * 10 + j].unicode());
      unsigned int length = 0;
      ok = EVP_Digest(input, sizeof input, digest, &length, EVP_sha1(), nullptr) == 1 && length == 20;
    } else {
      QByteArray bytes = crypto::hexToBytes(crypto::sha1(key.mid(i * 16, 16) + hashContentKey.mid(i * 10, 10)));
      ok = bytes.size() == 20;
      if (ok) std::memcpy(digest, bytes.constData(), 20);
      OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
    unsigned char* out = digits + i * kDigestDigits;
    for (int b = 0; ok && b < 20; ++b) {
      out[2 * b] = digest[b] >> 4;
      out[2 * b + 1] = digest[b] & 0x0f;
    }
  }
  OPENSSL_cleanse(digest, sizeof digest);
  return ok;
}

template <std::size_t N>
void bytesOfDigits(const unsigned char (&digits)[4 * kDigestDigits], const std::array<quint8, N>& table,
                   unsigned char* out) {
  for (std::size_t i = 0; i < N / 2; ++i)
    out[i] = static_cast<unsigned char>(digits[table[2 * i]] << 4 | digits[table[2 * i + 1]]);
}

// The derived key and IV: the digits the tables pick, two per byte. Nothing when the deployment
// lacks usable tables or a digest fails (never a key made from a failed digest).
std::optional<KeyAndIv> deriveKeyAndIv(const QString& hashContentKey, const QString& key) {
  if (hashContentKey.size() != kContentKeyLength || key.size() != kMessageKeyLength) return std::nullopt;
  const SelectionTables& tables = selectionTables();
  if (!tables.usable) return std::nullopt;
  unsigned char digits[4 * kDigestDigits];
  std::optional<KeyAndIv> result;
  if (pieceDigits(hashContentKey, key, digits)) {
    result.emplace();
    bytesOfDigits(digits, tables.key, result->key.data());
    bytesOfDigits(digits, tables.iv, result->iv.data());
  }
  OPENSSL_cleanse(digits, sizeof digits);
  return result;
}

std::optional<KeyAndIv> derivedKeyAndIv(const QString& hashContentKey, const QString& key) {
  std::optional<KeyAndIv> keyAndIv = deriveKeyAndIv(hashContentKey, key);
  if (!keyAndIv) {
    if (!selectionTables().usable)
      DLogError("message cipher selection tables missing from the deployment settings");
    else
      DLogError("message cipher digest failed");
  }
  return keyAndIv;
}

// Key: the bytes the message key's digits write; IV: the MD5 of the content key. Nothing when
// the MD5 fails.
std::optional<KeyAndIv> code5KeyAndIv(const QString& hashContentKey, const QString& key) {
  QByteArray keyBytes = crypto::hexToBytes(key);
  const QByteArray ivBytes = crypto::hexToBytes(HashKey::md5(hashContentKey));
  std::optional<KeyAndIv> result;
  if (keyBytes.size() == 32 && ivBytes.size() == 16) {
    result.emplace();
    std::memcpy(result->key.data(), keyBytes.constData(), 32);
    std::memcpy(result->iv.data(), ivBytes.constData(), 16);
  }
  OPENSSL_cleanse(keyBytes.data(), size_t(keyBytes.size()));
  return result;
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// AES-256-CBC with PKCS#7 padding; nothing on failure (bad padding, partial block).
std::optional<QByteArray> aes(const QByteArray& input, const KeyAndIv& keyAndIv, bool encrypt) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyAndIv.key.data(), keyAndIv.iv.data(),
                        encrypt ? 1 : 0) != 1)
    return std::nullopt;
  QByteArray out(input.size() + 16, Qt::Uninitialized);
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  if (!input.isEmpty() &&
      EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                       static_cast<int>(input.size())) != 1)
    return std::nullopt;
  int last = 0;
  if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) return std::nullopt;
  out.resize(written + last);
  return out;
}

// Only the 64 Base64 digits count; line breaks, "=" and anything else are skipped (Qt's lenient
// decoding skips every other character, and toLatin1 turns what is not Latin-1 into '?').
QByteArray base64Digits(const QString& text) {
  return QByteArray::fromBase64(text.toLatin1());
}

// The shared checks, in their order, with their log texts. False means answer nil.
bool argumentsUsable(const char* operation, int hashType, const QString& text, const QString& hashContentKey,
                     const QString& key, bool checkCode) {
  if ((checkCode && hashType == 0) || text.isNull() || hashContentKey.isNull() || key.isNull()) {
    DLogError("%s var is nil or null", operation);
    return false;
  }
  if (hashContentKey.size() != kContentKeyLength) {
    DLogError("hash_contentKey length error");
    return false;
  }
  if (key.size() != kMessageKeyLength) {
    DLogError("aes key length error");
    return false;
  }
  return true;
}

QString decrypt(const QString& text, const KeyAndIv& keyAndIv) {
  const std::optional<QByteArray> plain = aes(base64Digits(text), keyAndIv, false);
  if (!plain) return QString();
  QString result = QString::fromUtf8(*plain);
  // A replacement character the bytes did not spell out means they were not UTF-8; only then is
  // the slower checking decoder needed.
  if (result.contains(QChar::ReplacementCharacter)) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    result = decoder.decode(*plain);
    if (decoder.hasError()) return QString();
  }
  return result.isNull() ? QStringLiteral("") : result;
}

QString contentKeyFromSetting(const QString& setting) {
  const QString text = platform::Deployment::stringForKey(setting);
  if (text.isEmpty()) {
    DLogError("content-key text missing from the deployment settings");
    return QString();
  }
  return crypto::sha1(text);
}

// Key and IV of a cipher code: the derived form for 2, 6 and 10, the code-5 form for 5, nothing
// for any other code. Code 8 encrypts with the derived form but is read only by the code-free
// decryption, so decryption by code refuses it.
std::optional<KeyAndIv> keyAndIvFor(int hashType, const QString& hashContentKey, const QString& key, bool encrypting) {
  switch (hashType) {
    case 2:
    case 6:
    case 10:
      return derivedKeyAndIv(hashContentKey, key);
    case 8:
      return encrypting ? derivedKeyAndIv(hashContentKey, key) : std::nullopt;
    case 5:
      return code5KeyAndIv(hashContentKey, key);
    default:
      return std::nullopt;
  }
}

}  // namespace

QString HashKey::encodeStr(const QString& text, const QString& key, const QString& hashContentKey, int hashType) {
  if (!argumentsUsable("encodeStr:key:withHashContentKey:withHashType:", hashType, text, hashContentKey, key, true))
    return QString();
  const std::optional<KeyAndIv> keyAndIv = keyAndIvFor(hashType, hashContentKey, key, true);
  if (!keyAndIv) return QString();
  const std::optional<QByteArray> cipher = aes(text.toUtf8(), *keyAndIv, true);
  if (!cipher) return QString();
  return QString::fromLatin1(cipher->toBase64());
}

QString HashKey::decodeStr(const QString& text, const QString& hashContentKey, const QString& key, int hashType) {
  if (!argumentsUsable("decodeStr:andHashContentKey:andKey:withHashType:", hashType, text, hashContentKey, key, true))
    return QString();
  const std::optional<KeyAndIv> keyAndIv = keyAndIvFor(hashType, hashContentKey, key, false);
  if (!keyAndIv) return QString();
  return decrypt(text, *keyAndIv);
}

QString HashKey::decodeStr(const QString& text, const QString& hashContentKey, const QString& key) {
  if (!argumentsUsable("decodeStr:andHashContentKey:andKey:", 0, text, hashContentKey, key, false)) return QString();
  const std::optional<KeyAndIv> keyAndIv = derivedKeyAndIv(hashContentKey, key);
  if (!keyAndIv) return QString();
  return decrypt(text, *keyAndIv);
}

QMap<QString, QString> HashKey::findMsgEncodeKeyAndIVFromHashKey(const QString& hashContentKey, const QString& aesKey) {
  const std::optional<KeyAndIv> keyAndIv = deriveKeyAndIv(hashContentKey, aesKey);
  if (!keyAndIv) return {};
  const auto hex = [](const auto& bytes) {
    return HashKey::dataToHexString(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  };
  return {{kMsgEncodeKey, hex(keyAndIv->key)}, {kIv, hex(keyAndIv->iv)}};
}

QString HashKey::md5(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
    return QString();
  return dataToHexString(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length))).toUpper();
}

QString HashKey::createRandomAESKeyString() {
  QByteArray bytes(32, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1) {
    DLogError("secure random bytes unavailable");
    return QString();
  }
  return crypto::sha256(QString::fromLatin1(bytes.toBase64()));
}

QStringList HashKey::getKeyArray() {
  const QVariantList entries = platform::Deployment::objectForKey(kKeyTableSetting).toList();
  if (entries.size() != kKeyTableSize) return {};
  QStringList table;
  table.reserve(kKeyTableSize);
  for (const QVariant& entry : entries) {
    const QString text = entry.toString();
    if (text.size() != 64) return {};
    table.append(text);
  }
  return table;
}

qint32 HashKey::getTxtNum(const QString& text) {
  quint32 sum = 0;
  for (const QChar c : text) sum += c.unicode();
  return static_cast<qint32>(sum);
}

QString HashKey::getGroupAESByAccountName(const QString& accountName) {
  const QStringList table = getKeyArray();
  if (table.isEmpty()) {
    DLogError("message key table missing from the deployment settings");
    return QString();
  }
  const qint32 n = getTxtNum(accountName);
  // A sum that wrapped negative still picks an entry instead of indexing before the table.
  const int index = ((n % kKeyTableSize) + kKeyTableSize) % kKeyTableSize;
  return crypto::sha256(table.at(index) + QString::number(n));
}

QString HashKey::getGroupAESByGroupId(qint64 groupId) {
  if (groupId < 0) return QString();
  const QStringList table = getKeyArray();
  if (table.size() != kKeyTableSize) return QString();
  return crypto::sha256(table.at(static_cast<qsizetype>(groupId % kKeyTableSize)) + QString::number(groupId));
}

QString HashKey::safeboxHashContentKey() {
  return contentKeyFromSetting(kSafeboxTextSetting);
}

QString HashKey::pqHashContentKey() {
  return contentKeyFromSetting(kPqTextSetting);
}

QString HashKey::dataToHexString(const QByteArray& data) {
  return QString::fromLatin1(data.toHex());
}

void HashKey::aesStringTest() {}

void HashKey::testEncode() {
  // The AES component's own check: a known block round trip.
  KeyAndIv keyAndIv;
  keyAndIv.key.fill(0x01);
  keyAndIv.iv.fill(0x02);
  const QByteArray sample("self test");
  const std::optional<QByteArray> sealed = aes(sample, keyAndIv, true);
  const bool ok = sealed && aes(*sealed, keyAndIv, false) == std::optional<QByteArray>(sample);
  const QString key = createRandomAESKeyString();
  std::printf("aes self test %s, random key %s\n", ok ? "passed" : "failed", key.isEmpty() ? "missing" : "made");
}
