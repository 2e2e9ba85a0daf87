#include "core/api/calls/StickerCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace api {

namespace {

const QString kUserName = QStringLiteral("user_name");
const QString kAuthorization = QStringLiteral("Authorization");

// The account name fills "user_name" or signs the request; without it the service could only
// refuse, so the call is answered here, on a background queue like every reply.
bool refuseWithoutAccount(const QString& userName, const char* call, DataCompletion& completion) {
  if (!userName.isEmpty()) return false;
  DLogWarn("%@ not sent: no account name", QString::fromLatin1(call));
  if (completion)
    platform::DispatchQueue::global()->async([completion = std::move(completion)] {
      completion({}, {}, platform::Error(kApiArgumentErrorDomain, kApiArgumentMissing, QStringLiteral("no account name")));
    });
  return true;
}

// *token*, plus "user_name" = the account on every shop call but the product list.
HeaderMap shopHeaders(const QString& userName, const QString& token) {
  HeaderMap headers = AccountSysAPI::tokenHeaders(token);
  headers.insert(kUserName, userName);
  return headers;
}

// *signed+token*: a fresh nonce per request, and "Authorization" even for an empty token.
HeaderMap customHeaders(const QString& userName, const QString& token) {
  HeaderMap headers = AccountSysAPI::createHMACHeader(AccountSysAPI::newNonce(), userName);
  headers.insert(kAuthorization, HttpHelper::getAuthorizationStringWithToken(token));
  return headers;
}

void sendCall(int method, const QString& path, const QVariant& params, const HeaderMap& headers,
              DataCompletion completion) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.params = params;
  request.headers = headers;
  // tunnelAccount stays empty: sticker calls always go over HTTPS.
  AccountSysAPI::send(request, std::move(completion));
}

}  // namespace

void StickerCalls::sticker_getStickershop(const QString&, const QString& token, qint64 userId,
                                          const QString& version, DataCompletion completion) {
  sendCall(kHttpGet,
           QStringLiteral("/stickershop/%1/product/%2")
               .arg(url::pathSegment(QString::number(userId)), url::pathSegment(version)),
           QVariant(), AccountSysAPI::tokenHeaders(token), std::move(completion));
}

void StickerCalls::sticker_getKeyWord(const QString& userName, const QString& token, qint64, const QString& language,
                                      const QString& version, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getKeyWord", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/package/keyword"),
           QVariantMap{{QStringLiteral("language"), language}, {QStringLiteral("version"), version}},
           shopHeaders(userName, token), std::move(completion));
}

void StickerCalls::sticker_getMineSticker(const QString& userName, const QString& token, qint64,
                                          DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getMineSticker", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/v2/product/mine"), QVariant(), shopHeaders(userName, token),
           std::move(completion));
}

void StickerCalls::sticker_syncSticker(const QString& userName, const QString& token, qint64,
                                       const QStringList& productIds, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_syncSticker", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v2/product/mine"),
           QVariantMap{{QStringLiteral("productIds"), QVariant(productIds)}}, shopHeaders(userName, token),
           std::move(completion));
}

void StickerCalls::sticker_getStickerBatchInfo(const QString& userName, const QString& token,
                                               const QStringList& productIdArray, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getStickerBatchInfo", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v2/product/detail/batch"),
           QVariantMap{{QStringLiteral("productIds"), QVariant(productIdArray)}}, shopHeaders(userName, token),
           std::move(completion));
}

void StickerCalls::sticker_getStickerDetail(const QString& userName, const QString& token, const QString& productId,
                                            DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getStickerDetail", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/v2/product/detail"),
           QVariantMap{{QStringLiteral("productId"), productId}}, shopHeaders(userName, token),
           std::move(completion));
}

void StickerCalls::customSticker_get(const QString& userName, const QString& token, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_get", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/v3/custom"), QVariant(), customHeaders(userName, token),
           std::move(completion));
}

void StickerCalls::customSticker_copy(const QString& userName, const QString& token, const QString& stickerId,
                                      DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_copy", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v3/custom/copy"),
           QVariantMap{{QStringLiteral("stickerId"), stickerId}}, customHeaders(userName, token),
           std::move(completion));
}

void StickerCalls::customSticker_delete(const QString& userName, const QString& token, const QString& stickerId,
                                        DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_delete", completion)) return;
  sendCall(kHttpDelete, QStringLiteral("/stickershop/v3/custom/%1").arg(url::pathSegment(stickerId)), QVariant(),
           customHeaders(userName, token), std::move(completion));
}

void StickerCalls::customSticker_create(const QString& userName, const QString& token, const QString& gifId,
                                        const QString& stickerId, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_create", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v3/custom/create"),
           QVariantMap{{QStringLiteral("gifId"), gifId}, {QStringLiteral("stickerId"), stickerId}},
           customHeaders(userName, token), std::move(completion));
}

}  // namespace api
