#include "core/crypto/RsaKeyText.h"

#include "platform/Bundle.h"
#include "platform/Format.h"

namespace {

bool isBase64Character(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/' ||
         u == u'=';
}

// Decodes the body, skipping what is not Base64 (line breaks, spaces), and encodes it again.
QByteArray reencodedBody(const QString& key) {
  QByteArray base64;
  base64.reserve(key.size());
  for (const QChar c : key)
    if (isBase64Character(c)) base64.append(static_cast<char>(c.unicode()));
  return QByteArray::fromBase64(base64).toBase64();
}

QString keyIdentifier(const char* format, const QString& tag) {
  QString identifier = platform::stringWithFormat(format, platform::Bundle::identifier());
  if (!tag.isNull()) identifier += platform::stringWithFormat(".%@", tag);
  return identifier;
}

QString flatPem(const char* begin, const QString& key, const char* end) {
  return QString::fromLatin1(begin) + QString::fromLatin1(reencodedBody(key)) + QString::fromLatin1(end);
}

}  // namespace

DNMRRSACryptorKeyPair::DNMRRSACryptorKeyPair(const QString& publicKey, const QString& privateKey)
    : publicKey(publicKey), privateKey(privateKey) {}

QString DNMRRSACryptorKeyPair::publicKeyIdentifierWithTag(const QString& tag) {
  return keyIdentifier("%@.publicKey", tag);
}

QString DNMRRSACryptorKeyPair::privateKeyIdentifierWithTag(const QString& tag) {
  return keyIdentifier("%@.privateKey", tag);
}

QString DNMRRSACryptorKeyPair::strippedKey(const QString& key, const QString& header, const QString& footer) {
  QString stripped = key;
  if (!header.isEmpty()) stripped.remove(header);
  if (!footer.isEmpty()) stripped.remove(footer);
  stripped.remove(QLatin1Char('\n'));
  stripped.remove(QLatin1Char(' '));
  stripped.remove(QLatin1Char('\r'));
  return stripped;
}

QString DNMRRSACryptorKeyPair::clearFormatePublicKey(const QString& key) {
  return strippedKey(key, QString::fromLatin1(crypto::kPublicKeyBegin), QString::fromLatin1(crypto::kPublicKeyEnd));
}

QString DNMRRSACryptorKeyPair::clearFormatePrivateKey(const QString& key) {
  return strippedKey(key, QString::fromLatin1(crypto::kRsaPrivateKeyBegin),
                     QString::fromLatin1(crypto::kRsaPrivateKeyEnd));
}

QString DNMRRSACryptorKeyPair::getPemFormatePrivateKey(const QString& key) {
  return flatPem(crypto::kRsaPrivateKeyBegin, key, crypto::kRsaPrivateKeyEnd);
}

QString DNMRRSACryptorKeyPair::getX509FormatePublicKey(const QString& key) {
  return flatPem(crypto::kPublicKeyBegin, key, crypto::kPublicKeyEnd);
}

QString DNMRRSACryptorKeyPair::getX509FormatePublicKeyForGetBot(const QString& key) {
  const QByteArray body = reencodedBody(key);
  QByteArray wrapped;
  for (qsizetype at = 0; at < body.size(); at += 64) {
    if (at > 0) wrapped.append("\r\n");
    wrapped.append(body.mid(at, 64));
  }
  // Joined directly: an empty body must stay empty, not be written as a missing value.
  return QString::fromLatin1(crypto::kPublicKeyBegin) + QLatin1Char('\n') + QString::fromLatin1(wrapped) +
         QLatin1Char('\n') + QString::fromLatin1(crypto::kPublicKeyEnd);
}
