// The broadcast input's sticker suggestions (the strip's list and highlight, choosing one) and a
// click beside the compose bar's sticker window. The suggestion model and the strip's items are
// the sticker work's (BroadcastViewLater.h).
#include "core/foundation/Log.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"

namespace {

const BroadcastIMViewController::Later& later() {
  return BroadcastIMViewController::later();
}

}  // namespace

// ---- Suggestions ----

const QList<imrowitems::RowSticker>& BroadcastInputTools::stickerRecommendArr() const {
  return view_.stickerRecommendArr;
}

int BroadcastInputTools::stickerRecommendIndex() const {
  return view_.stickerRecommendIndex;
}

bool BroadcastInputTools::stickerRecommendSelectMode() const {
  return view_.stickerRecommendSelectMode;
}

int BroadcastInputTools::stickerRecommendItemNumPerRow() const {
  return later().stickerRecommendItemNumPerRow ? later().stickerRecommendItemNumPerRow(view_) : 0;
}

void BroadcastInputTools::updateTextToStickerSuggest(const QString& text) {
  if (later().updateTextToStickerSuggest)
    later().updateTextToStickerSuggest(view_, text);
  else
    DLogDebug("%s sticker suggestions are not available", "updateTextToStickerSuggest");
}

void BroadcastInputTools::updateSuggestStickers(const std::optional<QList<imrowitems::RowSticker>>& stickers) {
  view_.composeBar()->showStickerSuggestions(stickers.value_or(QList<imrowitems::RowSticker>()));
  // The strip shows the list at its own height, which it keeps in the view's state.
  if (later().reloadStickerRecommendCollectionView)
    later().reloadStickerRecommendCollectionView(view_);
  else
    DLogDebug("%s the suggestion strip's items are not available", "updateSuggestStickers");
}

void BroadcastInputTools::hideStickerSuggestView() {
  updateSuggestStickers(std::nullopt);
}

void BroadcastInputTools::setStickerRecommendIndex(int index) {
  view_.composeBar()->setStickerRecommendIndex(index);
}

void BroadcastInputTools::setStickerRecommendSelectMode(bool on) {
  view_.composeBar()->setStickerRecommendSelectMode(on);
}

void BroadcastInputTools::stickerRecommendHighlightMoved(int previous, int index) {
  // A new list resets the index without choosing: only the keys' select mode shows a choice.
  if (previous < 0 || !view_.stickerRecommendSelectMode) return;
  if (!later().setStickerRecommendItemSelected) {
    DLogDebug("%s the suggestion strip's items are not available", "setStickerRecommendIndex");
    return;
  }
  later().setStickerRecommendItemSelected(view_, previous, false);
  later().setStickerRecommendItemSelected(view_, index, true);
}

void BroadcastInputTools::clearStickerRecommendCollectionSelection() {
  if (later().clearStickerRecommendCollectionSelection)
    later().clearStickerRecommendCollectionSelection(view_);
  else
    DLogDebug("%s the suggestion strip's items are not available", "clearStickerRecommendCollectionSelection");
}

void BroadcastInputTools::selectSticker(const std::optional<imrowitems::RowSticker>& sticker) {
  if (sticker) {
    if (const std::optional<QJsonObject> info = broadcastsend::stickerInfo(*sticker)) {
      view_.sending().sendStickerMessageWithInfo(*info);
      if (later().checkAndUpdateHistoryWithSticker)
        later().checkAndUpdateHistoryWithSticker(view_, *sticker);
      else
        DLogDebug("%s the sticker history is not available", "selectSticker");
    } else {
      DLogInfo("%s sticker without set or id not sent", "selectSticker");
    }
  }
  hideStickerSuggestView();
  // The model forgets the text, so the same word typed again is searched again.
  updateTextToStickerSuggest(QString());
  view_.sending().finishSendMessage();
}

// ---- The sticker window ----

void BroadcastInputTools::userClickStickerBGView() {
  if (view_.stickerBackView) view_.stickerBackView->hide();
  platform::NotificationCenter::defaultCenter().post(broadcastsend::kHideStickerSelector);
}
