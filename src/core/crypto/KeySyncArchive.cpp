// HashKey's key-sync archive: packing and unpacking in memory, the document built from the
// account's keys and the private-key scramble.
#include "core/crypto/HashKey.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QStringConverter>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "core/database/DataBaseManager.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "platform/Deployment.h"
#include "platform/NetworkClock.h"

namespace {

constexpr char kEntryName[] = "sync";
constexpr char kMarker[] = "MIIE";
constexpr int kBlockSize = 64;
constexpr int kBlockCount = 32;
constexpr int kMaxListed = 5;  // a list holding more than this takes no further key
const QString kBlockTableSetting = QStringLiteral("keySyncBlockTable");
// 59 letters and digits: none of the upper-case letters of "MIIE", so padding never holds it.
constexpr char kPaddingAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDFGHJKLNOPQRSTUVWXYZ0123456789";
constexpr int kPaddingAlphabetSize = sizeof(kPaddingAlphabet) - 1;
static_assert(kPaddingAlphabetSize == 59);

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
  bytes.clear();
}

struct BlockTable {
  std::array<std::pair<int, int>, 4> pairs{};
  int reversed = 0;
  std::array<int, kBlockCount> order{};
};

std::optional<BlockTable> blockTable() {
  const QVariantMap map = platform::Deployment::objectForKey(kBlockTableSetting).toMap();
  const QVariantList pairs = map.value(QStringLiteral("pairs")).toList();
  const QVariantList order = map.value(QStringLiteral("order")).toList();
  bool ok = false;
  BlockTable table;
  auto index = [&](const QVariant& v) {
    bool good = false;
    const int i = v.toInt(&good);
    return (good && i >= 0 && i < kBlockCount) ? i : -1;
  };
  if (pairs.size() != 4 || order.size() != kBlockCount) return std::nullopt;
  for (int p = 0; p < 4; ++p) {
    const QVariantList pair = pairs.at(p).toList();
    if (pair.size() != 2) return std::nullopt;
    const int a = index(pair.at(0)), b = index(pair.at(1));
    if (a < 0 || b < 0) return std::nullopt;
    table.pairs[p] = {a, b};
  }
  table.reversed = map.value(QStringLiteral("reversed")).toInt(&ok);
  if (!ok || table.reversed < 0 || table.reversed >= kBlockCount) return std::nullopt;
  std::array<bool, kBlockCount> seen{};
  for (int i = 0; i < kBlockCount; ++i) {
    const int b = index(order.at(i));
    if (b < 0 || seen[b]) return std::nullopt;  // every block exactly once
    seen[b] = true;
    table.order[i] = b;
  }
  return table;
}

QList<QString> cutBlocks(const QString& text) {
  QList<QString> blocks;
  for (int i = 0; i < kBlockCount; ++i) blocks.append(text.mid(i * kBlockSize, kBlockSize));
  return blocks;
}

QString reversedText(const QString& text) {
  QString out = text;
  std::reverse(out.begin(), out.end());
  return out;
}

// The methods the import decrypts: traditional and AES, as the other clients write them.
constexpr zip_uint16_t kReadableMethods[] = {ZIP_EM_TRAD_PKWARE, ZIP_EM_AES_128, ZIP_EM_AES_192, ZIP_EM_AES_256};

enum class EntryRead { Read, Missing, Refused, Failed };

// Reads the whole entry into memory, decrypted with the password. Refused (logged) when the
// entry is not protected by one of the readable methods, or is larger than the import limit,
// whatever its header declares. Failed (logged with the zip component's error) on a read error,
// a wrong password or a CRC or authentication mismatch: libzip checks those once the entry is
// read to its end, so it always is. Missing when the archive holds no entry "sync".
EntryRead readEntry(zip_t* archive, const char* password, QByteArray& out) {
  const zip_int64_t index = zip_name_locate(archive, kEntryName, 0);
  if (index < 0) return EntryRead::Missing;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0) {
    DLogError("key sync archive: %@", QString::fromUtf8(zip_strerror(archive)));
    return EntryRead::Failed;
  }
  // A plain entry opens under any code, so it would prove nothing and carry its maker's keys.
  const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                         std::find(std::begin(kReadableMethods), std::end(kReadableMethods), st.encryption_method) !=
                             std::end(kReadableMethods);
  if (!encrypted) {
    DLogError("key sync archive entry is not password-protected");
    return EntryRead::Refused;
  }
  constexpr int kMaxSize = int(HashKey::kMaxSyncEntrySize);
  if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(kMaxSize)) {
    DLogError("key sync archive entry larger than %@ bytes", kMaxSize);
    return EntryRead::Refused;
  }
  zip_file_t* file = zip_fopen_index_encrypted(archive, zip_uint64_t(index), 0, password);
  if (!file) {
    DLogError("key sync archive: %@", QString::fromUtf8(zip_strerror(archive)));
    return EntryRead::Failed;
  }
  // Sized by the (capped) header, so an honest entry leaves no stray copies of the keys behind.
  out.reserve(qsizetype(st.size));
  char chunk[8192];
  EntryRead result = EntryRead::Read;
  for (;;) {
    const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      DLogError("key sync archive: %@", QString::fromUtf8(zip_file_strerror(file)));
      result = EntryRead::Failed;
      break;
    }
    if (n == 0) break;
    // The declared size is only the sender's word: the data may expand far beyond it.
    if (out.size() + n > kMaxSize) {
      DLogError("key sync archive entry larger than %@ bytes", kMaxSize);
      result = EntryRead::Refused;
      break;
    }
    out.append(chunk, qsizetype(n));
  }
  OPENSSL_cleanse(chunk, sizeof chunk);
  zip_fclose(file);
  if (result != EntryRead::Read) wipe(out);
  return result;
}

QJsonObject keyElement(const HashKey& key) {
  QJsonObject element;
  element.insert(QStringLiteral("hash_id"), key.hashId ? QJsonValue(double(*key.hashId)) : QJsonValue());
  element.insert(QStringLiteral("key"), key.key);
  return element;
}

QList<HashKeyPtr> readKeys(database::Connection& db, const QString& sql, int role, bool group) {
  QList<HashKeyPtr> keys;
  auto rs = db.executeQuery(sql, {role});
  const QString owner = group ? QStringLiteral("group_id") : QStringLiteral("contact_id");
  while (rs.next()) {
    auto key = std::make_shared<HashKey>();
    key->setDataWithDBResult(rs);
    if (!rs.columnIsNull(owner)) {
      if (group)
        key->groupID = rs.longLongIntForColumn(owner);
      else
        key->contactId = rs.longLongIntForColumn(owner);
    }
    keys.append(key);
  }
  rs.close();
  return keys;
}

}  // namespace

void HashKey::syncPreprocess() {
  records::inWriteQueue([](database::Connection& db) { Contact::deleteAllContactEncodeKeyWithDataBase(db); });
}

QString HashKey::getZipUnCompressString(const QString& archiveText, const QString& password) {
  if (archiveText.size() > kMaxSyncArchiveTextLength) {
    DLogError("key sync archive text longer than %@ characters", int(kMaxSyncArchiveTextLength));
    return QString();
  }
  // An empty code protects nothing (the traditional method takes one).
  if (password.isEmpty()) {
    DLogError("key sync archive: no password");
    return QString();
  }
  auto decoded = QByteArray::fromBase64Encoding(archiveText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    DLogError("key sync archive is not Base64");
    return QString();
  }
  QByteArray zipBytes = std::move(*decoded);
  if (zipBytes.isEmpty()) return QString();

  zip_error_t error;
  zip_error_init(&error);
  // The source reads the buffer in place; it is wiped after the archive is closed.
  zip_source_t* source = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    DLogError("key sync archive: %@", QString::fromUtf8(zip_error_strerror(&error)));
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    wipe(zipBytes);
    return QString();
  }
  zip_error_fini(&error);
  QByteArray pass = password.toUtf8();
  QByteArray entry;
  const EntryRead read = readEntry(archive, pass.constData(), entry);
  zip_discard(archive);
  wipe(pass);
  wipe(zipBytes);
  if (read == EntryRead::Missing) DLogError("uncompressData = nil");
  if (read != EntryRead::Read) return QString();

  auto document = QByteArray::fromBase64Encoding(entry, QByteArray::AbortOnBase64DecodingErrors);
  wipe(entry);
  if (!document) return QString();
  QByteArray bytes = std::move(*document);
  auto toUtf16 = QStringDecoder(QStringDecoder::Utf8);
  QString text = toUtf16(bytes);
  const bool bad = toUtf16.hasError();
  wipe(bytes);
  if (bad) return QString();
  return text;
}

QJsonObject HashKey::getSyncHashKeyDict() {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  QList<HashKeyPtr> keys;
  QMap<qint64, QString> accountNames;  // contact local id -> account name; absent: no contact
  records::inReadPool([&](database::Connection& db) {
    keys = readKeys(db, QStringLiteral("SELECT * FROM ContactKey WHERE hash_type<>? ORDER BY hash_id DESC"), 0, false);
    keys += readKeys(db, QStringLiteral("SELECT * FROM GroupKey WHERE hash_type=? ORDER BY hash_id DESC"), 1, true);
    for (const auto& key : keys) {
      if (key->groupID || !key->contactId || accountNames.contains(*key->contactId)) continue;
      if (auto contact = Contact::readByContactDBId(key->contactId, db); contact && !contact->accountName.isNull())
        accountNames.insert(*key->contactId, contact->accountName);
    }
  });
  keys.removeIf([&](const HashKeyPtr& key) { return key->isExpireAt(now); });
  // Newest first; keys from an earlier sync carry no date and go last, in their read order.
  std::stable_sort(keys.begin(), keys.end(), [](const HashKeyPtr& a, const HashKeyPtr& b) {
    if (a->createDate && b->createDate) return *a->createDate > *b->createDate;
    return a->createDate.has_value() && !b->createDate.has_value();
  });

  QStringList ownerOrder;
  QMap<QString, QJsonObject> owners;
  int taken = 0;
  for (const auto& key : keys) {
    if (taken >= kMaxExportKeys) break;
    if (key->key.isEmpty() || key->isExpireAt(now)) continue;
    if (key->groupID) {
      const QString id = QStringLiteral("g:%1").arg(*key->groupID);
      if (!owners.contains(id)) ownerOrder.append(id);
      QJsonObject& owner = owners[id];
      QJsonArray list = owner.value(QStringLiteral("group_keys")).toArray();
      if (list.size() > kMaxListed) continue;
      list.append(keyElement(*key));
      owner.insert(QStringLiteral("group_keys"), list);
      owner.insert(QStringLiteral("group_id"), double(*key->groupID));
      ++taken;
      continue;
    }
    const auto name = key->contactId ? accountNames.constFind(*key->contactId) : accountNames.constEnd();
    if (name == accountNames.constEnd()) {
      ++taken;  // no such contact: counts, adds nothing
      continue;
    }
    const QString id = QStringLiteral("u:") + *name;
    if (!owners.contains(id)) ownerOrder.append(id);
    QJsonObject& owner = owners[id];
    if (key->hashType == HashKey::kRoleEncode) {
      if (!owner.contains(QStringLiteral("encode_keys")))
        owner.insert(QStringLiteral("encode_keys"), QJsonArray{keyElement(*key)});
    } else {
      QJsonArray list = owner.value(QStringLiteral("decode_keys")).toArray();
      if (list.size() > kMaxListed) continue;
      list.append(keyElement(*key));
      owner.insert(QStringLiteral("decode_keys"), list);
    }
    owner.insert(QStringLiteral("user_name"), *name);
    ++taken;
  }

  QJsonArray users, groups;
  for (const QString& id : ownerOrder) {
    const QJsonObject& owner = owners[id];
    if (owner.contains(QStringLiteral("user_name")))
      users.append(owner);
    else
      groups.append(owner);
  }
  QJsonObject result{{QStringLiteral("user"), users}, {QStringLiteral("group"), groups}};
  const QString priKey = DataBaseManager::instance().defaultRSAPrikey();
  if (priKey.length() > 0) {
    const QString scrambled = hashRSAPriKey(priKey);
    if (!scrambled.isNull()) {
      result.insert(QStringLiteral("pri_key"), scrambled);
      DLogInfo("get sync key, pri key ok");
    }
  }
  return result;
}

QString HashKey::getZipCompressString(const QString& document, const QString& password) {
  QByteArray content = document.toUtf8().toBase64();
  QByteArray pass = password.toUtf8();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  QString result;
  if (!target) {
    zip_error_fini(&error);
    wipe(content);
    wipe(pass);
    return result;
  }
  zip_source_keep(target);  // read back after the archive is closed
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  bool ok = archive != nullptr;
  if (ok) {
    zip_source_t* entry = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = entry ? zip_file_add(archive, kEntryName, entry, ZIP_FL_OVERWRITE) : -1;
    if (index < 0 && entry) zip_source_free(entry);
    ok = index >= 0 && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, pass.constData()) == 0;
    if (ok) {
      ok = zip_close(archive) == 0;
      if (!ok) {
        DLogError("key sync archive: %@", QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
      }
    } else {
      DLogError("key sync archive: %@", QString::fromUtf8(zip_strerror(archive)));
      zip_discard(archive);
    }
  }
  if (ok) {
    zip_stat_t st;
    zip_stat_init(&st);
    QByteArray bytes;
    if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0) {
      bytes.resize(qsizetype(st.size));
      const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
      zip_source_close(target);
      if (n == zip_int64_t(st.size)) result = QString::fromLatin1(bytes.toBase64());
    }
    wipe(bytes);
  }
  zip_source_free(target);
  zip_error_fini(&error);
  wipe(content);
  wipe(pass);
  return result;
}

QString HashKey::randomStringWithLength(int length) {
  if (length <= 0) return QString();
  QString out;
  out.reserve(length);
  unsigned char byte = 0;
  // Rejection sampling keeps every character equally likely.
  constexpr int kLimit = 256 - (256 % kPaddingAlphabetSize);
  while (out.size() < length) {
    if (RAND_bytes(&byte, 1) != 1) {
      DLogError("secure random bytes unavailable");
      return QString();
    }
    if (byte >= kLimit) continue;
    out.append(QLatin1Char(kPaddingAlphabet[byte % kPaddingAlphabetSize]));
  }
  return out;
}

QString HashKey::hashRSAPriKey(const QString& priKey) {
  if (priKey.length() > kScrambledLength) {
    DLogError("private key text longer than %@ characters is not synced", kScrambledLength);
    return QString();
  }
  const auto table = blockTable();
  if (!table) {
    DLogError("key sync block table missing from the deployment settings");
    return QString();
  }
  QString padded = randomStringWithLength(kScrambledLength - int(priKey.length())) + priKey;
  if (padded.length() != kScrambledLength) return QString();
  QList<QString> blocks = cutBlocks(padded);
  for (const auto& [a, b] : table->pairs) blocks.swapItemsAt(a, b);
  blocks[table->reversed] = reversedText(blocks[table->reversed]);
  QString out;
  out.reserve(kScrambledLength);
  for (int b : table->order) out += blocks[b];
  return out;
}

QString HashKey::deHashRSAPriKey(const QString& scrambled) {
  if (scrambled.length() < kScrambledLength) return QString();
  const auto table = blockTable();
  if (!table) {
    DLogError("key sync block table missing from the deployment settings");
    return QString();
  }
  const QList<QString> out = cutBlocks(scrambled.left(kScrambledLength));
  QList<QString> blocks(kBlockCount);
  for (int i = 0; i < kBlockCount; ++i) blocks[table->order[i]] = out[i];
  blocks[table->reversed] = reversedText(blocks[table->reversed]);
  for (auto it = table->pairs.rbegin(); it != table->pairs.rend(); ++it) blocks.swapItemsAt(it->first, it->second);
  const QString text = blocks.join(QString());
  const qsizetype at = text.indexOf(QLatin1String(kMarker));
  if (at < 0) return QString();
  return text.mid(at);
}

void HashKey::testSyncKey() {
  const QString document = MiscUtil::ObjToString(getSyncHashKeyDict());
  const QString packed = getZipCompressString(document, QStringLiteral("123456"));
  const QString unpacked = packed.isNull() ? QString() : getZipUnCompressString(packed, QStringLiteral("123456"));
  // Only sizes and the outcome: the texts hold key material.
  DLogInfo("sync key test: document %@ characters, unpacked %@ characters", int(document.size()), int(unpacked.size()));
  if (!unpacked.isNull() && unpacked == document) DLogInfo("test ok");
  const QString cache = MiscUtil::cacheDirectory();
  DLogInfo("sync file exists: %@, sync.zip exists: %@", QFile::exists(cache + QStringLiteral("/sync")),
           QFile::exists(cache + QStringLiteral("/sync.zip")));
}
