// ML-KEM-1024 against an independent implementation (the npm package @noble/post-quantum, run
// by tests/service/tools/mlkem-crosscheck.mjs under Node.js): seeded key pairs are byte for
// byte the same, and each side decapsulates what the other encapsulated to the same secret.
// Node.js and the package are required: a missing one fails the test, it never skips.
#include <fips203.h>
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "TestSupport.h"
#include "core/crypto/OQSWrapper.h"

namespace {

const QString kServiceDir = QStringLiteral("tests/service");
const QString kScript = QStringLiteral("tests/service/tools/mlkem-crosscheck.mjs");

QByteArray hex(const QByteArray& bytes) {
  return bytes.toHex();
}

// Runs the script with one operation per line; answers the fields of each answer line (without
// the operation's name). Fails the test, with the reason, when the run does not succeed.
void runOtherSide(const QList<QByteArray>& operations, QList<QList<QByteArray>>& answers) {
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  ASSERT_FALSE(node.isEmpty()) << "node (Node.js) is not on PATH; the ML-KEM cross-check needs it "
                                  "(scripts/setup.sh installs it)";
  ASSERT_TRUE(QFileInfo::exists(testsupport::sourcePath(kScript)))
      << "missing " << testsupport::sourcePath(kScript).toStdString();
  ASSERT_TRUE(
      QFileInfo::exists(testsupport::sourcePath(kServiceDir + "/node_modules/@noble/post-quantum/package.json")))
      << "the npm package @noble/post-quantum is not installed in "
      << testsupport::sourcePath(kServiceDir).toStdString() << "; run `npm ci` there (scripts/setup.sh does)";

  QProcess process;
  process.setWorkingDirectory(testsupport::sourcePath(kServiceDir));
  process.start(node, {testsupport::sourcePath(kScript)});
  ASSERT_TRUE(process.waitForStarted(30000)) << "node did not start: " << process.errorString().toStdString();
  QByteArray input;
  for (const QByteArray& op : operations) input += op + '\n';
  process.write(input);
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(120000)) << "node did not finish";
  const QByteArray err = process.readAllStandardError();
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
  ASSERT_EQ(process.exitCode(), 0) << "the cross-check script failed: " << err.toStdString();

  const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(lines.size(), operations.size()) << "answers do not match the operations";
  answers.clear();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QList<QByteArray> fields = lines[i].trimmed().split(' ');
    ASSERT_EQ(fields.value(0), operations[i].split(' ').value(0)) << "answer " << i << " is out of order";
    fields.removeFirst();
    for (QByteArray& field : fields) field = QByteArray::fromHex(field);
    answers.append(fields);
  }
}

struct SeededPair {
  QByteArray seed;
  QByteArray publicKey;
  QByteArray secretKey;
};

// The library's key pair of a 64-byte d||z seed.
SeededPair seededPair(const QByteArray& seed) {
  ml_kem_seed dz;
  std::memcpy(dz.data, seed.constData(), sizeof(dz.data));
  ml_kem_1024_encaps_key ek;
  ml_kem_1024_decaps_key dk;
  EXPECT_EQ(ml_kem_1024_keygen_from_seed(&dz, &ek, &dk), 0);
  return {seed, QByteArray(reinterpret_cast<const char*>(ek.data), sizeof(ek.data)),
          QByteArray(reinterpret_cast<const char*>(dk.data), sizeof(dk.data))};
}

QByteArray randomBytes(int size) {
  QByteArray bytes(size, '\0');
  EXPECT_EQ(RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), size), 1);
  return bytes;
}

TEST(OQSWrapperCrossCheckTest, SeededKeyPairsAreIdenticalAndEachSideOpensTheOthersCiphertext) {
  auto oqs = OQSWrapper::create();
  ASSERT_TRUE(oqs);

  QByteArray counting(64, '\0');
  for (int i = 0; i < 64; ++i) counting[i] = static_cast<char>(i);
  const QList<QByteArray> seeds = {QByteArray(64, '\0'), QByteArray(64, '\xff'), counting, randomBytes(64)};

  QList<SeededPair> pairs;
  QList<QByteArray> keygens;
  for (const QByteArray& seed : seeds) {
    pairs.append(seededPair(seed));
    keygens.append("keygen " + hex(seed));
  }
  QList<QList<QByteArray>> theirKeys;
  ASSERT_NO_FATAL_FAILURE(runOtherSide(keygens, theirKeys));
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(hex(seeds[i]).toStdString());
    ASSERT_EQ(theirKeys[i].size(), 2);
    EXPECT_EQ(theirKeys[i][0], pairs[i].publicKey);
    EXPECT_EQ(theirKeys[i][1], pairs[i].secretKey);
  }

  // Ours encapsulates to their public key and they decapsulate with their secret key; they
  // encapsulate to our public key and ours decapsulates with our secret key.
  QList<QMap<QString, QByteArray>> ours;
  QList<QByteArray> exchange;
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    const auto enc = oqs->kemEncapsulateWithPublicKey(theirKeys[i][0]);
    ASSERT_TRUE(enc);
    ours.append(*enc);
    exchange.append("decapsulate " + hex(enc->value(OQSWrapper::kCiphertextKey)) + ' ' + hex(theirKeys[i][1]));
    exchange.append("encapsulate " + hex(pairs[i].publicKey));
  }
  QList<QList<QByteArray>> theirs;
  ASSERT_NO_FATAL_FAILURE(runOtherSide(exchange, theirs));
  for (qsizetype i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(hex(seeds[i]).toStdString());
    const QList<QByteArray>& opened = theirs[2 * i];
    const QList<QByteArray>& sealed = theirs[2 * i + 1];
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(sealed.size(), 2);
    EXPECT_EQ(opened[0], ours[i].value(OQSWrapper::kSharedSecretKey));
    EXPECT_EQ(sealed[1].size(), 32);
    EXPECT_EQ(oqs->kemDecapsulateWithCiphertext(sealed[0], pairs[i].secretKey), sealed[1]);
  }
}

// The wrapper's own random key pair speaks to the other side too, and both sides reject an
// altered ciphertext the same way (the same substitute secret).
TEST(OQSWrapperCrossCheckTest, RandomKeyPairAndImplicitRejectionMatchTheOtherSide) {
  auto oqs = OQSWrapper::create();
  ASSERT_TRUE(oqs);
  std::optional<QByteArray> pk;
  std::optional<QByteArray> sk;
  oqs->kemKeypairWithPublicKey(pk, sk);
  ASSERT_TRUE(pk && sk);
  const auto enc = oqs->kemEncapsulateWithPublicKey(*pk);
  ASSERT_TRUE(enc);
  QByteArray altered = enc->value(OQSWrapper::kCiphertextKey);
  altered[0] = static_cast<char>(altered[0] ^ 0x80);
  const auto rejected = oqs->kemDecapsulateWithCiphertext(altered, *sk);
  ASSERT_TRUE(rejected);
  ASSERT_NE(*rejected, enc->value(OQSWrapper::kSharedSecretKey));

  QList<QList<QByteArray>> theirs;
  ASSERT_NO_FATAL_FAILURE(runOtherSide({"decapsulate " + hex(enc->value(OQSWrapper::kCiphertextKey)) + ' ' + hex(*sk),
                                        "decapsulate " + hex(altered) + ' ' + hex(*sk), "encapsulate " + hex(*pk)},
                                       theirs));
  EXPECT_EQ(theirs[0].value(0), enc->value(OQSWrapper::kSharedSecretKey));
  EXPECT_EQ(theirs[1].value(0), *rejected);
  ASSERT_EQ(theirs[2].size(), 2);
  EXPECT_EQ(oqs->kemDecapsulateWithCiphertext(theirs[2][0], *sk), theirs[2][1]);
}

}  // namespace
