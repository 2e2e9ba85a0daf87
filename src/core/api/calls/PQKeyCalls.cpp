#include "core/api/calls/PQKeyCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

QString flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Direct HTTPS only: no tunnel account is named.
std::shared_ptr<DataTask> sendDirect(int method, const QString& path, const QVariantMap& params,
                                     const HeaderMap& headers, std::optional<double> timeout,
                                     PQKeyCalls::ReplyCompletion completion) {
  CallRequest request = calls::makeCall(method, path, headers, params);
  request.timeout = timeout;
  return AccountSysAPI::send(request, [completion = std::move(completion)](const ReplyData& data, const HttpResponse&,
                                                                           const std::optional<platform::Error>&) {
    // Callers judge the reply by its fields alone; status and error are not passed on.
    if (completion) completion(data.json);
  });
}

}  // namespace

HeaderMap PQKeyCalls::pqHeadersWithAccountName(const QString& accountName, const QString& token) {
  HeaderMap headers = AccountSysAPI::signedTokenHeaders(accountName, token);
  calls::addDeviceUUID(headers, accountName);
  return headers;
}

std::shared_ptr<DataTask> PQKeyCalls::getPublicKeyWithAccountName(const QString& accountName, const QString& token,
                                                                  const QString& targetUsername, bool rsa, bool ecdh,
                                                                  bool kem, ReplyCompletion completion) {
  // GET parameters go through the core's query builder, which encodes every value.
  const QVariantMap params{{QStringLiteral("targetUsername"), targetUsername},
                           {QStringLiteral("rsa"), flag(rsa)},
                           {QStringLiteral("ecdh"), flag(ecdh)},
                           {QStringLiteral("kem"), flag(kem)}};
  return sendDirect(kHttpGet, kPublicKeyPath, params, pqHeadersWithAccountName(accountName, token), std::nullopt,
                    std::move(completion));
}

std::shared_ptr<DataTask> PQKeyCalls::uploadEncapedKeyWithAccountName(
    const QString& accountName, const QString& token, const QString& receiver, const QString& cipher,
    qint64 receiverPQVersion, const QString& creatorCipher, qint64 creatorPQVersion, const QString& encryptedSecret,
    ReplyCompletion completion) {
  const QVariantMap body{{QStringLiteral("receiver"), receiver},
                         {QStringLiteral("cipher"), cipher},
                         {QStringLiteral("creatorCipher"), creatorCipher},
                         {QStringLiteral("encryptedSecret"), encryptedSecret},
                         {QStringLiteral("receiverPQVersion"), receiverPQVersion},
                         {QStringLiteral("creatorPQVersion"), creatorPQVersion}};
  return sendDirect(kHttpPost, kEncapedKeyPath, body, pqHeadersWithAccountName(accountName, token),
                    kUploadEncapedKeyTimeout, std::move(completion));
}

std::shared_ptr<DataTask> PQKeyCalls::getEncapedKeyWithAccountName(const QString& accountName, const QString& token,
                                                                   const QString& targetUsername,
                                                                   ReplyCompletion completion) {
  const QVariantMap params{{QStringLiteral("targetUsername"), targetUsername}};
  return sendDirect(kHttpGet, kEncapedKeyPath, params, pqHeadersWithAccountName(accountName, token), std::nullopt,
                    std::move(completion));
}

}  // namespace api
