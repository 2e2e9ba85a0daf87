#include "core/crypto/Digest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <functional>

#include "common/TestSupport.h"
#include "core/crypto/HashKey.h"
#include "platform/Deployment.h"

namespace {

using DigestFn = std::function<QString(const QString&)>;

struct DigestCase {
  const char* name;
  DigestFn fn;
  int digits;
  const char* abc;        // digest of "abc"
  const char* empty;      // digest of no bytes
  const char* byteC3;     // digest of the single byte 0xC3
  const char* aC3A9;      // digest of the bytes 61 C3 A9
  const char* bytesF09F;  // digest of the bytes F0 9F
};

const DigestCase kCases[] = {
    {"sha1", crypto::sha1, 40, "a9993e364706816aba3e25717850c26c9cd0d89d", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "8bf7b464aaa2c2b536aa1d76a1297c19155f5603", "c6324935eb63d2b03c64e9b9e57f98134ef8bea8",
     "a7a0a1687c49ddb64ba33c762c8b12cd2fd99ca7"},
    {"sha224", crypto::sha224, 56, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
     "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
     "d82a2abcec72bf6f5b7085ac1e793c66ddc7102186c519b2fb019c97",
     "9aa481852f84a1dde3eef01d4b72b8b02aca7dfdd19ac4b25bec07e7",
     "22460459b26ae169aa00a6fd8b322e2beeaa3cabeaf5effce2dfb22a"},
    {"sha256", crypto::sha256, 64, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ae3f4619b0413d70d3004b9131c3752153074e45725be13b9a148978895e359e",
     "561951c2b8c47984b8b4b8ae1f173a03d9c703f66cf36f145e27bc6145499f74",
     "3c1c36c746e9b9106e77cfc2ede3374d38a883e23fbcd3b20023e326008c5434"},
    {"sha384", crypto::sha384, 96,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
     "ec0703f339b6572fe781a307793af8275071daaf171fe0a5d81dbff05409f3c4d2ca75dc0e45e482fbce8b0c496b535d",
     "aeac33598aa2d7528c5bcd5d3f066af898e645add241f4be7b5f3ae53789b9155c9a7e2e53be9bcec75ff5e85f68e824",
     "f4cd7522946bf5f074ca6df0bd7401a6951f4ab16ba3bafcb03160d49b41e4a8bad61f84fea0fe6faf312185f176a5d5"},
    {"sha512", crypto::sha512, 128,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2"
     "a9ac94fa54ca49f",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a"
     "538327af927da3e",
     "60313f8521d3016916d876f7ad11cf42a30dfd4ff9bc557f1e2f90e0d37c56b76ab5e42c8a16db20c18086b0d769c08542429c262cc21ee4f"
     "ba02bfc689a4797",
     "3907aac6e55fd4d02257edfc6398eb0c1e8543c66d297b5052cbee7a2fa43a969abe629a540338a226f3e003a05f40b0d283a4535d92755b8"
     "fb86b3f9bb51689",
     "e2efa99aa4fa4293082f0022745b53a4e0c0e1a64ca90002e5ef183141b90fdfd8feabab03902fdaddb8fe6f37a836e3e38810bf107728ab5"
     "0bcf17f17c9ad66"},
};

TEST(DigestTest, AsciiTextGivesTheStandardDigestInLowerCaseHex) {
  for (const DigestCase& c : kCases) {
    const QString abc = c.fn(QStringLiteral("abc"));
    EXPECT_EQ(abc, QString::fromLatin1(c.abc)) << c.name;
    EXPECT_EQ(abc.size(), c.digits) << c.name;
    EXPECT_EQ(c.fn(QString()), QString::fromLatin1(c.empty)) << c.name;
    EXPECT_EQ(c.fn(QStringLiteral("")), QString::fromLatin1(c.empty)) << c.name;
  }
}

// Only as many UTF-8 bytes as the text has UTF-16 code units are digested.
TEST(DigestTest, NonAsciiTextDigestsOnlyTheLeadingUtf8Bytes) {
  const QString eAcute = QString(QChar(0x00E9));                            // UTF-8 C3 A9, one unit
  const QString aEAcuteHan = QStringLiteral("a") + eAcute + QChar(0x4E2D);  // 61 C3 A9 E4 B8 AD, three units
  const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");           // F0 9F 98 80, two units
  for (const DigestCase& c : kCases) {
    EXPECT_EQ(c.fn(eAcute), QString::fromLatin1(c.byteC3)) << c.name;
    EXPECT_EQ(c.fn(aEAcuteHan), QString::fromLatin1(c.aC3A9)) << c.name;
    EXPECT_EQ(c.fn(grinning), QString::fromLatin1(c.bytesF09F)) << c.name;
  }
}

TEST(DigestTest, HexToBytesReadsWholePairs) {
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {"0aff", QByteArray("\x0a\xff", 2)},
      {"0AFF", QByteArray("\x0a\xff", 2)},
      {"0aFf", QByteArray("\x0a\xff", 2)},
      {"0af", QByteArray("\x0a", 1)},  // the unpaired last digit is ignored
      {"f", QByteArray()},
      {"", QByteArray()},
      {QString(), QByteArray()},
      {"00017f80", QByteArray("\x00\x01\x7f\x80", 4)},
      {"0123456789abcdef", QByteArray::fromHex("0123456789abcdef")},
  };
  for (const auto& c : cases) EXPECT_EQ(crypto::hexToBytes(c.text), c.bytes) << qPrintable(c.text);

  // Digests read back to their bytes.
  EXPECT_EQ(crypto::hexToBytes(crypto::sha256("abc")).toHex(), QByteArray(kCases[2].abc));
  EXPECT_EQ(crypto::hexToBytes(crypto::sha256("abc")).size(), 32);
}

TEST(DigestTest, HexToBytesKeepsPlacesForPairsThatAreNotHex) {
  EXPECT_EQ(crypto::hexToBytes("zz0a"), QByteArray("\x00\x0a", 2));
  EXPECT_EQ(crypto::hexToBytes("0g7f"), QByteArray("\x00\x7f", 2));
}

// A crypto library without a usable digest must not stop the program, nor hand out a made-up
// digest: every digest is null, and the cipher refuses to derive a key instead of encrypting.
// OpenSSL reads its configuration at start-up, so a child process runs with one that loads only
// the provider that offers no algorithms.
TEST(DigestTest, AFailingDigestIsANullTextAndTheCipherRefuses) {
  const QString dir = testsupport::freshDir(QStringLiteral("digest-failure"));
  QFile config(dir + QStringLiteral("/openssl.cnf"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(
      "openssl_conf = openssl_init\n[openssl_init]\nproviders = provider_sect\n"
      "[provider_sect]\nnull = null_sect\n[null_sect]\nactivate = 1\n");
  config.close();

  const QString output = testsupport::runChildTest(
      QStringLiteral("DigestFailureChild.*"), {{QStringLiteral("OPENSSL_CONF"), config.fileName()},
                                               {QStringLiteral("DNMR_DIGEST_FAILURE_CHILD"), QStringLiteral("1")}});
  // The cipher stopped at the key derivation, before any encryption.
  EXPECT_TRUE(output.contains(QStringLiteral("message cipher digest failed"))) << qPrintable(output);
}

TEST(DigestFailureChild, EveryDigestIsNullAndNothingIsEncrypted) {
  if (qEnvironmentVariable("DNMR_DIGEST_FAILURE_CHILD").isEmpty())
    GTEST_SKIP() << "runs as the child of AFailingDigestIsANullTextAndTheCipherRefuses";
  for (const DigestCase& c : kCases) EXPECT_TRUE(c.fn(QStringLiteral("abc")).isNull()) << c.name;
  ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
      testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
  const QString key = QStringLiteral("98751086269be85381d2ed3c02224ac8bbaa9a379560d1531433ff10c4983da5");
  const QString contentKey = QStringLiteral("72b5170f48a23acc8a26a6e097042ff398841feb");
  EXPECT_TRUE(HashKey::findMsgEncodeKeyAndIVFromHashKey(contentKey, key).isEmpty());
  for (int code : {2, 5, 6, 8, 10})
    EXPECT_TRUE(HashKey::encodeStr(QStringLiteral("{}"), key, contentKey, code).isNull()) << code;
  EXPECT_TRUE(HashKey::md5(QStringLiteral("abc")).isNull());
  EXPECT_TRUE(HashKey::createRandomAESKeyString().isNull());
  EXPECT_TRUE(HashKey::getGroupAESByAccountName(QStringLiteral("ab")).isNull());
  EXPECT_TRUE(HashKey::pqHashContentKey().isNull());
  EXPECT_TRUE(HashKey::safeboxHashContentKey().isNull());
  platform::Deployment::overrideConfigurationFile(QString());
}

}  // namespace
