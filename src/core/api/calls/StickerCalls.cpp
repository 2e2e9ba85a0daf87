#include "core/api/calls/StickerCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/CallSupport.h"

namespace api {

namespace {

// Names no tunnel account: sticker calls always go over HTTPS.
using calls::sendCall;

// The account name fills "user_name" or signs the request; without it the service could only
// refuse, so the call is answered here, on a background queue like every reply.
bool refuseWithoutAccount(const QString& userName, const char* call, DataCompletion& completion) {
  return calls::refuseWithout(userName.isEmpty(), call, "account name", completion);
}

// *token*, plus "user_name" = the account on every shop call but the product list.
HeaderMap shopHeaders(const QString& userName, const QString& token) {
  return calls::userNameHeaders(userName, token);
}

// *signed+token*: a fresh nonce per request, and "Authorization" even for an empty token.
HeaderMap customHeaders(const QString& userName, const QString& token) {
  return calls::signedTokenAlwaysHeaders(userName, token);
}

}  // namespace

void StickerCalls::sticker_getStickershop(const QString&, const QString& token, qint64 userId, const QString& version,
                                          DataCompletion completion) {
  sendCall(kHttpGet,
           QStringLiteral("/stickershop/%1/product/%2")
               .arg(url::pathSegment(QString::number(userId)), url::pathSegment(version)),
           AccountSysAPI::tokenHeaders(token), QVariant(), std::move(completion));
}

void StickerCalls::sticker_getKeyWord(const QString& userName, const QString& token, qint64, const QString& language,
                                      const QString& version, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getKeyWord", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/package/keyword"), shopHeaders(userName, token),
           QVariantMap{{QStringLiteral("language"), language}, {QStringLiteral("version"), version}},
           std::move(completion));
}

void StickerCalls::sticker_getMineSticker(const QString& userName, const QString& token, qint64,
                                          DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getMineSticker", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/v2/product/mine"), shopHeaders(userName, token), QVariant(),
           std::move(completion));
}

void StickerCalls::sticker_syncSticker(const QString& userName, const QString& token, qint64,
                                       const QStringList& productIds, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_syncSticker", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v2/product/mine"), shopHeaders(userName, token),
           QVariantMap{{QStringLiteral("productIds"), QVariant(productIds)}}, std::move(completion));
}

void StickerCalls::sticker_getStickerBatchInfo(const QString& userName, const QString& token,
                                               const QStringList& productIdArray, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getStickerBatchInfo", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v2/product/detail/batch"), shopHeaders(userName, token),
           QVariantMap{{QStringLiteral("productIds"), QVariant(productIdArray)}}, std::move(completion));
}

void StickerCalls::sticker_getStickerDetail(const QString& userName, const QString& token, const QString& productId,
                                            DataCompletion completion) {
  if (refuseWithoutAccount(userName, "sticker_getStickerDetail", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/v2/product/detail"), shopHeaders(userName, token),
           QVariantMap{{QStringLiteral("productId"), productId}}, std::move(completion));
}

void StickerCalls::customSticker_get(const QString& userName, const QString& token, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_get", completion)) return;
  sendCall(kHttpGet, QStringLiteral("/stickershop/v3/custom"), customHeaders(userName, token), QVariant(),
           std::move(completion));
}

void StickerCalls::customSticker_copy(const QString& userName, const QString& token, const QString& stickerId,
                                      DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_copy", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v3/custom/copy"), customHeaders(userName, token),
           QVariantMap{{QStringLiteral("stickerId"), stickerId}}, std::move(completion));
}

void StickerCalls::customSticker_delete(const QString& userName, const QString& token, const QString& stickerId,
                                        DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_delete", completion)) return;
  sendCall(kHttpDelete, QStringLiteral("/stickershop/v3/custom/%1").arg(url::pathSegment(stickerId)),
           customHeaders(userName, token), QVariant(), std::move(completion));
}

void StickerCalls::customSticker_create(const QString& userName, const QString& token, const QString& gifId,
                                        const QString& stickerId, DataCompletion completion) {
  if (refuseWithoutAccount(userName, "customSticker_create", completion)) return;
  sendCall(kHttpPost, QStringLiteral("/stickershop/v3/custom/create"), customHeaders(userName, token),
           QVariantMap{{QStringLiteral("gifId"), gifId}, {QStringLiteral("stickerId"), stickerId}},
           std::move(completion));
}

}  // namespace api

namespace api {

[[gnu::init_priority(101)]] const QString kApiArgumentErrorDomain = QStringLiteral("ApiArgumentError");

}  // namespace api
