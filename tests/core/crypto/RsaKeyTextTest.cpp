#include "core/crypto/RsaKeyText.h"

#include "core/crypto/RsaCipher.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "common/TestSupport.h"
#include "platform/Bundle.h"

namespace {

struct PKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// A fresh 2048-bit RSA key with its two bodies as the account and the service keep them.
struct RsaFixture {
  PKey key;
  QByteArray publicDer;   // SubjectPublicKeyInfo
  QByteArray privateDer;  // PKCS#1
};

RsaFixture makeRsaKey() {
  RsaFixture fixture;
  fixture.key.reset(EVP_RSA_gen(2048));
  if (!fixture.key) return fixture;
  unsigned char* out = nullptr;
  int length = i2d_PUBKEY(fixture.key.get(), &out);
  fixture.publicDer = QByteArray(reinterpret_cast<const char*>(out), length);
  OPENSSL_free(out);
  out = nullptr;
  length = i2d_PrivateKey(fixture.key.get(), &out);  // RSA keys are written as PKCS#1
  fixture.privateDer = QByteArray(reinterpret_cast<const char*>(out), length);
  OPENSSL_free(out);
  return fixture;
}

const RsaFixture& rsaKey() {
  static const RsaFixture fixture = makeRsaKey();
  return fixture;
}

QByteArray bioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return QByteArray(data, static_cast<int>(length));
}

// Inserts line breaks and spaces the way keys pasted or stored with wrapping carry them.
QString messedUp(const QString& body) {
  QString text;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (i > 0 && i % 64 == 0) text += QStringLiteral("\r\n");
    if (i > 0 && i % 17 == 0) text += QLatin1Char(' ');
    text += body.at(i);
  }
  return QStringLiteral(" \n") + text + QStringLiteral("\n");
}

TEST(RsaKeyTextTest, FlatPemFormsHoldTheBodyBetweenTheirLabels) {
  const RsaFixture& rsa = rsaKey();
  ASSERT_TRUE(rsa.key);
  const QString publicBody = QString::fromLatin1(rsa.publicDer.toBase64());
  const QString privateBody = QString::fromLatin1(rsa.privateDer.toBase64());

  EXPECT_EQ(DNMRRSACryptorKeyPair::getX509FormatePublicKey(publicBody),
            "-----BEGIN PUBLIC KEY-----" + publicBody + "-----END PUBLIC KEY-----");
  EXPECT_EQ(DNMRRSACryptorKeyPair::getPemFormatePrivateKey(privateBody),
            "-----BEGIN RSA PRIVATE KEY-----" + privateBody + "-----END RSA PRIVATE KEY-----");

  // Line breaks and spaces in the body do no harm.
  EXPECT_EQ(DNMRRSACryptorKeyPair::getX509FormatePublicKey(messedUp(publicBody)),
            DNMRRSACryptorKeyPair::getX509FormatePublicKey(publicBody));
  EXPECT_EQ(DNMRRSACryptorKeyPair::getPemFormatePrivateKey(messedUp(privateBody)),
            DNMRRSACryptorKeyPair::getPemFormatePrivateKey(privateBody));
}

TEST(RsaKeyTextTest, BotFormWrapsTheBodyInLinesOf64AndOpenSslReadsIt) {
  const RsaFixture& rsa = rsaKey();
  ASSERT_TRUE(rsa.key);
  ASSERT_EQ(rsa.publicDer.size(), 294);
  const QString body = QString::fromLatin1(rsa.publicDer.toBase64());
  ASSERT_EQ(body.size(), 392);

  const QString pem = DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(messedUp(body));
  ASSERT_TRUE(pem.startsWith("-----BEGIN PUBLIC KEY-----\n"));
  ASSERT_TRUE(pem.endsWith("\n-----END PUBLIC KEY-----"));
  const QString inner = pem.mid(27, pem.size() - 27 - 25);
  const QStringList lines = inner.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].size(), 64) << i;
  EXPECT_EQ(lines[6].size(), 8);
  EXPECT_EQ(lines.join(QString()), body);

  // The platform's PEM reader takes it as the same key.
  const QByteArray bytes = pem.toLatin1();
  Bio bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
  PKey read(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(read);
  EXPECT_EQ(EVP_PKEY_eq(read.get(), rsa.key.get()), 1);
}

TEST(RsaKeyTextTest, ShortBodyMakesOneLineAndEmptyBodyNone) {
  EXPECT_EQ(DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot("AAEC"),
            "-----BEGIN PUBLIC KEY-----\nAAEC\n-----END PUBLIC KEY-----");
  // A body that decodes to nothing leaves only the labels.
  EXPECT_EQ(DNMRRSACryptorKeyPair::getX509FormatePublicKey(" \n"),
            "-----BEGIN PUBLIC KEY----------END PUBLIC KEY-----");
  EXPECT_EQ(DNMRRSACryptorKeyPair::getPemFormatePrivateKey(QString()),
            "-----BEGIN RSA PRIVATE KEY----------END RSA PRIVATE KEY-----");
  EXPECT_EQ(DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(QString()),
            "-----BEGIN PUBLIC KEY-----\n\n-----END PUBLIC KEY-----");
}

// The bodies read back from the PEM text OpenSSL writes, and from our own flat forms.
TEST(RsaKeyTextTest, ClearFormateGivesTheBareBody) {
  const RsaFixture& rsa = rsaKey();
  ASSERT_TRUE(rsa.key);
  const QString publicBody = QString::fromLatin1(rsa.publicDer.toBase64());
  const QString privateBody = QString::fromLatin1(rsa.privateDer.toBase64());

  Bio publicPem(BIO_new(BIO_s_mem()));
  ASSERT_EQ(PEM_write_bio_PUBKEY(publicPem.get(), rsa.key.get()), 1);
  EXPECT_EQ(DNMRRSACryptorKeyPair::clearFormatePublicKey(QString::fromLatin1(bioText(publicPem.get()))), publicBody);

  Bio privatePem(BIO_new(BIO_s_mem()));
  ASSERT_EQ(
      PEM_write_bio_PrivateKey_traditional(privatePem.get(), rsa.key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
  const QString privateText = QString::fromLatin1(bioText(privatePem.get()));
  ASSERT_TRUE(privateText.startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
  EXPECT_EQ(DNMRRSACryptorKeyPair::clearFormatePrivateKey(privateText), privateBody);

  EXPECT_EQ(DNMRRSACryptorKeyPair::clearFormatePublicKey(DNMRRSACryptorKeyPair::getX509FormatePublicKey(publicBody)),
            publicBody);
  EXPECT_EQ(DNMRRSACryptorKeyPair::clearFormatePrivateKey(DNMRRSACryptorKeyPair::getPemFormatePrivateKey(privateBody)),
            privateBody);
  EXPECT_EQ(
      DNMRRSACryptorKeyPair::clearFormatePublicKey(DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(publicBody)),
      publicBody);
}

TEST(RsaKeyTextTest, StrippedKeyRemovesEveryOccurrence) {
  EXPECT_EQ(DNMRRSACryptorKeyPair::strippedKey("<h>AB C\r\nD<f><h>E\n<f>", "<h>", "<f>"), "ABCDE");
  EXPECT_EQ(DNMRRSACryptorKeyPair::strippedKey(" A\tB ", QString(), QString()), "A\tB");  // only LF, CR and space
}

class RsaKeyTagTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testsupport::freshDir(QStringLiteral("rsatags")) + QStringLiteral("/bundle.json");
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"CFBundleIdentifier": "com.example.tags"})");
    file.close();
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path_));
  }
  void TearDown() override { platform::Bundle::overrideConfigurationFile(QString()); }
  QString path_;
};

TEST_F(RsaKeyTagTest, TagsNameTheBundleAndTheOptionalTag) {
  EXPECT_EQ(DNMRRSACryptorKeyPair::publicKeyIdentifierWithTag(), "com.example.tags.publicKey");
  EXPECT_EQ(DNMRRSACryptorKeyPair::privateKeyIdentifierWithTag(QString()), "com.example.tags.privateKey");
  EXPECT_EQ(DNMRRSACryptorKeyPair::publicKeyIdentifierWithTag("alice"), "com.example.tags.publicKey.alice");
  EXPECT_EQ(DNMRRSACryptorKeyPair::privateKeyIdentifierWithTag("alice"), "com.example.tags.privateKey.alice");

  const DNMRRSACryptorKeyPair pair("pub", "pri");
  EXPECT_EQ(pair.publicKey, "pub");
  EXPECT_EQ(pair.privateKey, "pri");
}

}  // namespace

// --- RSA with the account's key texts (RsaCipher) ---

namespace {

TEST(RsaCipherTest, WrapsAndUnwrapsWithEveryFormOfTheKeyTexts) {
  const RsaFixture& rsa = rsaKey();
  ASSERT_TRUE(rsa.key);
  const QString publicBody = QString::fromLatin1(rsa.publicDer.toBase64());
  const QString privateBody = QString::fromLatin1(rsa.privateDer.toBase64());
  const QByteArray secret = QByteArrayLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  struct Form {
    const char* name;
    QString publicKey;
    QString privateKey;
  };
  for (const Form& form : {Form{"bare bodies", publicBody, privateBody},
                           Form{"flat PEM", DNMRRSACryptorKeyPair::getX509FormatePublicKey(publicBody),
                                DNMRRSACryptorKeyPair::getPemFormatePrivateKey(privateBody)},
                           Form{"wrapped bodies", messedUp(publicBody), messedUp(privateBody)}}) {
    SCOPED_TRACE(form.name);
    const auto sealed = crypto::rsaEncrypt(form.publicKey, secret);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 256);  // one 2048-bit block
    EXPECT_NE(*sealed, secret);
    EXPECT_EQ(crypto::rsaDecrypt(form.privateKey, *sealed), secret);
  }
}

TEST(RsaCipherTest, FailuresGiveNothingAndSayWhy) {
  const RsaFixture& rsa = rsaKey();
  ASSERT_TRUE(rsa.key);
  const QString publicBody = QString::fromLatin1(rsa.publicDer.toBase64());
  const RsaFixture other = makeRsaKey();
  const auto sealed = crypto::rsaEncrypt(publicBody, QByteArrayLiteral("key"));
  ASSERT_TRUE(sealed);

  QString why;
  EXPECT_FALSE(crypto::rsaEncrypt(QString(), QByteArrayLiteral("key"), &why));
  EXPECT_EQ(why, QStringLiteral("no public key"));
  EXPECT_FALSE(crypto::rsaEncrypt(QStringLiteral("bm90IGEga2V5"), QByteArrayLiteral("key"), &why));
  EXPECT_TRUE(why.startsWith(QStringLiteral("public key unreadable: "))) << why.toStdString();
  // Another account's private key does not open it; neither does a cipher text cut short.
  EXPECT_FALSE(crypto::rsaDecrypt(QString::fromLatin1(other.privateDer.toBase64()), *sealed, &why));
  EXPECT_TRUE(why.startsWith(QStringLiteral("RSA decryption failed: "))) << why.toStdString();
  EXPECT_FALSE(crypto::rsaDecrypt(QString::fromLatin1(rsa.privateDer.toBase64()), sealed->left(100)));

  // A key of another kind is refused before any use.
  PKey ec(EVP_EC_gen("P-256"));
  ASSERT_TRUE(ec);
  unsigned char* out = nullptr;
  const int length = i2d_PUBKEY(ec.get(), &out);
  const QString ecBody = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), length).toBase64());
  OPENSSL_free(out);
  EXPECT_FALSE(crypto::rsaEncrypt(ecBody, QByteArrayLiteral("key"), &why));
  EXPECT_EQ(why, QStringLiteral("public key is not an RSA key"));
}

}  // namespace
