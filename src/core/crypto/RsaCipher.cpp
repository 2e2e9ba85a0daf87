#include "core/crypto/RsaCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "core/crypto/RsaKeyText.h"

namespace crypto {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

QString openSslReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return QStringLiteral("unknown");
  char text[256] = {};
  ERR_error_string_n(code, text, sizeof text);
  return QString::fromLatin1(text);
}

std::optional<QByteArray> failed(QString* failure, const QString& why) {
  if (failure) *failure = why;
  return std::nullopt;
}

// The DER body of the key text (none when it holds no key bytes). Read directly: OpenSSL's PEM
// reader wants wrapped lines, and the flat PEM the key-text helpers write has none.
QByteArray derOf(const QString& text, bool isPrivate) {
  const QString body = isPrivate ? DNMRRSACryptorKeyPair::clearFormatePrivateKey(text)
                                 : DNMRRSACryptorKeyPair::clearFormatePublicKey(text);
  return QByteArray::fromBase64(body.toLatin1());
}

Pkey loadKey(QByteArray& der, bool isPrivate) {
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  Pkey key(isPrivate ? d2i_AutoPrivateKey(nullptr, &cursor, long(der.size()))
                     : d2i_PUBKEY(nullptr, &cursor, long(der.size())));
  if (isPrivate) der.fill('\0');
  return key;
}

std::optional<QByteArray> apply(EVP_PKEY* key, const QByteArray& in, bool encrypt, QString* failure) {
  const std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key, nullptr));
  const int init = !ctx ? 0 : encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
  if (init <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return failed(failure, QStringLiteral("RSA set-up failed: ") + openSslReason());
  const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
  auto run = [&](unsigned char* out, size_t* length) {
    return encrypt ? EVP_PKEY_encrypt(ctx.get(), out, length, data, size_t(in.size()))
                   : EVP_PKEY_decrypt(ctx.get(), out, length, data, size_t(in.size()));
  };
  const QString step = encrypt ? QStringLiteral("RSA encryption failed: ") : QStringLiteral("RSA decryption failed: ");
  size_t length = 0;
  if (run(nullptr, &length) <= 0) return failed(failure, step + openSslReason());
  QByteArray out(qsizetype(length), Qt::Uninitialized);
  if (run(reinterpret_cast<unsigned char*>(out.data()), &length) <= 0) {
    out.fill('\0');
    return failed(failure, step + openSslReason());
  }
  out.truncate(qsizetype(length));
  return out;
}

std::optional<QByteArray> withKey(const QString& keyText, const QByteArray& in, bool encrypt, QString* failure) {
  const char* which = encrypt ? "public" : "private";
  QByteArray der = derOf(keyText, !encrypt);
  if (der.isEmpty()) return failed(failure, QStringLiteral("no %1 key").arg(QLatin1String(which)));
  const Pkey key = loadKey(der, !encrypt);
  if (!key) return failed(failure, QStringLiteral("%1 key unreadable: ").arg(QLatin1String(which)) + openSslReason());
  if (EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
    return failed(failure, QStringLiteral("%1 key is not an RSA key").arg(QLatin1String(which)));
  return apply(key.get(), in, encrypt, failure);
}

}  // namespace

std::optional<QByteArray> rsaEncrypt(const QString& publicKey, const QByteArray& plain, QString* failure) {
  return withKey(publicKey, plain, true, failure);
}

std::optional<QByteArray> rsaDecrypt(const QString& privateKey, const QByteArray& cipher, QString* failure) {
  return withKey(privateKey, cipher, false, failure);
}

}  // namespace crypto
