// The wrapping of a group key for the service. Kept apart from the calls: only the code that
// wraps keys (which links the crypto library) pulls this object and OpenSSL in.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "core/api/calls/GroupCalls.h"
#include "core/crypto/RsaKeyText.h"

namespace api {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

QString openSslReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return QStringLiteral("unknown");
  char text[256] = {};
  ERR_error_string_n(code, text, sizeof text);
  return QString::fromLatin1(text);
}

}  // namespace

QString GroupCalls::wrapGroupKey(const QString& groupKey, const QString& publicKey, QString* failure) {
  auto fail = [failure](const QString& why) {
    if (failure) *failure = why;
    return QString();
  };
  // The service hands out the bare Base64 body of the DER key; PEM text is accepted as well.
  const QByteArray der = QByteArray::fromBase64(DNMRRSACryptorKeyPair::clearFormatePublicKey(publicKey).toLatin1());
  if (der.isEmpty()) return fail(QStringLiteral("no public key"));
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  std::unique_ptr<EVP_PKEY, PkeyFree> key(d2i_PUBKEY(nullptr, &cursor, der.size()));
  if (!key) return fail(QStringLiteral("public key unreadable: ") + openSslReason());
  if (EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return fail(QStringLiteral("public key is not an RSA key"));

  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return fail(QStringLiteral("RSA set-up failed: ") + openSslReason());
  const QByteArray plain = groupKey.toUtf8();
  size_t length = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, plain.size()) <= 0)
    return fail(QStringLiteral("RSA encryption failed: ") + openSslReason());
  QByteArray cipher(static_cast<qsizetype>(length), Qt::Uninitialized);
  if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length, in, plain.size()) <= 0)
    return fail(QStringLiteral("RSA encryption failed: ") + openSslReason());
  cipher.resize(static_cast<qsizetype>(length));
  return QString::fromLatin1(cipher.toBase64());
}

}  // namespace api
