#pragma once
// Post-quantum key directory calls. Operations of AccountSysAPI (which inherits this class).
//
// The directory publishes every account's X25519 and ML-KEM-1024 public keys with their key
// version, and keeps the exchanges accounts deposit for each other. The three calls always go
// straight over HTTPS (never through the web socket), each with the signed headers, the bearer
// login token and the account's "device_uuid".
#include <QJsonValue>
#include <functional>
#include <memory>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

class PQKeyCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static PQKeyCalls& instance();

  static inline const QString kPublicKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/public-key");
  static inline const QString kEncapedKeyPath = QStringLiteral("/api/v4/post-quantum-encryption/encaped-key");
  // Seconds a deposit waits for its reply.
  static constexpr double kUploadEncapedKeyTimeout = 120;

  // The reply as the transport decoded it: normally a JSON object; undefined when the request
  // failed or the body was not JSON. HTTP errors that carry a JSON body hand that body on. Runs
  // on a background queue.
  using ReplyCompletion = std::function<void(const QJsonValue& reply)>;

  // Signed headers for the account (fresh nonce), "Authorization" with the bearer form of the
  // token (left out for an empty token) and "device_uuid" (the account's login UUID).
  static HeaderMap pqHeadersWithAccountName(const QString& accountName, const QString& token);

  // GET the account's published keys; each flag travels as "1" or "0".
  std::shared_ptr<DataTask> getPublicKeyWithAccountName(const QString& accountName, const QString& token,
                                                        const QString& targetUsername, bool rsa, bool ecdh, bool kem,
                                                        ReplyCompletion completion);
  // POST an exchange for `receiver` (120 s time-out).
  std::shared_ptr<DataTask> uploadEncapedKeyWithAccountName(const QString& accountName, const QString& token,
                                                            const QString& receiver, const QString& cipher,
                                                            qint64 receiverPQVersion, const QString& creatorCipher,
                                                            qint64 creatorPQVersion, const QString& encryptedSecret,
                                                            ReplyCompletion completion);
  // GET the exchange between the account and `targetUsername`.
  std::shared_ptr<DataTask> getEncapedKeyWithAccountName(const QString& accountName, const QString& token,
                                                         const QString& targetUsername, ReplyCompletion completion);
};

}  // namespace api
