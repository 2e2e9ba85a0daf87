#include "core/crypto/Digest.h"

#include <openssl/evp.h>

#include <QtGlobal>

namespace crypto {

namespace {

// The digested bytes: the UTF-8 encoding cut to the UTF-16 length (see the header).
QByteArray digestedBytes(const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.truncate(text.size());
  return bytes;
}

QString hexDigest(const EVP_MD* md, const QString& text) {
  const QByteArray bytes = digestedBytes(text);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), out, &length, md, nullptr) != 1) {
    // A null text, never a made-up digest: keys, pass phrases and checks built on it fail.
    qCritical("Digest: the digest could not be computed");
    return QString();
  }
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(length)).toHex());
}

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

QString sha1(const QString& text) {
  return hexDigest(EVP_sha1(), text);
}

QString sha224(const QString& text) {
  return hexDigest(EVP_sha224(), text);
}

QString sha256(const QString& text) {
  return hexDigest(EVP_sha256(), text);
}

QString sha384(const QString& text) {
  return hexDigest(EVP_sha384(), text);
}

QString sha512(const QString& text) {
  return hexDigest(EVP_sha512(), text);
}

QByteArray hexToBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() / 2);
  for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexValue(text.at(i));
    const int low = hexValue(text.at(i + 1));
    bytes.append(high < 0 || low < 0 ? char(0) : static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace crypto
