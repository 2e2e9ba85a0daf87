/*
 * Checks the X25519 agreement, the HKDF derivation, the ML-KEM exchange and the AES-GCM box, by
 * published vectors where they exist and by round trips elsewhere. The two agreed secrets travel
 * as Base64 text into one derivation, which answers with the message key as hex text. Refused
 * input shows as an empty optional, or as a null string from the message key derivation. The
 * sealing functions stand apart from the manager and take the key directly.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/crypto/BVPQManager.h"

namespace {

// fromHex skips characters that are not hex digits instead of failing, so a mistyped constant
// would turn up as a shorter or shifted array.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// RFC 7748, section 6.1.
const QByteArray kAlicePrivate = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
const QByteArray kAlicePublic = hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const QByteArray kBobPrivate = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const QByteArray kBobPublic = hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
const QByteArray kShared = hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

// A contact's two secrets in their stored form: the RFC 7748 secret and the bytes 1..32.
const QString kEcdhSecret = QStringLiteral("Sl5tY4ZSZgErkyy7lKHXEeF+WdiG6Q0ihaLpIL9UR2J=");
const QString kKemSecret = QStringLiteral("AQBPDPPGJosQGbeWIF8RUIWUAkTEOslSROadLV6rVfP=");
// Handed to the derivation as text; changing just its first character must change the message key.
const QString kContentKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// GoogleTest builds a new fixture object for each test, so a manager that one test has cleaned up
// never reaches another.
class BVPQManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = BVPQManager::create();
    // A fatal failure in SetUp keeps the test body from running, which is why the bodies use the
    // manager without checking it.
    ASSERT_NE(manager, nullptr);
  }
  std::unique_ptr<BVPQManager> manager;
};

TEST_F(BVPQManagerTest, X25519MatchesRfc7748BothWays) {
  EXPECT_EQ(manager->computeX25519SharedSecretWithPrivateKey(kAlicePrivate, kBobPublic), kShared);
  EXPECT_EQ(manager->computeX25519SharedSecretWithPrivateKey(kBobPrivate, kAlicePublic), kShared);
  // The text overload takes the same keys as Base64 and must reach the same bytes as the raw one.
  EXPECT_EQ(manager->computeX25519SharedSecretWithPrivateKeyStr(QString::fromLatin1(kAlicePrivate.toBase64()),
                                                                QString::fromLatin1(kBobPublic.toBase64())),
            kShared);
}

TEST_F(BVPQManagerTest, GeneratedX25519PairsAgree) {
  auto a = manager->generateX25519KeyPair();
  auto b = manager->generateX25519KeyPair();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->keys(), (QStringList{"privateKey", "publicKey"}));
  EXPECT_EQ(a->value("publicKey").size(), 32);
  EXPECT_EQ(a->value("privateKey").size(), 32);
  // Guards against a generator that hands out the same pair each time, which the agreement below
  // would not notice.
  EXPECT_NE(a->value("privateKey"), b->value("privateKey"));
  auto ab = manager->computeX25519SharedSecretWithPrivateKey(a->value("privateKey"), b->value("publicKey"));
  auto ba = manager->computeX25519SharedSecretWithPrivateKey(b->value("privateKey"), a->value("publicKey"));
  // Reading an empty optional is undefined behaviour, so the test has to stop here if either side
  // failed.
  ASSERT_TRUE(ab && ba);
  EXPECT_EQ(ab->size(), 32);
  EXPECT_EQ(*ab, *ba);
}

TEST_F(BVPQManagerTest, X25519RefusesBadKeys) {
  const QByteArray zeroPoint(32, '\0');  // low-order point: the agreement gives all zeros
  struct Case {
    const char* name;
    QByteArray privateKey;
    QByteArray publicKey;
  } cases[] = {
      {"31-byte private", kAlicePrivate.left(31), kBobPublic},
      {"33-byte private", kAlicePrivate + '\x01', kBobPublic},
      {"31-byte public", kAlicePrivate, kBobPublic.left(31)},
      {"33-byte public", kAlicePrivate, kBobPublic + '\x01'},
      {"empty", QByteArray(), QByteArray()},
      {"low-order public", kAlicePrivate, zeroPoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(manager->computeX25519SharedSecretWithPrivateKey(c.privateKey, c.publicKey).has_value());
  }

  // Each bad text is tried once as the public and once as the private key, with a valid partner,
  // so the refusal can only come from the bad one.
  const QString good = QString::fromLatin1(kBobPublic.toBase64());
  const QString own = QString::fromLatin1(kAlicePrivate.toBase64());
  // The second text is a valid 32-byte secret with a * put in. Qt's default Base64 decoding would
  // skip the star and give 32 good-looking bytes, so the decoding has to be strict. The third
  // decodes well but to 31 bytes.
  for (const QString& bad :
       {QStringLiteral("not base64 !!"), QStringLiteral("Sl2dW6TO*LeFyjjv0gDUPJeB+IclH0Z4zdvCbPB4WF0I="),
        QString::fromLatin1(kBobPublic.left(31).toBase64()), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_FALSE(manager->computeX25519SharedSecretWithPrivateKeyStr(own, bad).has_value());
    EXPECT_FALSE(manager->computeX25519SharedSecretWithPrivateKeyStr(bad, good).has_value());
  }
}

// HKDF does not mix the output length into its result, so a 32-byte key equals the start of the
// longer published output.
TEST_F(BVPQManagerTest, HkdfMatchesRfc5869) {
  const QByteArray ikm(22, '\x0b');
  // Test case 1 (first 32 of its 42 bytes) and test case 3 (empty salt and info).
  EXPECT_EQ(manager->hkdfDeriveWithSharedSecrets({ikm}, hex("000102030405060708090a0b0c"), hex("f09d82478f0519d27ef4")),
            hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"));
  EXPECT_EQ(manager->hkdfDeriveWithSharedSecrets({ikm}, QByteArray(), QByteArray()),
            hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"));
}

TEST_F(BVPQManagerTest, HkdfConcatenatesTheListInOrder) {
  const QByteArray x = hex("00112233"), y = hex("aabbccddeeff");
  const QByteArray salt("salt"), info("key_version1");
  auto split = manager->hkdfDeriveWithSharedSecrets({x, y}, salt, info);
  ASSERT_TRUE(split.has_value());
  // The 4 and 6 bytes are joined into 10 with no mark between them, so any other split of the same
  // bytes gives the same key.
  EXPECT_EQ(split, manager->hkdfDeriveWithSharedSecrets({x + y}, salt, info));
  EXPECT_NE(split, manager->hkdfDeriveWithSharedSecrets({y, x}, salt, info));
  // Empty input key material is still a derivation.
  auto empty = manager->hkdfDeriveWithSharedSecrets({}, salt, info);
  // An empty list must not be taken for a failure: the optional has to hold a full 32-byte key.
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), 32);
}

// Expected keys computed independently (HMAC-SHA256 HKDF) from the fixture secrets.
TEST_F(BVPQManagerTest, MessageKeyFromContactSecrets) {
  struct Case {
    const char* name;
    QString ecdh;
    QString kem;
    QString version;
    const char* expected;
  } cases[] = {
      {"version 1", kEcdhSecret, kKemSecret, "1", "6b4663eab06199cbbbe629ae17d76deac6cf1458d9cb1524de02423c80f62c25"},
      {"other version text", kEcdhSecret, kKemSecret, "27",
       "8313614c154e25bdeefc377d29770a7602e1580d451a1b3344f3b285c16c0fbc"},
      {"empty ML-KEM secret", kEcdhSecret, "", "1", "6b2790749db8bec8dfa9c6ad7a8ea76dfed4fe123d2ab880903bec4bb12d603d"},
      {"both secrets empty", "", "", "1", "68f28f25030b4a89d83d3d4b4dcb8842655df1bc5bb13506214683797cb1d5cc"},
  };
  // The expected values are compared as text, so the letter case of the hex digits counts too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager->hkdfDeriveWithPqEncryptKey(c.ecdh, c.kem, kContentKey, c.version),
              QString::fromLatin1(c.expected));
  }
}

TEST_F(BVPQManagerTest, MessageKeyDependsOnOrderSaltAndSecrets) {
  const QString key = manager->hkdfDeriveWithPqEncryptKey(kEcdhSecret, kKemSecret, kContentKey, "1");
  // 32 key bytes make 64 lower-case hex digits; upper case or a shorter key fails the pattern.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(key).hasMatch()) << key.toStdString();
  // The two secrets are not interchangeable: both parties must pass the X25519 secret first and
  // the ML-KEM secret second.
  EXPECT_NE(key, manager->hkdfDeriveWithPqEncryptKey(kKemSecret, kEcdhSecret, kContentKey, "1"));
  EXPECT_NE(key, manager->hkdfDeriveWithPqEncryptKey(kEcdhSecret, kKemSecret,
                                                     "1123456789abcdef0123456789abcdef01234567", "1"));
  // A stored secret that is not Base64 gives no key rather than one from garbage.
  EXPECT_TRUE(manager->hkdfDeriveWithPqEncryptKey("%%%", kKemSecret, kContentKey, "1").isNull());
  // Without its line break this text would be valid Base64, so even whitespace inside a stored
  // secret is refused. The check is for null, which marks a failure.
  EXPECT_TRUE(manager->hkdfDeriveWithPqEncryptKey(kEcdhSecret, "AQID\nBAUG", kContentKey, "1").isNull());
}

TEST_F(BVPQManagerTest, KemRoundTripThroughTheManager) {
  auto pair = manager->generateKyberKeypair();
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->keys(), (QStringList{"private", "publicKey"}));
  // 1568 and 3168 bytes are the key sizes of ML-KEM-1024, and its ciphertext also has 1568; a
  // different parameter set would fail here.
  EXPECT_EQ(pair->value("publicKey").size(), 1568);
  EXPECT_EQ(pair->value("private").size(), 3168);

  auto sent = manager->kemEncapsulateWithPublicKey(pair->value("publicKey"));
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->keys(), (QStringList{"ciphertext", "shared_secret"}));
  EXPECT_EQ(sent->value("ciphertext").size(), 1568);
  EXPECT_EQ(sent->value("shared_secret").size(), 32);
  // The receiver needs only the ciphertext and its own private key; the shared secret itself is
  // never sent.
  auto received = manager->kemDecapsulateWithCiphertext(sent->value("ciphertext"), pair->value("private"));
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, sent->value("shared_secret"));

  // A second manager (the other party) derives the same message key from the same secrets.
  auto other = BVPQManager::create();
  ASSERT_NE(other, nullptr);
  auto x = manager->generateX25519KeyPair();
  auto y = other->generateX25519KeyPair();
  ASSERT_TRUE(x && y);
  auto mine = manager->computeX25519SharedSecretWithPrivateKey(x->value("privateKey"), y->value("publicKey"));
  auto theirs = other->computeX25519SharedSecretWithPrivateKey(y->value("privateKey"), x->value("publicKey"));
  ASSERT_TRUE(mine && theirs);
  // One side derives from the decapsulated secret and the other from the encapsulated one, so the
  // final comparison covers both halves of the exchange.
  const QString kemText = QString::fromLatin1(received->toBase64());
  EXPECT_EQ(manager->hkdfDeriveWithPqEncryptKey(QString::fromLatin1(mine->toBase64()),
                                                QString::fromLatin1(sent->value("shared_secret").toBase64()),
                                                kContentKey, "1"),
            other->hkdfDeriveWithPqEncryptKey(QString::fromLatin1(theirs->toBase64()), kemText, kContentKey, "1"));
}

TEST_F(BVPQManagerTest, CleanupStopsOnlyTheKem) {
  auto pair = manager->generateKyberKeypair();
  ASSERT_TRUE(pair.has_value());
  auto sent = manager->kemEncapsulateWithPublicKey(pair->value("publicKey"));
  ASSERT_TRUE(sent.has_value());

  manager->cleanup();
  // The second call shows that cleaning up twice does no harm.
  manager->cleanup();
  // Only one stdout capture may run at a time, so each must be ended by GetCapturedStdout before
  // the next begins.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(manager->generateKyberKeypair().has_value());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("❌ Keypair generation failed"), std::string::npos);
  EXPECT_FALSE(manager->kemEncapsulateWithPublicKey(pair->value("publicKey")).has_value());
  EXPECT_FALSE(manager->kemDecapsulateWithCiphertext(sent->value("ciphertext"), pair->value("private")).has_value());

  // The agreement and the derivation must still give the known values, as they do not depend on
  // the KEM's state.
  EXPECT_EQ(manager->computeX25519SharedSecretWithPrivateKey(kAlicePrivate, kBobPublic), kShared);
  EXPECT_EQ(manager->hkdfDeriveWithPqEncryptKey(kEcdhSecret, kKemSecret, kContentKey, "1"),
            QStringLiteral("6b4663eab06199cbbbe629ae17d76deac6cf1458d9cb1524de02423c80f62c25"));
}

TEST(PQAesGcmTest, RoundTripAndTampering) {
  const QByteArray key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const QByteArray text("Group key change test message");
  auto box = pqcrypto::sealAesGcm(key, text);
  ASSERT_TRUE(box.has_value());
  // A box is the 12-byte nonce, the ciphertext, as long as the text, and the 16-byte tag: 12 + 29
  // + 16 = 57 bytes here.
  ASSERT_EQ(box->size(), 12 + text.size() + 16);
  EXPECT_EQ(pqcrypto::openAesGcm(key, *box), text);
  EXPECT_NE(pqcrypto::sealAesGcm(key, text), box) << "each box needs a fresh nonce";

  // Works on a copy, so the cases don't add up. XOR with 1 always changes the byte; index 0 lies
  // in the nonce, 12 is the first ciphertext byte and 56 the last of the tag.
  auto flip = [&](int index) {
    QByteArray changed = *box;
    changed[index] = static_cast<char>(changed[index] ^ 0x01);
    return changed;
  };
  QByteArray otherKey = key;
  otherKey[0] = '\x7f';
  struct Case {
    const char* name;
    QByteArray key;
    QByteArray box;
  } cases[] = {
      {"changed nonce", key, flip(0)},
      {"changed ciphertext", key, flip(12)},
      {"changed tag", key, flip(static_cast<int>(box->size()) - 1)},
      {"cut tag", key, box->left(box->size() - 1)},
      {"shorter than 28 bytes", key, box->left(27)},
      {"other key", otherKey, *box},
      {"16-byte key", key.left(16), *box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A box that fails its check yields no value at all, not a partly decrypted text.
    EXPECT_FALSE(pqcrypto::openAesGcm(c.key, c.box).has_value());
  }

  // An empty text seals to exactly 28 bytes and opens again.
  auto emptyBox = pqcrypto::sealAesGcm(key, QByteArray());
  ASSERT_TRUE(emptyBox.has_value());
  EXPECT_EQ(emptyBox->size(), 28);
  auto opened = pqcrypto::openAesGcm(key, *emptyBox);
  // An empty text and a refusal both carry no bytes; only has_value tells them apart.
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->isEmpty());
  EXPECT_FALSE(pqcrypto::sealAesGcm(key.left(31), text).has_value());
}

TEST_F(BVPQManagerTest, ExercisesReportAgreement) {
  testing::internal::CaptureStdout();
  manager->run1v1KeyChangeScenario();
  manager->runGroupKeyChangeScenario();
  const std::string out = testing::internal::GetCapturedStdout();
  for (const char* line :
       {"1v1 ML-KEM shared secrets match: YES", "1v1 X25519 shared secrets match: YES", "1v1 derived keys match: YES",
        "Group derived keys match: YES", "Group AES-GCM round trip: YES"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  // This looks for the capital letters NO anywhere in the output, so no other line the exercises
  // print may contain them.
  EXPECT_EQ(out.find("NO"), std::string::npos) << out;

  // After cleanup the first step fails and the exercise ends instead of stopping the program.
  manager->cleanup();
  testing::internal::CaptureStdout();
  manager->run1v1KeyChangeScenario();
  const std::string failed = testing::internal::GetCapturedStdout();
  EXPECT_NE(failed.find("Failed to generate Kyber key pair"), std::string::npos) << failed;
  // The missing result line shows that the exercise ended at the failed step instead of going on
  // to compare keys.
  EXPECT_EQ(failed.find("derived keys match"), std::string::npos) << failed;
}

}  // namespace
