/*
 * Checks the message cipher of HashKey, its key derivation and the digests and table lookups
 * beside it against values fixed in advance. Encryption turns a 64-character key and a
 * 40-character content key into four digests, and selection tables from the deployment settings
 * pick the digits of the cipher key and IV out of them. All but the last test therefore run with
 * the settings overridden by a fixture file; the override reaches every thread, so it is dropped
 * again after each of them. encodeStr takes the key before the content key, while decodeStr and
 * the derivation take the content key first. Failure is a null string, which is kept apart from a
 * decrypted empty text.
 */
#include "core/crypto/HashKey.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "common/TestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/Digest.h"
#include "platform/Deployment.h"

namespace {

// Values computed outside this code base (Python hashlib and the openssl command) from the
// fixture's tables.
const QString kKey = QStringLiteral("98751086269be85381d2ed3c02224ac8bbaa9a379560d1531433ff10c4983da5");
const QString kContentKey = QStringLiteral("72b5170f48a23acc8a26a6e097042ff398841feb");
// 64 digits, one for each row of the fixture's key table; the IV below has 32 for the same reason.
// Changing a row of either table in the fixture changes these two values and every ciphertext
// under the derived key.
const QString kDerivedKey = QStringLiteral("b63b7645f8c9eb9ad371a2f1142f4ae924ffde0e1cb25a5575d9ff73aaf4e784");
const QString kDerivedIv = QStringLiteral("1237edb861322e8188bf70d299b5244b");
const QString kPlain = QString::fromUtf8("h\u00e9llo, \u4e16\u754c {\"a\":1}");
// The plain text is 22 bytes in UTF-8, since the accented letter takes two and the two Chinese
// characters three each. Padding brings it to 32 bytes, which is 44 Base64 characters.
const QString kDerivedCipher = QStringLiteral("Aq/dJIXYdka1jxC+aAc4BgPzLREtjyOboA6enMoHBKw=");
const QString kCode5Cipher = QStringLiteral("a32qu2vzHUnrp8JXGbsEJXMGvIHZL9iLdJBtlsXUCNI=");
const QString kEmptyCipher = QStringLiteral("ZhLj2QiCSomo9S08+E3u9w==");
// Three bytes that are not UTF-8, under the derived key and IV.
const QString kNotUtf8Cipher = QStringLiteral("0Rysv/Xd1yNk24ARmZdTmg==");

QString fixturePath() {
  return testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"));
}

QJsonObject fixtureObject() {
  QFile file(fixturePath());
  // An unreadable fixture gives an empty object, so the fault shows up later as failed size or
  // value checks in the calling test.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

bool isLowerHex(const QString& text, int length) {
  // The pattern accepts a text of any length, even an empty one; the size comparison below is what
  // pins the length.
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
  return text.size() == length && hex.match(text).hasMatch();
}

class HashKeyTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on other settings by
  // accident.
  void SetUp() override { ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(fixturePath())); }
  // An empty path ends the override, so tests that run later in the same process do not inherit
  // the fixture.
  void TearDown() override { platform::Deployment::overrideConfigurationFile(QString()); }
};

TEST_F(HashKeyTest, DerivedKeyAndIvFollowTheSelectionTables) {
  const QMap<QString, QString> map = HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey);
  EXPECT_EQ(map.size(), 2);
  EXPECT_EQ(map.value(QStringLiteral("msgEncodeKey")), kDerivedKey);
  EXPECT_EQ(map.value(QStringLiteral("iv")), kDerivedIv);
  // The argument order matters: content key first.
  EXPECT_TRUE(HashKey::findMsgEncodeKeyAndIVFromHashKey(kKey, kContentKey).isEmpty());
}

TEST_F(HashKeyTest, EncryptionGivesTheFixedCiphertextPerCode) {
  // These four codes share the derived key and IV, so one text gives one ciphertext under all of
  // them. Code 5 takes another route and gives a different ciphertext below.
  for (int code : {2, 6, 8, 10}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(HashKey::encodeStr(kPlain, kKey, kContentKey, code), kDerivedCipher);
  }
  EXPECT_EQ(HashKey::encodeStr(kPlain, kKey, kContentKey, 5), kCode5Cipher);
  // The empty text is one padding block.
  const QString empty = HashKey::encodeStr(QStringLiteral(""), kKey, kContentKey, 6);
  EXPECT_EQ(empty, kEmptyCipher);
  EXPECT_EQ(empty.size(), 24);
  EXPECT_EQ(HashKey::decodeStr(empty, kContentKey, kKey), QStringLiteral(""));
  // Qt treats a null and an empty QString as equal, so the comparison above would also pass for a
  // failed decryption. Only this check shows that an empty message was really decrypted.
  EXPECT_FALSE(HashKey::decodeStr(empty, kContentKey, kKey).isNull());
}

// Decryption has two forms. Given a code, it accepts 2, 5, 6 and 10 and refuses 8; without one, it
// opens whatever was sealed under the derived key, code 8 included, but does not recover a code 5
// text.
TEST_F(HashKeyTest, DecryptionByCodeAndCodeFree) {
  struct Case {
    int code;
    QString cipher;
    bool byCode;
    bool codeFree;
  };
  const Case cases[] = {
      {2, kDerivedCipher, true, true},  {6, kDerivedCipher, true, true},
      {10, kDerivedCipher, true, true}, {8, kDerivedCipher, false, true},  // type-8 payloads are read code-free only
      {5, kCode5Cipher, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QString byCode = HashKey::decodeStr(c.cipher, kContentKey, kKey, c.code);
    // A null result is expected exactly where the code is refused, so a refusal can't pass as an
    // empty text.
    EXPECT_EQ(byCode.isNull(), !c.byCode);
    if (c.byCode) {
      EXPECT_EQ(byCode, kPlain);
    }
    // Compared as a bool because, for code 5, the only demand is that the plain text does not come
    // back, whether the result is null or some other text.
    EXPECT_EQ(HashKey::decodeStr(c.cipher, kContentKey, kKey) == kPlain, c.codeFree);
  }
  // Every number from 0 to 11 that is not a supported code, plus the negative of a supported one,
  // so a range check or a sign slip in the code selection would show.
  for (int code : {0, 1, 3, 4, 7, 9, 11, -6})
    EXPECT_TRUE(HashKey::decodeStr(kDerivedCipher, kContentKey, kKey, code).isNull()) << code;
}

TEST_F(HashKeyTest, UnsupportedCodesEncryptToNil) {
  for (int code : {0, 1, 3, 4, 7, 9, 11, -2})
    EXPECT_TRUE(HashKey::encodeStr(kPlain, kKey, kContentKey, code).isNull()) << code;
}

TEST_F(HashKeyTest, CiphertextParsingAndFailures) {
  // Line breaks, a missing "=" and stray characters (any outside the Base64 digits) are skipped.
  QString broken = kDerivedCipher;
  // Removes the final "=", leaving 43 characters. Each insertion that follows counts its position
  // in the text already lengthened by the one before.
  broken.chop(1);
  broken.insert(10, QStringLiteral("\r\n"));
  broken.insert(30, QStringLiteral(" *"));
  broken.insert(36, QString::fromUtf8("\u00e9\u4e16=-"));  // outside ASCII and Latin-1, "=" mid-way
  EXPECT_EQ(HashKey::decodeStr(broken, kContentKey, kKey), kPlain);

  // Only the first digit differs, 9 becoming 0, so just the first of the four key pieces changes.
  // That must be enough to spoil the result.
  const QString otherKey = QString(kKey).replace(0, 1, QStringLiteral("0"));
  // Each entry stops at a different stage: decoding, the block size, the padding, then the text
  // conversion. For example, 20 Base64 characters are 15 bytes, one short of a block.
  const QString failures[] = {
      QStringLiteral(""),                          // no content
      QStringLiteral("!!!"),                       // no Base64 digits
      kDerivedCipher.left(20),                     // not whole blocks
      QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA=="),  // one block, bad padding
      kNotUtf8Cipher,                              // plaintext not UTF-8
  };
  for (const QString& cipher : failures)
    EXPECT_TRUE(HashKey::decodeStr(cipher, kContentKey, kKey).isNull()) << cipher.toStdString();
  EXPECT_NE(HashKey::decodeStr(kDerivedCipher, kContentKey, otherKey), kPlain);
}

TEST_F(HashKeyTest, ArgumentChecksReturnNil) {
  // Lengths one below and one above the required 40, and one below 64. Lengths are compared
  // exactly; a key is neither cut nor filled up to fit.
  const QString c39 = kContentKey.left(39);
  const QString c41 = kContentKey + QStringLiteral("0");
  const QString k63 = kKey.left(63);
  struct Case {
    QString text, key, contentKey;
    int code;
  };
  const Case cases[] = {
      {QString(), kKey, kContentKey, 6},
      {kPlain, QString(), kContentKey, 6},
      {kPlain, kKey, QString(), 6},
      {kPlain, kKey, kContentKey, 0},
      {kPlain, kKey, c39, 6},
      {kPlain, kKey, c41, 6},
      {kPlain, k63, kContentKey, 6},
      {kPlain, k63, c39, 5},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(HashKey::encodeStr(c.text, c.key, c.contentKey, c.code).isNull());
    EXPECT_TRUE(HashKey::decodeStr(c.text, c.contentKey, c.key, c.code).isNull());
    // The row with code 0 has valid keys and fails only for its code, which the code-free form
    // does not take, so that row says nothing about it.
    if (c.code != 0) {
      EXPECT_TRUE(HashKey::decodeStr(c.text, c.contentKey, c.key).isNull());
    }
  }
}

TEST_F(HashKeyTest, RandomKeysAreLowerHexAndWorkUnderEveryCode) {
  const QString a = HashKey::createRandomAESKeyString();
  const QString b = HashKey::createRandomAESKeyString();
  // 64 digits is the key length that encodeStr accepts, so a generated key can be passed on
  // unchanged.
  EXPECT_TRUE(isLowerHex(a, 64)) << a.toStdString();
  EXPECT_NE(a, b);
  for (int code : {2, 5, 6, 8, 10}) {
    const QString cipher = HashKey::encodeStr(kPlain, a, kContentKey, code);
    ASSERT_FALSE(cipher.isNull()) << code;
    // Decryption by code refuses 8, so that ciphertext has to go back through the code-free form.
    const QString back =
        code == 8 ? HashKey::decodeStr(cipher, kContentKey, a) : HashKey::decodeStr(cipher, kContentKey, a, code);
    EXPECT_EQ(back, kPlain) << code;
  }
}

TEST_F(HashKeyTest, HybridKeyFromTheKeyAgreementEncryptsUnderCode10) {
  auto manager = BVPQManager::create();
  // The skip also leaves the test function, so nothing below runs with a null manager.
  if (!manager) GTEST_SKIP() << "no ML-KEM path on this system";
  const auto mine = manager->generateX25519KeyPair();
  const auto theirs = manager->generateX25519KeyPair();
  const auto kem = manager->generateKyberKeypair();
  ASSERT_TRUE(mine && theirs && kem);
  // One side's private key is combined with the other side's public key. Its result and the
  // encapsulated secret both go into the derivation below, as Base64 texts.
  const auto ecdh = manager->computeX25519SharedSecretWithPrivateKey(mine->value(QStringLiteral("privateKey")),
                                                                     theirs->value(QStringLiteral("publicKey")));
  const auto encap = manager->kemEncapsulateWithPublicKey(kem->value(QStringLiteral("publicKey")));
  ASSERT_TRUE(ecdh && encap);
  // A SHA-1 in hex has 40 digits, the exact length demanded of a content key, so the same value
  // serves both the derivation and the cipher.
  const QString contentKey = crypto::sha1(QStringLiteral("topic sender time receiver"));
  const QString key = manager->hkdfDeriveWithPqEncryptKey(
      QString::fromLatin1(ecdh->toBase64()),
      QString::fromLatin1(encap->value(QStringLiteral("shared_secret")).toBase64()), contentKey, QStringLiteral("3"));
  // Fatal on purpose: a key of another shape would make encodeStr return null, and the checks
  // below would then hide the real cause.
  ASSERT_TRUE(isLowerHex(key, 64));
  const QString cipher = HashKey::encodeStr(kPlain, key, contentKey, 10);
  EXPECT_EQ(HashKey::decodeStr(cipher, contentKey, key, 10), kPlain);
  EXPECT_EQ(HashKey::decodeStr(cipher, contentKey, key), kPlain);
}

TEST_F(HashKeyTest, DigestAndHexForms) {
  // This digest is written in upper-case hex, unlike the lower-case keys and dataToHexString.
  EXPECT_EQ(HashKey::md5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
  // All UTF-8 bytes count, unlike the text digests.
  EXPECT_EQ(HashKey::md5(QString::fromUtf8("\u00e9")), QStringLiteral("66DDCD97CFDEABB2F6FB8A999B4BC76F"));
  // The length is given because the first byte is zero; built from the bare literal, the array
  // would end before it. Each byte gives two digits, leading zero kept.
  EXPECT_EQ(HashKey::dataToHexString(QByteArray("\x00\xab", 2)), QStringLiteral("00ab"));
  EXPECT_EQ(HashKey::dataToHexString(QByteArray()), QStringLiteral(""));
}

TEST_F(HashKeyTest, KeyTableRule) {
  const QJsonArray entries = fixtureObject().value(QStringLiteral("messageKeyTable")).toArray();
  const QStringList table = HashKey::getKeyArray();
  ASSERT_EQ(table.size(), 100);
  EXPECT_EQ(table.at(0), entries.at(0).toString());
  EXPECT_EQ(table.at(99), entries.at(99).toString());

  // The number is the sum of the UTF-16 code units: 97 for "a" plus 98 for "b". The entry comes
  // from that sum modulo the table's 100 entries, so 195 picks entry 95, and the sum in decimal is
  // appended before hashing.
  EXPECT_EQ(HashKey::getTxtNum(QStringLiteral("ab")), 195);
  EXPECT_EQ(HashKey::getTxtNum(QString::fromUtf8("\u4e16")), 0x4e16);
  EXPECT_EQ(HashKey::getTxtNum(QString()), 0);
  EXPECT_EQ(HashKey::getGroupAESByAccountName(QStringLiteral("ab")),
            QStringLiteral("aafcd8da427778ef10adb8024dec664d4630038601f01380d1f65809d936d1da"));
  EXPECT_EQ(HashKey::getGroupAESByAccountName(QStringLiteral("ab")),
            crypto::sha256(table.at(95) + QStringLiteral("195")));
  // A sum past the 32-bit range wraps negative and still picks an entry.
  const QString huge(33000, QChar(0xffff));
  // 33,000 units of 65,535 add up to 2,162,655,000, which is past 2,147,483,647; less
  // 4,294,967,296 that is -2,132,312,296. Stored group keys depend on this wrap, so widening the
  // sum would change them for such names.
  EXPECT_EQ(HashKey::getTxtNum(huge), -2132312296);
  EXPECT_EQ(HashKey::getGroupAESByAccountName(huge),
            QStringLiteral("ec3ec7cf6b345fedf894a6e32985e90765e50e6d7b4b2540eb3f2337fc129438"));
}

TEST_F(HashKeyTest, FixedContentKeysComeFromTheDeploymentTexts) {
  EXPECT_EQ(HashKey::safeboxHashContentKey(), QStringLiteral("2e6e4918e17603ecc5d66a130edf30987e74d48a"));
  EXPECT_EQ(HashKey::pqHashContentKey(), QStringLiteral("ecfbec7adb7bf957c58496f5fc4b2ae5fede6915"));
}

TEST_F(HashKeyTest, MissingDeploymentDataFailsClosed) {
  const QString path = testsupport::freshDir(QStringLiteral("hashkey")) + QStringLiteral("/partial.json");
  QJsonObject partial = fixtureObject();
  QJsonArray shortTable = partial.value(QStringLiteral("messageCipherIvDigits")).toArray();
  // One IV row fewer means one IV digit fewer. The key table is still whole, yet the derivation
  // must give nothing at all rather than a key with a short IV.
  shortTable.removeLast();
  partial.insert(QStringLiteral("messageCipherIvDigits"), shortTable);
  QJsonArray badKeyDigits = partial.value(QStringLiteral("messageCipherKeyDigits")).toArray();
  partial.remove(QStringLiteral("messageKeyTable"));
  partial.remove(QStringLiteral("pqContentKeyText"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(partial).toJson());
  // Closing flushes the buffered text, so the whole document is on disk before the settings are
  // read from it.
  file.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(path));

  EXPECT_TRUE(HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey).isEmpty());
  EXPECT_TRUE(HashKey::encodeStr(kPlain, kKey, kContentKey, 6).isNull());
  EXPECT_TRUE(HashKey::decodeStr(kDerivedCipher, kContentKey, kKey).isNull());
  // Code 5 needs no table.
  EXPECT_EQ(HashKey::encodeStr(kPlain, kKey, kContentKey, 5), kCode5Cipher);
  EXPECT_TRUE(HashKey::getKeyArray().isEmpty());
  EXPECT_TRUE(HashKey::getGroupAESByAccountName(QStringLiteral("ab")).isNull());
  EXPECT_TRUE(HashKey::pqHashContentKey().isNull());
  // Its text was left in the settings, so each missing entry disables only what depends on it.
  EXPECT_FALSE(HashKey::safeboxHashContentKey().isNull());

  // A digest index out of range is refused, not read past.
  badKeyDigits[0] = QJsonArray{4, 0};
  // Starts again from the full fixture, so the bad row is the only thing that can make the
  // derivation fail. A row is a digest index and a position; the digests are numbered 0 to 3,
  // which makes 4 the first index past the end.
  partial = fixtureObject();
  partial.insert(QStringLiteral("messageCipherKeyDigits"), badKeyDigits);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QJsonDocument(partial).toJson());
  file.close();
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(path));
  EXPECT_TRUE(HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey).isEmpty());
}

// Writes a settings file and returns its path, or a null string if it can't be opened. It returns
// a value, so it can't use the ASSERT macros and leaves the check to its caller. The file is
// closed when the function ends, so the caller finds it complete.
QString writeSettings(const QJsonObject& settings, const QString& name) {
  const QString path = testsupport::freshDir(QStringLiteral("hashkey")) + QLatin1Char('/') + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QString();
  file.write(QJsonDocument(settings).toJson());
  return path;
}

// The cipher keeps the parsed selection tables; replacing the settings must reach every thread
// that has already used them, and going back must give the old key again.
TEST_F(HashKeyTest, ReplacingTheSettingsChangesTheDerivedKeyOnEveryThread) {
  QJsonObject swapped = fixtureObject();
  QJsonArray keyDigits = swapped.value(QStringLiteral("messageCipherKeyDigits")).toArray();
  const QJsonValue first = keyDigits.at(0);
  // Row n of the table supplies digit n of the key, so exchanging rows 0 and 1 exchanges the first
  // two digits: "b6..." becomes "6b...".
  keyDigits[0] = keyDigits.at(1);
  keyDigits[1] = first;
  swapped.insert(QStringLiteral("messageCipherKeyDigits"), keyDigits);
  const QString swappedPath = writeSettings(swapped, QStringLiteral("swapped.json"));
  ASSERT_FALSE(swappedPath.isEmpty());
  // The first two digits of the key trade places; the IV is untouched.
  QString swappedKey = kDerivedKey;
  std::swap(swappedKey[0], swappedKey[1]);
  // If the two digits were equal, the exchange would change nothing and the rest of the test would
  // prove nothing.
  ASSERT_NE(swappedKey, kDerivedKey);

  std::mutex mutex;
  std::condition_variable changed;
  // Orders the two threads: the worker sets 1 once it has derived a key under the old settings,
  // and the main thread sets 2 once it has replaced them.
  int step = 0;
  QString workerBefore, workerAfter;
  // The same thread derives before and after the change, because a thread that starts only
  // afterwards would never hold old tables. The locals it captures by reference must outlive it,
  // which the join ensures.
  std::thread worker([&] {
    workerBefore = HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey).value(QStringLiteral("msgEncodeKey"));
    std::unique_lock lock(mutex);
    step = 1;
    changed.notify_all();
    // The condition is tested before sleeping and after each wake-up, so neither an early
    // notification nor a spurious one breaks the order.
    changed.wait(lock, [&] { return step == 2; });
    workerAfter = HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey).value(QStringLiteral("msgEncodeKey"));
  });
  // Makes the main thread use the old tables too, so the checks after the join cover a change seen
  // from this thread as well.
  EXPECT_EQ(HashKey::encodeStr(kPlain, kKey, kContentKey, 6), kDerivedCipher);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return step == 1; });
    // Not a fatal check: leaving the function here would destroy a thread that is still joinable,
    // which ends the process, and the worker would never be told to go on.
    EXPECT_TRUE(platform::Deployment::overrideConfigurationFile(swappedPath));
    step = 2;
    changed.notify_all();
  }
  // The worker's two results may be read only after this, since they are written without any other
  // ordering towards this thread.
  worker.join();
  EXPECT_EQ(workerBefore, kDerivedKey);
  EXPECT_EQ(workerAfter, swappedKey);

  const auto map = HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey);
  EXPECT_EQ(map.value(QStringLiteral("msgEncodeKey")), swappedKey);
  EXPECT_EQ(map.value(QStringLiteral("iv")), kDerivedIv);
  const QString sealed = HashKey::encodeStr(kPlain, kKey, kContentKey, 6);
  EXPECT_FALSE(sealed.isNull());
  EXPECT_NE(sealed, kDerivedCipher);
  // A ciphertext made under the old tables no longer opens, which shows that decryption follows
  // the new settings as well as encryption.
  EXPECT_NE(HashKey::decodeStr(kDerivedCipher, kContentKey, kKey), kPlain);
  EXPECT_EQ(HashKey::decodeStr(sealed, kContentKey, kKey), kPlain);

  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(fixturePath()));
  EXPECT_EQ(HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey).value(QStringLiteral("msgEncodeKey")),
            kDerivedKey);
  EXPECT_EQ(HashKey::encodeStr(kPlain, kKey, kContentKey, 6), kDerivedCipher);
}

// The same key and content-key objects are read by several threads at once (constants, keys held
// by records), so the cipher must only read them. Literal and raw-data texts have no storage of
// their own: a call that quietly detaches one (as QString::utf16() does) writes into an object
// another thread may be reading, which gave wrong keys when two threads first used one together.
TEST_F(HashKeyTest, CipherOnlyReadsTheTextsItIsGiven) {
  // The same values as the constants above, held in static arrays because a QString made from raw
  // data points at its characters without copying them. Each array also holds a closing zero,
  // which the lengths passed below leave out.
  static constexpr char16_t keyChars[] = u"98751086269be85381d2ed3c02224ac8bbaa9a379560d1531433ff10c4983da5";
  static constexpr char16_t contentChars[] = u"72b5170f48a23acc8a26a6e097042ff398841feb";
  static constexpr char16_t cipherChars[] = u"Aq/dJIXYdka1jxC+aAc4BgPzLREtjyOboA6enMoHBKw=";
  const auto borrowed = [](const char16_t* chars, qsizetype size) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(chars), size);
  };
  const struct {
    const char* what;
    // Every case receives its texts in this one order, and each lambda rearranges them for the
    // function it calls.
    std::function<QString(const QString& text, const QString& contentKey, const QString& key)> call;
    QString expected;
  } cases[] = {
      {"derived key",
       [](const QString&, const QString& c, const QString& k) {
         return HashKey::findMsgEncodeKeyAndIVFromHashKey(c, k).value(QStringLiteral("msgEncodeKey"));
       },
       kDerivedKey},
      {"encrypt by code",
       [](const QString&, const QString& c, const QString& k) { return HashKey::encodeStr(kPlain, k, c, 6); },
       kDerivedCipher},
      {"decrypt by code",
       [](const QString& t, const QString& c, const QString& k) { return HashKey::decodeStr(t, c, k, 2); }, kPlain},
      {"decrypt code-free",
       [](const QString& t, const QString& c, const QString& k) { return HashKey::decodeStr(t, c, k); }, kPlain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New borrowed strings for each case, so a detach caused by one call can't go unnoticed or be
    // blamed on the next.
    const QString text = borrowed(cipherChars, 44);
    const QString contentKey = borrowed(contentChars, 40);
    const QString key = borrowed(keyChars, 64);
    EXPECT_EQ(c.call(text, contentKey, key), c.expected);
    // constData never detaches, so an address equal to the array's proves that the call left the
    // string on its borrowed characters. A copy would hold the same text at another address, and
    // comparing the texts would miss it.
    EXPECT_EQ(key.constData(), reinterpret_cast<const QChar*>(keyChars));
    EXPECT_EQ(contentKey.constData(), reinterpret_cast<const QChar*>(contentChars));
    EXPECT_EQ(text.constData(), reinterpret_cast<const QChar*>(cipherChars));
  }
}

// Keys outside ASCII (no caller makes them, but any text of the right length is taken) are cut
// and digested as texts: UTF-8 cut to the piece's UTF-16 length, digits picked by the tables.
TEST_F(HashKeyTest, NonAsciiKeysDeriveFromTheirTextDigests) {
  const QJsonObject fixture = fixtureObject();
  // Rebuilds the expected value independently of the cipher: each row names a digest and a
  // position in it, and contributes that one character. The reference to an array of four keeps
  // the number of digests in the type.
  const auto pick = [](const QJsonArray& table, const QString(&digests)[4]) {
    QString out;
    for (const QJsonValue& row : table)
      out.append(digests[row.toArray().at(0).toInt()].at(row.toArray().at(1).toInt()));
    return out;
  };
  // The replaced positions fall in different pieces: 5 in the first, 40 in the third and 63 in the
  // last. Position 12 of the content key, changed below, belongs to the second.
  const QString keys[] = {
      QString(kKey).replace(5, 1, QChar(0x00e9)).replace(40, 1, QChar(0x4e16)),
      QString(kKey).replace(63, 1, QChar(0x00ff)),
  };
  const QString contentKeys[] = {kContentKey, QString(kContentKey).replace(12, 1, QChar(0x00e9))};
  for (const QString& key : keys) {
    for (const QString& contentKey : contentKeys) {
      ASSERT_EQ(key.size(), 64);
      ASSERT_EQ(contentKey.size(), 40);
      QString digests[4];
      // Piece i joins 16 characters of the key and 10 of the content key. For i = 2 that is key 32
      // to 47 and content key 20 to 29, 26 characters whose SHA-1 gives 40 digits to pick from.
      for (int i = 0; i < 4; ++i) digests[i] = crypto::sha1(key.mid(i * 16, 16) + contentKey.mid(i * 10, 10));
      const auto map = HashKey::findMsgEncodeKeyAndIVFromHashKey(contentKey, key);
      EXPECT_EQ(map.value(QStringLiteral("msgEncodeKey")),
                pick(fixture.value(QStringLiteral("messageCipherKeyDigits")).toArray(), digests));
      EXPECT_EQ(map.value(QStringLiteral("iv")),
                pick(fixture.value(QStringLiteral("messageCipherIvDigits")).toArray(), digests));
      const QString sealed = HashKey::encodeStr(kPlain, key, contentKey, 2);
      EXPECT_EQ(HashKey::decodeStr(sealed, contentKey, key), kPlain);
    }
  }
}

// The settings this deployment ships have the shape every client relies on.
TEST(HashKeyDeploymentTest, CompiledInSettingsHaveTheSharedShapes) {
  // This test has no fixture class to set things up, so it clears any override itself.
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(QString()));
  const QStringList table = HashKey::getKeyArray();
  ASSERT_EQ(table.size(), 100);
  // Table entries may use any lower-case letter, not just hex digits; they are hashed as text and
  // not decoded.
  static const QRegularExpression entryForm(QStringLiteral("^[a-z0-9]{64}$"));
  for (const QString& entry : table) EXPECT_TRUE(entryForm.match(entry).hasMatch()) << entry.toStdString();

  const auto digestsUsed = [](const QString& setting, int count) {
    const QVariantList rows = platform::Deployment::objectForKey(setting).toList();
    EXPECT_EQ(rows.size(), count) << setting.toStdString();
    QSet<int> used;
    // A row that is empty or not a list counts as digest 0 here and does not stop the test.
    for (const QVariant& row : rows) used.insert(row.toList().value(0).toInt());
    return used;
  };
  // All four digests have to occur. If one were never picked, its part of the key and content key
  // would have no influence on the result.
  EXPECT_EQ(digestsUsed(QStringLiteral("messageCipherKeyDigits"), 64), (QSet<int>{0, 1, 2, 3}));
  EXPECT_EQ(digestsUsed(QStringLiteral("messageCipherIvDigits"), 32), (QSet<int>{0, 1, 2, 3}));
  const auto map = HashKey::findMsgEncodeKeyAndIVFromHashKey(kContentKey, kKey);
  // Only the shape is checked, as the values depend on the tables this deployment ships.
  EXPECT_TRUE(isLowerHex(map.value(QStringLiteral("msgEncodeKey")), 64));
  EXPECT_TRUE(isLowerHex(map.value(QStringLiteral("iv")), 32));

  static const QRegularExpression letters(QStringLiteral("^[A-Za-z]*$"));
  const QString safebox = platform::Deployment::stringForKey(QStringLiteral("safeboxContentKeyText"));
  const QString pq = platform::Deployment::stringForKey(QStringLiteral("pqContentKeyText"));
  // The letters pattern also matches an empty text, so the exact sizes are what catches a missing
  // setting.
  EXPECT_EQ(safebox.size(), 19);
  EXPECT_EQ(pq.size(), 17);
  EXPECT_TRUE(letters.match(safebox).hasMatch() && letters.match(pq).hasMatch());
  EXPECT_TRUE(isLowerHex(HashKey::safeboxHashContentKey(), 40));
  EXPECT_TRUE(isLowerHex(HashKey::pqHashContentKey(), 40));
}

}  // namespace
