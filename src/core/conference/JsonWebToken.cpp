/*
 * Builds a signed token in one pass: the JSON overload turns its payload and a fixed header into
 * bytes, and the byte overload encodes both, signs the encoded text and appends the signature.
 */
#include "core/conference/JsonWebToken.h"

#include <openssl/evp.h>

#include <QJsonDocument>

namespace conference {

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> encodeHS256(const QByteArray& header, const QByteArray& payload, const QByteArray& key,
                                      QString* error) {
  // An empty key would sign with nothing a server could check against.
  if (key.isEmpty()) {
    if (error) *error = QStringLiteral("no signing key");
    return std::nullopt;
  }
  // The MAC is taken over this encoded text, dot included, not over the raw JSON, so the same
  // bytes must be both signed and returned.
  const QByteArray signingInput = base64Url(header) + '.' + base64Url(payload);
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t length = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.constData(), size_t(key.size()),
                 reinterpret_cast<const unsigned char*>(signingInput.constData()), size_t(signingInput.size()), mac,
                 sizeof mac, &length)) {
    if (error) *error = QStringLiteral("HMAC-SHA-256 failed");
    return std::nullopt;
  }
  // Only the first `length` bytes of the buffer are the MAC: for SHA-256 that is 32 bytes, which
  // become 43 characters without padding.
  return signingInput + '.' + base64Url(QByteArray(reinterpret_cast<const char*>(mac), qsizetype(length)));
}

std::optional<QByteArray> encodeHS256(const QJsonObject& payload, const QByteArray& key, QString* error) {
  const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                           {QStringLiteral("typ"), QStringLiteral("JWT")}};
  return encodeHS256(QJsonDocument(header).toJson(QJsonDocument::Compact),
                     QJsonDocument(payload).toJson(QJsonDocument::Compact), key, error);
}

}  // namespace conference
