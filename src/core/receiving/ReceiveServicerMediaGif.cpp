// GIF and sticker payloads: a small stored text and the finishing steps at once.
#include <QJsonObject>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"

using namespace receiving::media;

namespace {

using foundation::kTypeGif;
using foundation::kTypeSticker;

constexpr int kStatusGifDone = 0;
constexpr int kStatusStickerDone = 1;

// The stored GIF text reuses the payload's own key, so whatever reads the row's text finds the
// value under the same name the sender used.
const QString kGifKey = QStringLiteral("gif_key");
const QString kStickerId = QStringLiteral("stickerId");
const QString kProductId = QStringLiteral("productId");
const QString kQuote = QStringLiteral("quote");
// The spelling is part of the payload format: it is looked up exactly as written, and correcting
// it would make those quotes miss their id.
const QString kQouteGlobalId = QStringLiteral("qoute_global_id");
const QString kGlobalId = QStringLiteral("global_id");

}  // namespace

void DNMRIMMessageReceiveServicer::decodeSuccess_handleGIFMessageDeocdeSuccess(const RowPtr& row,
                                                                               const QJsonObject& info,
                                                                               database::Connection& db) {
  if (!row) return;
  // Only the key survives: {"gif_key":"k","x":1} is stored as {"gif_key":"k"}. A payload without
  // the key gives an empty text, so the one test below covers both a missing key and an empty
  // conversion.
  const QString text =
      present(info, kGifKey) ? MiscUtil::dictionaryToString(QJsonObject{{kGifKey, info.value(kGifKey)}}) : QString();
  if (text.isEmpty()) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  row->setText(text);
  decodeSuccess_finishReceivedRow(row, kStatusGifDone, kTypeGif, true, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleStickerMessageDeocdeSuccess(const RowPtr& row,
                                                                                   const QJsonObject& info,
                                                                                   database::Connection& db) {
  if (!row) return;
  // Both ids must be present; with either one absent the row is deleted and nothing is stored.
  if (!present(info, kStickerId) || !present(info, kProductId)) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  QJsonObject stored = info;
  const QJsonValue quoteValue = info.value(kQuote);
  // Only a quote that is an object is rewritten. A payload without one stays without, and a quote
  // of another type is stored unchanged.
  if (quoteValue.isObject()) {
    const QJsonObject quote = quoteValue.toObject();
    // The oddly spelled key wins whenever it exists, even if its value is null. A quote
    // {"qoute_global_id":7,"global_id":9,"msg":"x"} is therefore stored as {"global_id":7}, while
    // an id that is not a number leaves an empty object.
    const QJsonValue id = quote.contains(kQouteGlobalId) ? quote.value(kQouteGlobalId) : quote.value(kGlobalId);
    stored.insert(kQuote, id.isDouble() ? QJsonObject{{kGlobalId, id}} : QJsonObject());
  }
  const QString text = MiscUtil::dictionaryToString(stored);
  if (text.isEmpty()) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  row->setText(text);
  decodeSuccess_finishReceivedRow(row, kStatusStickerDone, kTypeSticker, false, db);
}
