// The broadcast input's sticker suggestions (the strip's list and highlight, choosing one)
// and the list's parts of the sticker window: where it goes and what a picked sticker or GIF
// does. The suggestion model and the strip's items are the sticker work's (BroadcastViewLater.h).
#include "core/foundation/Log.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/chat/ChatInput.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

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

ChatStickerWindow& BroadcastInputTools::stickerWindow() {
  if (!stickerWindow_) {
    BroadcastIMViewController& view = view_;
    chatstickers::Parts parts;
    // The window's lower-left corner on the chat window's, then as far right as the sticker
    // button while it fits.
    parts.place = [&view](CustomTittleWindowController& window) {
      chatinput::placeStickerWindow(view.window(), &window, 0);
      const int buttonX = view.stickerButton ? view.stickerButton->mapTo(&view, QPoint(0, 0)).x() : 0;
      const int x = broadcastsend::stickerPickerX(buttonX, chatinput::kStickerPageWidth, view.width());
      window.move(view.mapToGlobal(QPoint(x, 0)).x(), window.y());
    };
    parts.sendSticker = [&view](const imrowitems::RowSticker& sticker) {
      if (const std::optional<QJsonObject> info = broadcastsend::stickerInfo(sticker))
        view.sending().sendStickerMessageWithInfo(*info);
      else
        DLogInfo("%s sticker without set or id not sent", "onSelectSticker");
    };
    parts.didTapGiphyKey = [this](const QString& gifId) { didTapGiphyKey(gifId); };
    parts.onStickerButton = [&view] { view.sending().onStickerButton(); };
    // Nothing is left open for the view behind the picker to catch clicks for.
    parts.forgotten = [&view] {
      if (view.stickerBackView) view.stickerBackView->hide();
    };
    stickerWindow_ = std::make_unique<ChatStickerWindow>(view_, std::move(parts));
  }
  return *stickerWindow_;
}

void BroadcastInputTools::userClickStickerBGView() {
  if (view_.stickerBackView) view_.stickerBackView->hide();
  platform::NotificationCenter::defaultCenter().post(broadcastsend::kHideStickerSelector);
}

void BroadcastInputTools::closeStickerWindow() {
  if (stickerWindow_) stickerWindow_->close();
}
