// ML-KEM-1024 wrapper: key pairs, encapsulation, decapsulation, refused inputs, library failures
// and the released state.
#include <gtest/gtest.h>

#include <QStringList>

#include "RecordTestSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/OQSWrapper.h"

namespace {

struct KeyPair {
  QByteArray publicKey;
  QByteArray secretKey;
};

// The wrapper returns the pair through two optionals. A missing key is recorded as a failure and
// becomes an empty array, so the caller carries on with a key of size 0 instead of reading an
// empty optional.
KeyPair makeKeyPair(OQSWrapper& oqs) {
  std::optional<QByteArray> pk;
  std::optional<QByteArray> sk;
  oqs.kemKeypairWithPublicKey(pk, sk);
  EXPECT_TRUE(pk.has_value());
  EXPECT_TRUE(sk.has_value());
  return {pk.value_or(QByteArray()), sk.value_or(QByteArray())};
}

// ASSERT macros need a function returning void, so this one only records a null wrapper and still
// returns it. Callers must assert the pointer themselves before using it.
std::unique_ptr<OQSWrapper> makeWrapper() {
  auto oqs = OQSWrapper::create();
  EXPECT_NE(oqs, nullptr);
  return oqs;
}

TEST(OQSWrapperTest, KeyPairEncapsulateDecapsulateAgreeWithExactSizes) {
  // Starts before the wrapper is made, so a line logged during creation also breaks the check for
  // an empty log at the end.
  recordtest::LogCapture log;
  auto oqs = makeWrapper();
  ASSERT_TRUE(oqs);
  ASSERT_NE(oqs->kem(), nullptr);
  EXPECT_STREQ(oqs->kem()->methodName, "ML-KEM-1024");

  const KeyPair keys = makeKeyPair(*oqs);
  EXPECT_EQ(keys.publicKey.size(), 1568);
  EXPECT_EQ(keys.secretKey.size(), 3168);

  const auto enc = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(enc.has_value());
  // The names are spelled out instead of taken from the wrapper's constants, so changing a
  // constant's text fails here. QMap returns its keys in ascending order, which fixes the order of
  // this list.
  EXPECT_EQ(enc->keys(), (QList<QString>{QStringLiteral("ciphertext"), QStringLiteral("shared_secret")}));
  const QByteArray ciphertext = enc->value(QStringLiteral("ciphertext"));
  const QByteArray secret = enc->value(QStringLiteral("shared_secret"));
  EXPECT_EQ(ciphertext.size(), 1568);
  EXPECT_EQ(secret.size(), 32);
  // Rules out a zero-filled output buffer being passed off as a secret.
  EXPECT_NE(secret, QByteArray(32, '\0'));

  const auto decapsulated = oqs->kemDecapsulateWithCiphertext(ciphertext, keys.secretKey);
  ASSERT_TRUE(decapsulated.has_value());
  EXPECT_EQ(*decapsulated, secret);

  // A second key pair is a new one.
  const KeyPair other = makeKeyPair(*oqs);
  EXPECT_NE(other.publicKey, keys.publicKey);
  EXPECT_NE(other.secretKey, keys.secretKey);

  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// Encapsulates twice to the same public key. Equal ciphertexts or secrets would mean that the
// randomness was reused, as the key is the only input the caller gives.
TEST(OQSWrapperTest, EachEncapsulationDrawsFreshRandomness) {
  auto oqs = makeWrapper();
  ASSERT_TRUE(oqs);
  const KeyPair keys = makeKeyPair(*oqs);
  const auto first = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  const auto second = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->value(OQSWrapper::kCiphertextKey), second->value(OQSWrapper::kCiphertextKey));
  EXPECT_NE(first->value(OQSWrapper::kSharedSecretKey), second->value(OQSWrapper::kSharedSecretKey));
  // Both still decapsulate to their own secrets.
  EXPECT_EQ(oqs->kemDecapsulateWithCiphertext(first->value(OQSWrapper::kCiphertextKey), keys.secretKey),
            first->value(OQSWrapper::kSharedSecretKey));
  EXPECT_EQ(oqs->kemDecapsulateWithCiphertext(second->value(OQSWrapper::kCiphertextKey), keys.secretKey),
            second->value(OQSWrapper::kSharedSecretKey));
}

// Implicit rejection: a ciphertext for another key, or one altered on the way, still gives 32
// bytes, a different secret, and the same one each time.
TEST(OQSWrapperTest, MismatchedOrAlteredCiphertextGivesAnotherSecretNotFailure) {
  recordtest::LogCapture log;
  auto oqs = makeWrapper();
  ASSERT_TRUE(oqs);
  const KeyPair keys = makeKeyPair(*oqs);
  const KeyPair stranger = makeKeyPair(*oqs);
  const auto enc = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(enc);
  const QByteArray ciphertext = enc->value(OQSWrapper::kCiphertextKey);
  const QByteArray secret = enc->value(OQSWrapper::kSharedSecretKey);

  QByteArray altered = ciphertext;
  // Flips the lowest bit of one byte, so 0x41 would become 0x40. The length stays 1568, so the
  // ciphertext passes as well formed and reaches the rejection path instead of being refused for
  // its size.
  altered[700] = static_cast<char>(altered[700] ^ 0x01);

  const struct {
    const char* name;
    QByteArray ciphertext;
    QByteArray secretKey;
  } cases[] = {
      {"secret key of another pair", ciphertext, stranger.secretKey},
      {"one bit of the ciphertext flipped", altered, keys.secretKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = oqs->kemDecapsulateWithCiphertext(c.ciphertext, c.secretKey);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), 32);
    EXPECT_NE(*got, secret);
    // The substitute secret is derived from the secret key and the ciphertext, not drawn at
    // random, so a repeated call must give an equal result.
    EXPECT_EQ(oqs->kemDecapsulateWithCiphertext(c.ciphertext, c.secretKey), got);
  }
  // Rejection leaves no trace in the log either. A caller learns of the mismatch only when the two
  // sides' secrets turn out to differ.
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(OQSWrapperTest, InputsOfAnotherLengthAreRefusedAndLogged) {
  auto oqs = makeWrapper();
  ASSERT_TRUE(oqs);
  const KeyPair keys = makeKeyPair(*oqs);
  const auto enc = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(enc);
  const QByteArray ciphertext = enc->value(OQSWrapper::kCiphertextKey);

  // The lengths tried are 0, 1567, 1569 and 3136, around the one accepted length of 1568. The
  // doubled key shows that a valid key at the front does not make a longer input acceptable.
  for (const QByteArray& publicKey :
       {QByteArray(), keys.publicKey.left(1567), keys.publicKey + '\0', keys.publicKey + keys.publicKey}) {
    SCOPED_TRACE(publicKey.size());
    // A new capture for each case, so each refusal must log exactly one line of its own.
    recordtest::LogCapture log;
    EXPECT_FALSE(oqs->kemEncapsulateWithPublicKey(publicKey).has_value());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error: KEM encapsulation failed")});
  }

  // Each case spoils one argument and keeps the other valid, so the refusal can be put down to
  // that argument. The ciphertexts are 0, 1567 and 1569 bytes long, the secret keys 3167, 3169 and
  // 1568.
  const struct {
    const char* name;
    QByteArray ciphertext;
    QByteArray secretKey;
  } cases[] = {
      {"empty ciphertext", QByteArray(), keys.secretKey},
      {"short ciphertext", ciphertext.chopped(1), keys.secretKey},
      {"long ciphertext", ciphertext + '\0', keys.secretKey},
      {"short secret key", ciphertext, keys.secretKey.chopped(1)},
      {"long secret key", ciphertext, keys.secretKey + '\0'},
      // A public key is no secret key, though a ciphertext has a public key's length.
      {"public key as secret key", ciphertext, keys.publicKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recordtest::LogCapture log;
    EXPECT_FALSE(oqs->kemDecapsulateWithCiphertext(c.ciphertext, c.secretKey).has_value());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error: KEM decapsulation failed")});
  }
}

// Keys of the right length that the library itself refuses: a public key whose coefficients are
// out of range, a secret key whose embedded public-key hash does not match.
TEST(OQSWrapperTest, KeysTheLibraryRefusesGiveNothingAndALogLine) {
  auto oqs = makeWrapper();
  ASSERT_TRUE(oqs);
  const KeyPair keys = makeKeyPair(*oqs);
  {
    recordtest::LogCapture log;
    // ML-KEM packs public key coefficients as 12-bit numbers, so bytes of 0xff decode to 4095,
    // while the largest valid value is 3328. The length is right, so only the library's own key
    // check can refuse this.
    EXPECT_FALSE(oqs->kemEncapsulateWithPublicKey(QByteArray(1568, '\xff')).has_value());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error: KEM encapsulation failed")});
  }
  const auto enc = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(enc);
  QByteArray tampered = keys.secretKey;
  // A 3168-byte secret key ends with the 32-byte hash at offsets 3104 to 3135 and a 32-byte
  // rejection seed at 3136 to 3167. Offset 3168 - 40 = 3128 falls in the hash. A change in the
  // seed would not be refused, it would only alter the substitute secret.
  tampered[3168 - 40] = static_cast<char>(tampered[3168 - 40] ^ 0x01);  // inside the hash of the public key
  {
    recordtest::LogCapture log;
    // Unlike an altered ciphertext, which still yields 32 bytes, a damaged secret key yields no
    // value at all.
    EXPECT_FALSE(oqs->kemDecapsulateWithCiphertext(enc->value(OQSWrapper::kCiphertextKey), tampered).has_value());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Error: KEM decapsulation failed")});
  }
  // The wrapper goes on working after a refusal.
  EXPECT_EQ(oqs->kemDecapsulateWithCiphertext(enc->value(OQSWrapper::kCiphertextKey), keys.secretKey),
            enc->value(OQSWrapper::kSharedSecretKey));
}

// The keys and the ciphertext are made before the release and stay valid, so the failures below
// come from the released KEM object and not from the inputs.
TEST(OQSWrapperTest, AfterCleanupEveryOperationFailsAndCleanupTwiceIsHarmless) {
  auto oqs = makeWrapper();
  ASSERT_TRUE(oqs);
  const KeyPair keys = makeKeyPair(*oqs);
  const auto enc = oqs->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(enc);

  oqs->cleanup();
  EXPECT_EQ(oqs->kem(), nullptr);
  oqs->cleanup();
  EXPECT_EQ(oqs->kem(), nullptr);

  EXPECT_FALSE(oqs->kemEncapsulateWithPublicKey(keys.publicKey).has_value());
  EXPECT_FALSE(oqs->kemDecapsulateWithCiphertext(enc->value(OQSWrapper::kCiphertextKey), keys.secretKey).has_value());

  // One optional starts filled and the other empty, to show that a failed call neither overwrites,
  // clears nor fills them. A caller that reuses its optionals therefore cannot take a present
  // value as a sign of success.
  std::optional<QByteArray> pk = QByteArray("kept public");
  std::optional<QByteArray> sk;
  oqs->kemKeypairWithPublicKey(pk, sk);
  EXPECT_EQ(pk, QByteArray("kept public"));
  EXPECT_FALSE(sk.has_value());
}

// A KEM object whose operations fail, or lack altogether, is a failure the caller sees, never a
// crash.
oqs::Status failKeypair(std::uint8_t*, std::uint8_t*) {
  // Writes nothing to the outputs, so the returned status is the only sign of failure.
  return oqs::Status::Error;
}
oqs::Status failEncaps(std::uint8_t*, std::uint8_t*, const std::uint8_t*) {
  return oqs::Status::Error;
}
oqs::Status failDecaps(std::uint8_t*, const std::uint8_t*, const std::uint8_t*) {
  return oqs::Status::Error;
}

// Begins with a real KEM object, so its lengths stay right and inputs of the proper size get as
// far as the replaced operations. Passing false sets the three pointers to null, for a KEM object
// that lacks them. The caller owns the result.
oqs::KemPtr brokenKem(bool withOperations) {
  oqs::KemPtr kem(oqs::kemNew(oqs::kAlgMlKem1024));
  kem->keypair = withOperations ? &failKeypair : nullptr;
  kem->encaps = withOperations ? &failEncaps : nullptr;
  kem->decaps = withOperations ? &failDecaps : nullptr;
  return kem;
}

// An intact wrapper supplies the keys and the ciphertext, because the broken one cannot make any.
TEST(OQSWrapperTest, FailingOrMissingLibraryOperationsAreReportedNotFatal) {
  auto real = makeWrapper();
  ASSERT_TRUE(real);
  const KeyPair keys = makeKeyPair(*real);
  const auto enc = real->kemEncapsulateWithPublicKey(keys.publicKey);
  ASSERT_TRUE(enc);

  // Both kinds of broken object must give the same results and log lines, so a caller cannot tell
  // a failing operation from a missing one.
  for (const bool withOperations : {true, false}) {
    SCOPED_TRACE(withOperations ? "operations fail" : "operations missing");
    // Handing the KEM object to the constructor bypasses create(), which takes no object from
    // outside.
    OQSWrapper oqs(brokenKem(withOperations));
    recordtest::LogCapture log;

    std::optional<QByteArray> pk = QByteArray("old public");
    std::optional<QByteArray> sk = QByteArray("old secret");
    oqs.kemKeypairWithPublicKey(pk, sk);
    EXPECT_EQ(pk, QByteArray("old public"));
    EXPECT_EQ(sk, QByteArray("old secret"));

    EXPECT_FALSE(oqs.kemEncapsulateWithPublicKey(keys.publicKey).has_value());
    EXPECT_FALSE(oqs.kemDecapsulateWithCiphertext(enc->value(OQSWrapper::kCiphertextKey), keys.secretKey).has_value());
    // Comparing the whole list fixes the number of lines and their order, which follows the three
    // calls above.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("❌ OQS_KEM_keypair failed!"),
                                        QStringLiteral("Error: KEM encapsulation failed"),
                                        QStringLiteral("Error: KEM decapsulation failed")}));
  }
}

// The name must match exactly: another parameter set, lower case, an older name, an empty string
// and a null pointer all give no object.
TEST(OQSWrapperTest, KemObjectsExistOnlyForMlKem1024) {
  oqs::KemPtr kem(oqs::kemNew("ML-KEM-1024"));
  ASSERT_TRUE(kem);
  EXPECT_EQ(kem->lengthPublicKey, 1568u);
  EXPECT_EQ(kem->lengthSecretKey, 3168u);
  // Equal to the public key's length, so a length check cannot notice these two being swapped.
  EXPECT_EQ(kem->lengthCiphertext, 1568u);
  EXPECT_EQ(kem->lengthSharedSecret, 32u);
  for (const char* name : {"ML-KEM-768", "ml-kem-1024", "Kyber1024", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(oqs::kemNew(name), nullptr);
  }
  EXPECT_EQ(oqs::kemNew(nullptr), nullptr);
  // A null KEM object is answered with an error status before anything is read through it.
  EXPECT_EQ(oqs::kemKeypair(nullptr, nullptr, nullptr), oqs::Status::Error);
}

// The library is loaded at run time: on a machine without it, nothing crashes; the KEM object,
// the wrapper and the hybrid manager are simply not made, and it works again once it is there.
TEST(OQSWrapperTest, AMachineWithoutTheLibraryGetsNoKemInsteadOfACrash) {
  // This setting outlasts the statement and affects every later load, so it has to be undone
  // before the test ends. The checks up to the reset are EXPECTs for that reason: a failed ASSERT
  // would return early and leave the missing path in place for later tests.
  oqs::useLibraryForTesting(QStringLiteral("/nonexistent/libfips203-missing.so"));
  recordtest::LogCapture log;
  EXPECT_EQ(oqs::kemNew("ML-KEM-1024"), nullptr);
  EXPECT_EQ(OQSWrapper::create(), nullptr);
  EXPECT_EQ(BVPQManager::create(), nullptr);
  // Searches the joined lines for the message, since three creation attempts ran and the test does
  // not fix how many lines they log.
  EXPECT_TRUE(log.lines().join('\n').contains(QStringLiteral("ML-KEM library unavailable")));
  oqs::useLibraryForTesting(QString());
  // Making a wrapper and a full-sized key shows that the failed load is not remembered once the
  // path is reset.
  auto wrapper = OQSWrapper::create();
  ASSERT_TRUE(wrapper);
  EXPECT_EQ(makeKeyPair(*wrapper).publicKey.size(), 1568);
}

}  // namespace
