#pragma once
// Work of the broadcast chat view built elsewhere (stickers, GIFs, the tag editor): the view calls
// each hook at its moment; an unset hook is logged and does nothing. Registered once at start on
// the GUI thread.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatRowItems.h"

class BroadcastIMViewController;
class Tag;

namespace broadcastlater {

struct Later {
  // ---- Sending and input tools ----
  // The sticker window's pages, each 441 x 440 and made once (null: the page does not open). The
  // picker calls `onSelectSticker` with the chosen sticker; its add and GIF buttons call the
  // view's inputTools().showStoreVCUsingDelegate() and switchGIFVCUsingDelegate(). The store's
  // back button calls inputTools().backStickerSetPageDelegate(). The GIF page puts a picked GIF
  // into the GIF history and calls inputTools().didTapGiphyKey(id); its sticker button
  // switchStickerVCUsingDelegate(false).
  std::function<QWidget*(BroadcastIMViewController&,
                         std::function<void(const imrowitems::RowSticker&)> onSelectSticker)>
      stickerSetPageViewController;
  std::function<void(BroadcastIMViewController&, QWidget* page, bool customMode)> useCustomStickerMode;
  std::function<QWidget*(BroadcastIMViewController&)> stickerStoreViewController;
  std::function<void(BroadcastIMViewController&, QWidget* store, const QString& setId)> showStickerInfoViewBySetID;
  std::function<QWidget*(BroadcastIMViewController&)> giphySetViewController;
  // Sticker suggestions: the whole input text for the suggestion model, which answers on the GUI
  // thread with inputTools().updateSuggestStickers(list, or none to hide); the strip's items
  // (in view.stickerRecommendCollectionView) made again from inputTools().stickerRecommendArr();
  // one item highlighted (and scrolled to the strip's vertical centre) or not; every item
  // unhighlighted.
  std::function<void(BroadcastIMViewController&, const QString& text)> updateTextToStickerSuggest;
  std::function<void(BroadcastIMViewController&)> reloadStickerRecommendCollectionView;
  std::function<void(BroadcastIMViewController&, int index, bool selected)> setStickerRecommendItemSelected;
  std::function<void(BroadcastIMViewController&)> clearStickerRecommendCollectionSelection;
  // A sticker sent from the suggestions moves to the front of the sticker history.
  std::function<void(BroadcastIMViewController&, const imrowitems::RowSticker& sticker)>
      checkAndUpdateHistoryWithSticker;

  // ---- Message actions and list editing ----
  // The sticker servicer: the set's index among the downloaded sets, and among the store's sets
  // (-1: not there; unset: -1), and whether it has stickers the user has not seen (unset: NO).
  std::function<int(BroadcastIMViewController&, qint64 stickerSetID)> indexInDownloadedStickerSets;
  std::function<int(BroadcastIMViewController&, qint64 stickerSetID)> indexInStickerStore;
  std::function<bool(BroadcastIMViewController&)> haveNewSticker;
  // The open sticker picker shows its tab `index` (0 is the tab before the downloaded sets).
  std::function<void(BroadcastIMViewController&, int index)> setStickerPickerTab;
  // The tag edit page for the list, filled from the tag; `closed` is called when the page closes
  // its window itself. The window takes the page over. And the page refreshing itself.
  std::function<QWidget*(BroadcastIMViewController&, const std::shared_ptr<Tag>& tag, std::function<void()> closed)>
      makeEditTagPage;
  std::function<void(BroadcastIMViewController&, QWidget* page)> reloadEditTagPage;
};

}  // namespace broadcastlater
