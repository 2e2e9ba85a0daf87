#pragma once
// RSA with PKCS #1 v1.5 padding, as the service and the other clients wrap keys for an account:
// message keys, group keys and bot chat keys travel encrypted to the receiver's public key.
// Keys are given as the bare Base64 body of their DER form or as PEM text (flat or wrapped).
#include <QByteArray>
#include <QString>
#include <optional>

namespace crypto {

// `plain` encrypted to the public key (SubjectPublicKeyInfo); none when it fails, with the reason
// in `failure` ("no public key", "public key unreadable: ...", "public key is not an RSA key",
// "RSA set-up failed: ...", "RSA encryption failed: ...").
std::optional<QByteArray> rsaEncrypt(const QString& publicKey, const QByteArray& plain, QString* failure = nullptr);
// `cipher` decrypted with the private key (PKCS #1 or PKCS #8); none when it fails. The key's
// bytes are wiped after use.
std::optional<QByteArray> rsaDecrypt(const QString& privateKey, const QByteArray& cipher, QString* failure = nullptr);

}  // namespace crypto
