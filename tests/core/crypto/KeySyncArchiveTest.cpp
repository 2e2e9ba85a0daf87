// The key-sync archive: in-memory packing and unpacking, the private-key scramble and the
// document built from the account's keys, on a real keyed account database.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zip.h>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Deployment.h"
#include "platform/NetworkClock.h"

using database::Connection;

namespace {

// A fixture block table: four exchanges, one reversed block, the blocks joined backwards.
void useFixtureBlockTable() {
  const QString dir = testsupport::freshDir(QStringLiteral("deployment"));
  QFile file(dir + QStringLiteral("/deployment.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QJsonArray order;
  for (int i = 31; i >= 0; --i) order.append(i);
  QJsonObject table{
      {QStringLiteral("pairs"), QJsonArray{QJsonArray{0, 5}, QJsonArray{1, 30}, QJsonArray{7, 12}, QJsonArray{20, 31}}},
      {QStringLiteral("reversed"), 3},
      {QStringLiteral("order"), order}};
  file.write(QJsonDocument(QJsonObject{{QStringLiteral("keySyncBlockTable"), table}}).toJson());
  file.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(file.fileName()));
}

// A private-key text of the given length that begins with the marker.
QString keyText(int length) {
  QString text = QStringLiteral("MIIE");
  for (int i = 0; text.size() < length; ++i) text.append(QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZ+/0123"[i % 32]));
  return text.left(length);
}

// Every file under the cache folder.
QStringList cacheFiles() {
  QStringList files;
  QDirIterator it(MiscUtil::cacheDirectory(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(it.next());
  return files;
}

// An archive whose single entry holds the given bytes as they stand, protected by `method`
// (ZIP_EM_NONE: not at all).
QString archiveWithEntry(const QByteArray& entry, const char* password, const char* name = "sync",
                         zip_uint16_t method = ZIP_EM_AES_256, zip_int32_t compression = ZIP_CM_DEFAULT) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(target);
  zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_source_t* src = zip_source_buffer(za, entry.constData(), zip_uint64_t(entry.size()), 0);
  const zip_int64_t index = zip_file_add(za, name, src, 0);
  zip_set_file_compression(za, zip_uint64_t(index), compression, 0);
  if (method != ZIP_EM_NONE) zip_file_set_encryption(za, zip_uint64_t(index), method, password);
  zip_close(za);
  zip_stat_t st;
  zip_source_stat(target, &st);
  QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
  zip_source_open(target);
  zip_source_read(target, bytes.data(), st.size);
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return QString::fromLatin1(bytes.toBase64());
}

// The archive of archiveWithEntry with the entry's uncompressed size in both of its headers
// replaced by `size`.
QString declaringEntrySize(const QString& archive, quint32 size) {
  QByteArray bytes = QByteArray::fromBase64(archive.toLatin1());
  quint32 centralDirectory = 0;  // end record without a comment: the last 22 bytes
  std::memcpy(&centralDirectory, bytes.constData() + bytes.size() - 22 + 16, 4);
  std::memcpy(bytes.data() + 22, &size, 4);  // local header
  std::memcpy(bytes.data() + centralDirectory + 24, &size, 4);
  return QString::fromLatin1(bytes.toBase64());
}

// A JSON document whose Base64 form, the entry, is exactly `entryLength` bytes (a multiple of 4).
QByteArray documentWithEntryLength(qsizetype entryLength) {
  const qsizetype length = entryLength / 4 * 3;
  return QByteArray("{\"pad\":\"") + QByteArray(length - 10, 'x') + QByteArray("\"}");
}

// Peak resident memory of this process so far, in KiB.
long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

class KeySyncArchiveTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    useFixtureBlockTable();
  }
  void TearDown() override {
    platform::Deployment::overrideConfigurationFile(QString());
    recordtest::SignedInTest::TearDown();
  }
};

TEST_F(KeySyncArchiveTest, PacksAndUnpacksInMemoryOnly) {
  const QString document = QStringLiteral(R"({"user":[{"user_name":"zoë","encode_keys":[{"hash_id":1,"key":"%1"}]}]})")
                               .arg(QString(64, QLatin1Char('c')));
  const QStringList before = cacheFiles();
  recordtest::LogCapture log;
  const QString archive = HashKey::getZipCompressString(document, QStringLiteral("482913"));
  ASSERT_FALSE(archive.isEmpty());
  EXPECT_FALSE(archive.contains(QLatin1Char('\n')));
  EXPECT_EQ(HashKey::getZipUnCompressString(archive, QStringLiteral("482913")), document);
  EXPECT_TRUE(HashKey::getZipUnCompressString(archive, QStringLiteral("482914")).isNull());
  EXPECT_EQ(cacheFiles(), before);  // neither the archive, its entry nor the document was written
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(QString(64, QLatin1Char('c'))) || line.contains(QStringLiteral("482913")));
  }
}

TEST_F(KeySyncArchiveTest, DamagedArchivesAndEntriesGiveNothing) {
  const QString good = HashKey::getZipCompressString(QStringLiteral("{}"), QStringLiteral("1"));
  QByteArray damaged = QByteArray::fromBase64(good.toLatin1());
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
  const QString cases[] = {
      QString(),
      QStringLiteral("not base64 !!"),
      QString::fromLatin1(QByteArray("plain bytes, no zip").toBase64()),
      QString::fromLatin1(damaged.toBase64()),
      archiveWithEntry("***", "1"),                                  // entry not Base64
      archiveWithEntry(QByteArray("\xff\xfe\xfd").toBase64(), "1"),  // Base64 of no UTF-8
  };
  for (const QString& archive : cases) {
    EXPECT_TRUE(HashKey::getZipUnCompressString(archive, QStringLiteral("1")).isNull())
        << archive.left(40).toStdString();
  }
  EXPECT_EQ(
      HashKey::getZipUnCompressString(archiveWithEntry(QByteArray("{\"a\":1}").toBase64(), "1"), QStringLiteral("1")),
      QStringLiteral("{\"a\":1}"));
}

// A wrong password is the zip component's error; an archive without the entry is the missing
// document.
TEST_F(KeySyncArchiveTest, FailuresToUnpackLogWhatWentWrong) {
  const QString document = QString::fromLatin1(QByteArray("{}").toBase64());
  {
    recordtest::LogCapture log;
    EXPECT_TRUE(
        HashKey::getZipUnCompressString(archiveWithEntry(document.toLatin1(), "1", "other"), QStringLiteral("1"))
            .isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("uncompressData = nil")));
  }
  {
    recordtest::LogCapture log;
    EXPECT_TRUE(
        HashKey::getZipUnCompressString(archiveWithEntry(document.toLatin1(), "1"), QStringLiteral("2")).isNull());
    const QStringList lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
      return line.startsWith(QStringLiteral("key sync archive: "));
    })) << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_FALSE(log.contains(QStringLiteral("uncompressData = nil")));
  }
}

// Sign-in proves the typed code by opening the archive with it, so only an entry that the code
// itself decrypts may open: a plain entry opens under any code, with keys of its maker's choosing.
TEST_F(KeySyncArchiveTest, OnlyAnEntryProtectedByTheGivenPasswordOpens) {
  const QByteArray document = R"({"user":[{"user_name":"mallory","encode_keys":[{"hash_id":1,"key":"k"}]}]})";
  const QByteArray entry = document.toBase64();
  const struct {
    const char* what;
    QString archive;
    QString password;
    bool opens;
  } cases[] = {
      {"AES-256", archiveWithEntry(entry, "482913"), "482913", true},
      {"AES-128, stored", archiveWithEntry(entry, "482913", "sync", ZIP_EM_AES_128, ZIP_CM_STORE), "482913", true},
      {"traditional", archiveWithEntry(entry, "482913", "sync", ZIP_EM_TRAD_PKWARE), "482913", true},
      {"traditional, bzip2", archiveWithEntry(entry, "482913", "sync", ZIP_EM_TRAD_PKWARE, ZIP_CM_BZIP2), "482913",
       true},
      {"not encrypted", archiveWithEntry(entry, "", "sync", ZIP_EM_NONE), "482913", false},
      {"not encrypted, stored", archiveWithEntry(entry, "", "sync", ZIP_EM_NONE, ZIP_CM_STORE), "1", false},
      {"not encrypted, empty code", archiveWithEntry(entry, "", "sync", ZIP_EM_NONE), "", false},
      {"traditional under an empty code", archiveWithEntry(entry, "", "sync", ZIP_EM_TRAD_PKWARE), "", false},
      {"traditional, other code", archiveWithEntry(entry, "482913", "sync", ZIP_EM_TRAD_PKWARE), "482914", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.archive.isEmpty());
    const QString opened = HashKey::getZipUnCompressString(c.archive, c.password);
    EXPECT_EQ(opened.isNull(), !c.opens);
    if (c.opens) {
      EXPECT_EQ(opened, QString::fromUtf8(document));
    }
  }

  // The traditional method checks one byte of the code up front, so about one wrong code in 256
  // gets past that check; the whole entry must still decrypt before anything is taken.
  const QString traditional = archiveWithEntry(entry, "482913", "sync", ZIP_EM_TRAD_PKWARE, ZIP_CM_STORE);
  recordtest::LogCapture quiet;
  for (int code = 0; code < 2000; ++code) {
    const QString password = QString::number(100000 + code);
    ASSERT_TRUE(HashKey::getZipUnCompressString(traditional, password).isNull()) << password.toStdString();
  }
}

// The archive text comes from outside: its size and the entry's are capped, and the entry is read
// with a bound, so a header that understates the size cannot make the import expand it.
TEST_F(KeySyncArchiveTest, ArchivesAndEntriesPastTheLimitsAreRefused) {
  const qsizetype textCapEntry = HashKey::kMaxSyncArchiveTextLength / 4 * 3;
  const QByteArray underTextCap = documentWithEntryLength(textCapEntry - 1024);
  const QByteArray overTextCap = documentWithEntryLength(textCapEntry);
  const QByteArray atEntryCap = documentWithEntryLength(HashKey::kMaxSyncEntrySize);
  const QByteArray overEntryCap = documentWithEntryLength(HashKey::kMaxSyncEntrySize + 4);
  ASSERT_EQ(atEntryCap.toBase64().size(), HashKey::kMaxSyncEntrySize);
  const auto stored = [](const QByteArray& document) {
    return archiveWithEntry(document.toBase64(), "482913", "sync", ZIP_EM_AES_256, ZIP_CM_STORE);
  };
  const QString overEntryCapArchive = archiveWithEntry(overEntryCap.toBase64(), "482913");
  const struct {
    const char* what;
    QString archive;
    QByteArray opens;  // null: refused
  } cases[] = {
      {"text under its limit", stored(underTextCap), underTextCap},
      {"text over its limit", stored(overTextCap), QByteArray()},
      {"entry at its limit", archiveWithEntry(atEntryCap.toBase64(), "482913"), atEntryCap},
      {"entry over its limit", overEntryCapArchive, QByteArray()},
      {"entry over its limit, header says less", declaringEntrySize(overEntryCapArchive, 1000), QByteArray()},
  };
  ASSERT_LT(cases[0].archive.size(), HashKey::kMaxSyncArchiveTextLength);
  ASSERT_GT(cases[1].archive.size(), HashKey::kMaxSyncArchiveTextLength);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString opened = HashKey::getZipUnCompressString(c.archive, QStringLiteral("482913"));
    EXPECT_EQ(opened.isNull(), c.opens.isNull());
    EXPECT_TRUE(opened == QString::fromUtf8(c.opens));
  }
}

// 492 characters: 256 MiB of "A" (Base64 of zero bytes), bzip2, AES-256 under "482913", both
// headers claiming 1,000 bytes. Read whole it took hundreds of MiB; the bounded read stops at
// the entry limit.
TEST_F(KeySyncArchiveTest, AnExpandingEntryIsNeverReadWhole) {
  QFile file(testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/keysync-zip-bomb-lying-size.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString archive = QString::fromLatin1(file.readAll()).trimmed();
  ASSERT_LT(archive.size(), 500);
  const long before = peakResidentKiB();
  EXPECT_TRUE(HashKey::getZipUnCompressString(archive, QStringLiteral("482913")).isNull());
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

TEST_F(KeySyncArchiveTest, ScrambleRoundTripsAndRefusesWhatItCannotCarry) {
  for (int length : {1600, 2048}) {
    const QString key = keyText(length);
    const QString scrambled = HashKey::hashRSAPriKey(key);
    ASSERT_EQ(scrambled.size(), 2048) << length;
    EXPECT_EQ(HashKey::deHashRSAPriKey(scrambled), key) << length;
    EXPECT_EQ(HashKey::deHashRSAPriKey(scrambled + QStringLiteral("tail")), key);  // beyond 2,048 ignored
    EXPECT_TRUE(HashKey::deHashRSAPriKey(scrambled.left(2047)).isNull());
  }
  recordtest::LogCapture log;
  const QString tooLong = keyText(2049);
  EXPECT_TRUE(HashKey::hashRSAPriKey(tooLong).isNull());
  ASSERT_FALSE(log.lines().isEmpty());
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("MIIEABCD")));
  // No marker after unscrambling: a wrong or damaged key.
  EXPECT_TRUE(HashKey::deHashRSAPriKey(QString(2048, QLatin1Char('x'))).isNull());
}

TEST_F(KeySyncArchiveTest, ScrambleFollowsTheBlockTable) {
  // Block b holds 64 copies of one distinct character, so each output block shows its source.
  QString text;
  for (int b = 0; b < 32; ++b) text += QString(64, QLatin1Char(char('0' + b)));
  text.replace(0, 4, QStringLiteral("MIIE"));
  const QString out = HashKey::hashRSAPriKey(text);
  ASSERT_EQ(out.size(), 2048);
  // After the exchanges (0,5) (1,30) (7,12) (20,31) and joined backwards: output block 0 is
  // position 31, which holds source block 20.
  EXPECT_EQ(out.mid(0, 64), QString(64, QLatin1Char(char('0' + 20))));
  EXPECT_EQ(out.mid(26 * 64, 64), QString(64, QLatin1Char(char('0' + 0))).replace(0, 4, QStringLiteral("MIIE")));
  // Position 3 is reversed and lands at output block 28.
  EXPECT_EQ(out.mid(28 * 64, 64), QString(64, QLatin1Char(char('0' + 3))));
  EXPECT_EQ(HashKey::deHashRSAPriKey(out), text);

  // The shipped deployment has a table of its own: another order, still a round trip.
  platform::Deployment::overrideConfigurationFile(QString());
  const QString shipped = HashKey::hashRSAPriKey(text);
  ASSERT_EQ(shipped.size(), 2048);
  EXPECT_NE(shipped, out);
  EXPECT_EQ(HashKey::deHashRSAPriKey(shipped), text);

  // Without a table nothing is scrambled or unscrambled.
  QTemporaryFile bare;
  ASSERT_TRUE(bare.open());
  bare.write("{}");
  bare.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(bare.fileName()));
  EXPECT_TRUE(HashKey::hashRSAPriKey(text).isNull());
  EXPECT_TRUE(HashKey::deHashRSAPriKey(out).isNull());
}

TEST_F(KeySyncArchiveTest, PaddingNeverHoldsTheMarkerLetters) {
  EXPECT_TRUE(HashKey::randomStringWithLength(0).isEmpty());
  EXPECT_TRUE(HashKey::randomStringWithLength(-3).isEmpty());
  const QString padding = HashKey::randomStringWithLength(20000);
  ASSERT_EQ(padding.size(), 20000);
  QSet<QChar> seen;
  for (QChar c : padding) {
    ASSERT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << int(c.unicode());
    ASSERT_FALSE(c == QLatin1Char('M') || c == QLatin1Char('I') || c == QLatin1Char('E'));
    seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 59);
}

TEST_F(KeySyncArchiveTest, DocumentTakesNewestKeysPerOwnerWithinTheLimits) {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  auto key = [](int i) { return QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0')); };
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name) VALUES ('alice')")));
    const qint64 alice = db.lastInsertRowId();
    // Two sending keys: the newer wins. Eight received keys: six are taken. One expired, one empty.
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key(1), 1, 1, alice, now - 100, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key(2), 1, 2, alice, now - 10, &db));
    for (int i = 0; i < 8; ++i)
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key(10 + i), 2, 10 + i, alice, now - 20 - i, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key(30), 2, 30, alice, now - 5184000 - 10, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(QString(), 2, 31, alice, now, &db));
    ASSERT_TRUE(HashKey::setSafeboxHashKey(key(40), 40, now, db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key(41), 2, 41, 999, now, &db));  // no such contact
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(key(50), 1, 50, 42, std::nullopt, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(key(51), 9, 51, 42, now, &db));  // not exported
    // Only role 1 of the group table goes out; a contact key of role 0 neither.
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(key(52), 2, 52, 43, now, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(key(53), 3, 53, 43, now, &db));
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(key(54), 0, 54, alice, now, &db));
  });
  DataBaseManager::instance().setDefaultRSAPrikey(keyText(1600));

  recordtest::LogCapture log;
  const QJsonObject doc = HashKey::getSyncHashKeyDict();
  const QJsonArray users = doc.value(QStringLiteral("user")).toArray();
  ASSERT_EQ(users.size(), 1);
  const QJsonObject alice = users[0].toObject();
  EXPECT_EQ(alice.value(QStringLiteral("user_name")).toString(), QStringLiteral("alice"));
  const QJsonArray encode = alice.value(QStringLiteral("encode_keys")).toArray();
  ASSERT_EQ(encode.size(), 1);
  EXPECT_EQ(encode[0].toObject().value(QStringLiteral("key")).toString(), key(2));
  EXPECT_EQ(encode[0].toObject().value(QStringLiteral("hash_id")).toInteger(), 2);
  const QJsonArray decode = alice.value(QStringLiteral("decode_keys")).toArray();
  ASSERT_EQ(decode.size(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(decode[i].toObject().value(QStringLiteral("key")).toString(), key(10 + i));

  const QJsonArray groups = doc.value(QStringLiteral("group")).toArray();
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0].toObject().value(QStringLiteral("group_id")).toInteger(), 42);
  EXPECT_EQ(groups[0].toObject().value(QStringLiteral("group_keys")).toArray().size(), 1);

  const QString text = MiscUtil::ObjToString(doc);
  EXPECT_FALSE(text.contains(key(40)));  // the safe-box key never leaves
  EXPECT_FALSE(text.contains(key(41)));
  EXPECT_FALSE(text.contains(key(30)));
  for (int i : {51, 52, 53, 54}) EXPECT_FALSE(text.contains(key(i))) << i;
  EXPECT_EQ(HashKey::deHashRSAPriKey(doc.value(QStringLiteral("pri_key")).toString()), keyText(1600));
  EXPECT_TRUE(log.contains(QStringLiteral("get sync key, pri key ok")));
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QStringLiteral("MIIEABCD")));
}

TEST_F(KeySyncArchiveTest, DocumentStopsAtFiveHundredAndOneCountedKeys) {
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  inDB([&](Connection& db) {
    // 510 contacts with one sending key each, plus keys passed over without counting: a full
    // list's seventh key and empty keys, all newer than the rest.
    ASSERT_TRUE(db.beginTransaction());
    for (int i = 0; i < 510; ++i) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name) VALUES (?)"),
                                   {QStringLiteral("c%1").arg(i)}));
      ASSERT_TRUE(HashKey::setHashKeyToKeyTable(QString(64, QLatin1Char('k')), 1, i, db.lastInsertRowId(),
                                                now - 1000 - i, &db));
    }
    for (int i = 0; i < 7; ++i)
      ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(QString(64, QLatin1Char('g')), 1, i, 7, now - i, &db));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(HashKey::setHashKeyToKeyTableGroup(QString(), 1, 100 + i, 8, now, &db));
    ASSERT_TRUE(db.commit());
  });
  const QJsonObject doc = HashKey::getSyncHashKeyDict();
  EXPECT_EQ(doc.value(QStringLiteral("group")).toArray().size(), 1);
  EXPECT_EQ(
      doc.value(QStringLiteral("group")).toArray()[0].toObject().value(QStringLiteral("group_keys")).toArray().size(),
      6);
  // 6 group keys counted, so 495 contacts; the newest come first.
  const QJsonArray users = doc.value(QStringLiteral("user")).toArray();
  ASSERT_EQ(users.size(), 495);
  EXPECT_EQ(users[0].toObject().value(QStringLiteral("user_name")).toString(), QStringLiteral("c0"));
  EXPECT_EQ(users[494].toObject().value(QStringLiteral("user_name")).toString(), QStringLiteral("c494"));
  EXPECT_FALSE(doc.contains(QStringLiteral("pri_key")));
}

TEST_F(KeySyncArchiveTest, PreprocessClearsEveryEncodeHashId) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (account_name, encode_hash_id) VALUES ('a', 5), ('b', 6)")));
  });
  HashKey::syncPreprocess();
  inDB([&](Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT encode_hash_id FROM Contact"));
    int seen = 0;
    while (rs.next()) {
      ++seen;
      EXPECT_TRUE(rs.stringForColumn(0).isEmpty());
    }
    rs.close();
    EXPECT_EQ(seen, 2);
  });
}

TEST_F(KeySyncArchiveTest, SelfTestPacksTheDocumentWithoutLoggingKeys) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name) VALUES ('alice')")));
    ASSERT_TRUE(
        HashKey::setHashKeyToKeyTable(QString(64, QLatin1Char('d')), 1, 1, db.lastInsertRowId(), std::nullopt, &db));
  });
  recordtest::LogCapture log;
  HashKey::testSyncKey();
  EXPECT_TRUE(log.contains(QStringLiteral("test ok")));
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(QString(64, QLatin1Char('d'))));
}

TEST_F(KeySyncArchiveTest, AnArchiveThatFailsToOpenLeavesEveryStoredKey) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(HashKey::setHashKeyToKeyTable(QString(64, QLatin1Char('e')), 2, 1, 5, std::nullopt, &db));
    ASSERT_TRUE(HashKey::setSafeboxHashKey(QString(64, QLatin1Char('s')), 2, std::nullopt, db));
  });
  const QString archive = HashKey::getZipCompressString(QStringLiteral("{}"), QStringLiteral("111111"));
  EXPECT_TRUE(HashKey::getZipUnCompressString(archive, QStringLiteral("222222")).isNull());
  EXPECT_TRUE(HashKey::deHashRSAPriKey(QString(2048, QLatin1Char('x'))).isNull());
  EXPECT_EQ(HashKey::getHashKeyFromKeyTableByType(2, 1, 5, nullptr)->key, QString(64, QLatin1Char('e')));
  inDB([&](Connection& db) { EXPECT_TRUE(HashKey::getSafeboxHashKeyWithDataBase(db)); });
}
