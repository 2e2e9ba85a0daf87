#pragma once
// Sticker shop and custom sticker calls. Operations of AccountSysAPI (which inherits this class).
//
// The shop calls (`sticker_`) carry the bearer login token and, all but the product list, the
// account in the header "user_name"; the custom-sticker calls (`customSticker_`) are signed for the
// account with a fresh nonce each time and always carry "Authorization". None of them travels
// through the web socket. Completions receive the transport's (data, response, error) unchanged on
// a background queue; a missing completion drops the reply.
//
// Calls that put the account name into a header or a signature are not sent without one: their
// completion then receives an error of the domain "ApiArgumentError" (see kApiArgumentErrorDomain).
#include <QString>
#include <QStringList>

#include "core/api/ApiTypes.h"

namespace api {

// Calls refused before sending because an argument the service needs is absent.
extern const QString kApiArgumentErrorDomain;
constexpr qint64 kApiArgumentMissing = -1;

class StickerCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static StickerCalls& instance();

  // --- Shop (bearer token) ---
  // GET "/stickershop/<userId>/product/<version>": the shop's products. No "user_name" header.
  void sticker_getStickershop(const QString& userName, const QString& token, qint64 userId, const QString& version,
                              DataCompletion completion);
  // GET "/stickershop/package/keyword?language=&version=": the keyword package of one language.
  // `userId` is not sent.
  void sticker_getKeyWord(const QString& userName, const QString& token, qint64 userId, const QString& language,
                          const QString& version, DataCompletion completion);
  // GET "/stickershop/v2/product/mine": the account's list of sticker sets. `userId` is not sent.
  void sticker_getMineSticker(const QString& userName, const QString& token, qint64 userId, DataCompletion completion);
  // POST "/stickershop/v2/product/mine" {"productIds"}: stores the account's list of sticker sets.
  void sticker_syncSticker(const QString& userName, const QString& token, qint64 userId, const QStringList& productIds,
                           DataCompletion completion);
  // POST "/stickershop/v2/product/detail/batch" {"productIds"}: details of several products.
  void sticker_getStickerBatchInfo(const QString& userName, const QString& token, const QStringList& productIdArray,
                                   DataCompletion completion);
  // GET "/stickershop/v2/product/detail?productId=": details of one product. No feature of the
  // client uses it.
  void sticker_getStickerDetail(const QString& userName, const QString& token, const QString& productId,
                                DataCompletion completion);

  // --- Custom stickers (signed for the account, bearer token) ---
  // GET "/stickershop/v3/custom": the account's custom stickers.
  void customSticker_get(const QString& userName, const QString& token, DataCompletion completion);
  // POST "/stickershop/v3/custom/copy" {"stickerId"}: saves a custom sticker to the account's own.
  void customSticker_copy(const QString& userName, const QString& token, const QString& stickerId,
                          DataCompletion completion);
  // DELETE "/stickershop/v3/custom/<stickerId>", no parameters.
  void customSticker_delete(const QString& userName, const QString& token, const QString& stickerId,
                            DataCompletion completion);
  // POST "/stickershop/v3/custom/create" {"gifId", "stickerId"}: a custom sticker made from a GIF.
  // No feature of the client uses it.
  void customSticker_create(const QString& userName, const QString& token, const QString& gifId,
                            const QString& stickerId, DataCompletion completion);
};

}  // namespace api
