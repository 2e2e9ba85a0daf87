#pragma once
// RSA key text: the bare Base64 body of a key (PKCS#1 for private keys, SubjectPublicKeyInfo
// for public keys, as the account and the service keep them) turned into PEM text for the RSA
// routines and back, and the keychain tags of a key pair.
#include <QString>

class DNMRRSACryptorKeyPair {
 public:
  DNMRRSACryptorKeyPair(const QString& publicKey, const QString& privateKey);

  QString publicKey;
  QString privateKey;

  // "<bundle identifier>.publicKey" / ".privateKey", followed by ".<tag>" when a tag is given
  // (a null tag is none; an empty one is given).
  static QString publicKeyIdentifierWithTag(const QString& tag = QString());
  static QString privateKeyIdentifierWithTag(const QString& tag = QString());

  // The key text without every occurrence of header and footer, line feeds, spaces and carriage
  // returns.
  static QString strippedKey(const QString& key, const QString& header, const QString& footer);
  // The bare body of a public-key / RSA private-key PEM text.
  static QString clearFormatePublicKey(const QString& key);
  static QString clearFormatePrivateKey(const QString& key);

  // Flat PEM (begin line, body, end line, no line breaks at all) of a bare body; characters
  // outside the Base64 alphabet in the body are skipped. A body that decodes to no bytes gives
  // the two PEM lines with nothing between them.
  static QString getPemFormatePrivateKey(const QString& key);
  static QString getX509FormatePublicKey(const QString& key);
  // Wrapped PEM of a bare public-key body, as bots expect it: begin line, line feed, the body in
  // lines of 64 characters separated by CR LF, line feed, end line.
  static QString getX509FormatePublicKeyForGetBot(const QString& key);
};

namespace crypto {

inline constexpr const char kRsaPrivateKeyBegin[] = "-----BEGIN RSA PRIVATE KEY-----";
inline constexpr const char kRsaPrivateKeyEnd[] = "-----END RSA PRIVATE KEY-----";
inline constexpr const char kPublicKeyBegin[] = "-----BEGIN PUBLIC KEY-----";
inline constexpr const char kPublicKeyEnd[] = "-----END PUBLIC KEY-----";

}  // namespace crypto
