#include "core/crypto/HashKey.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringDecoder>
#include <QVariantList>
#include <cstdio>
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

struct KeyAndIv {
  QByteArray key;  // 32 bytes
  QByteArray iv;   // 16 bytes
};

// A selection table: `count` (digest 0-3, position 0-39) pairs. Empty when the setting is
// missing or out of shape, so that a broken deployment fails closed instead of reading past a
// digest.
QList<std::pair<int, int>> selectionTable(const QString& setting, int count) {
  const QVariantList rows = platform::Deployment::objectForKey(setting).toList();
  if (rows.size() != count) return {};
  QList<std::pair<int, int>> table;
  table.reserve(count);
  for (const QVariant& row : rows) {
    const QVariantList pair = row.toList();
    if (pair.size() != 2) return {};
    bool digestOk = false;
    bool positionOk = false;
    const int digest = pair[0].toInt(&digestOk);
    const int position = pair[1].toInt(&positionOk);
    if (!digestOk || !positionOk || digest < 0 || digest > 3 || position < 0 || position >= 40) return {};
    table.append({digest, position});
  }
  return table;
}

QString select(const QList<std::pair<int, int>>& table, const QString (&digests)[4]) {
  QString out;
  out.reserve(table.size());
  for (const auto& [digest, position] : table) out.append(digests[digest].at(position));
  return out;
}

std::optional<KeyAndIv> derivedKeyAndIv(const QString& hashContentKey, const QString& key) {
  const QMap<QString, QString> map = HashKey::findMsgEncodeKeyAndIVFromHashKey(hashContentKey, key);
  if (map.isEmpty()) {
    DLogError("message cipher selection tables missing from the deployment settings");
    return std::nullopt;
  }
  return KeyAndIv{crypto::hexToBytes(map.value(kMsgEncodeKey)), crypto::hexToBytes(map.value(kIv))};
}

KeyAndIv code5KeyAndIv(const QString& hashContentKey, const QString& key) {
  return KeyAndIv{crypto::hexToBytes(key), crypto::hexToBytes(HashKey::md5(hashContentKey))};
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// AES-256-CBC with PKCS#7 padding; nothing on failure (bad padding, partial block).
std::optional<QByteArray> aes(const QByteArray& input, const KeyAndIv& keyAndIv, bool encrypt) {
  if (keyAndIv.key.size() != 32 || keyAndIv.iv.size() != 16) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  const auto* key = reinterpret_cast<const unsigned char*>(keyAndIv.key.constData());
  const auto* iv = reinterpret_cast<const unsigned char*>(keyAndIv.iv.constData());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return std::nullopt;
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

// Only the 64 Base64 digits count; line breaks, "=" and anything else are skipped.
QByteArray base64Digits(const QString& text) {
  QByteArray digits;
  digits.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/')
      digits.append(static_cast<char>(u));
  }
  return QByteArray::fromBase64(digits);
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
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString result = decoder.decode(*plain);
  if (decoder.hasError()) return QString();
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

}  // namespace

QString HashKey::encodeStr(const QString& text, const QString& key, const QString& hashContentKey, int hashType) {
  if (!argumentsUsable("encodeStr:key:withHashContentKey:withHashType:", hashType, text, hashContentKey, key, true))
    return QString();
  std::optional<KeyAndIv> keyAndIv;
  switch (hashType) {
    case 2:
    case 6:
    case 8:
    case 10:
      keyAndIv = derivedKeyAndIv(hashContentKey, key);
      break;
    case 5:
      keyAndIv = code5KeyAndIv(hashContentKey, key);
      break;
    default:
      return QString();
  }
  if (!keyAndIv) return QString();
  const std::optional<QByteArray> cipher = aes(text.toUtf8(), *keyAndIv, true);
  if (!cipher) return QString();
  return QString::fromLatin1(cipher->toBase64());
}

QString HashKey::decodeStr(const QString& text, const QString& hashContentKey, const QString& key, int hashType) {
  if (!argumentsUsable("decodeStr:andHashContentKey:andKey:withHashType:", hashType, text, hashContentKey, key, true))
    return QString();
  std::optional<KeyAndIv> keyAndIv;
  switch (hashType) {
    case 2:
    case 6:
    case 10:
      keyAndIv = derivedKeyAndIv(hashContentKey, key);
      break;
    case 5:
      keyAndIv = code5KeyAndIv(hashContentKey, key);
      break;
    default:
      return QString();
  }
  if (!keyAndIv) return QString();
  return decrypt(text, *keyAndIv);
}

QString HashKey::decodeStr(const QString& text, const QString& hashContentKey, const QString& key) {
  if (!argumentsUsable("decodeStr:andHashContentKey:andKey:", 0, text, hashContentKey, key, false)) return QString();
  const std::optional<KeyAndIv> keyAndIv = derivedKeyAndIv(hashContentKey, key);
  if (!keyAndIv) return QString();
  return decrypt(text, *keyAndIv);
}

QMap<QString, QString> HashKey::findMsgEncodeKeyAndIVFromHashKey(const QString& hashContentKey,
                                                                 const QString& aesKey) {
  if (hashContentKey.size() != kContentKeyLength || aesKey.size() != kMessageKeyLength) return {};
  const auto keyTable = selectionTable(kKeyDigitsSetting, 64);
  const auto ivTable = selectionTable(kIvDigitsSetting, 32);
  if (keyTable.isEmpty() || ivTable.isEmpty()) return {};
  QString digests[4];
  for (int i = 0; i < 4; ++i) digests[i] = crypto::sha1(aesKey.mid(i * 16, 16) + hashContentKey.mid(i * 10, 10));
  return {{kMsgEncodeKey, select(keyTable, digests)}, {kIv, select(ivTable, digests)}};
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

QString HashKey::safeboxHashContentKey() { return contentKeyFromSetting(kSafeboxTextSetting); }

QString HashKey::pqHashContentKey() { return contentKeyFromSetting(kPqTextSetting); }

QString HashKey::dataToHexString(const QByteArray& data) { return QString::fromLatin1(data.toHex()); }

void HashKey::aesStringTest() {}

void HashKey::testEncode() {
  // The AES component's own check: a known block round trip.
  const KeyAndIv keyAndIv{QByteArray(32, '\x01'), QByteArray(16, '\x02')};
  const QByteArray sample("self test");
  const std::optional<QByteArray> sealed = aes(sample, keyAndIv, true);
  const bool ok = sealed && aes(*sealed, keyAndIv, false) == std::optional<QByteArray>(sample);
  const QString key = createRandomAESKeyString();
  std::printf("aes self test %s, random key %s\n", ok ? "passed" : "failed", key.isEmpty() ? "missing" : "made");
}
