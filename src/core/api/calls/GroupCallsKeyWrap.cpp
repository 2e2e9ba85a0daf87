// The wrapping of a group key for the service. Kept apart from the calls: only the code that
// wraps keys (which links the crypto library) pulls this object and OpenSSL in.
#include "core/api/calls/GroupCalls.h"
#include "core/crypto/RsaCipher.h"

namespace api {

QString GroupCalls::wrapGroupKey(const QString& groupKey, const QString& publicKey, QString* failure) {
  // The service hands out the bare Base64 body of the DER key; PEM text is accepted as well.
  const std::optional<QByteArray> cipher = crypto::rsaEncrypt(publicKey, groupKey.toUtf8(), failure);
  return cipher ? QString::fromLatin1(cipher->toBase64()) : QString();
}

}  // namespace api
