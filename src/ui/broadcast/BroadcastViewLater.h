#pragma once
// Work of the broadcast chat view built elsewhere (sticker suggestions and history, the tag
// editor; the sticker window's pages are every chat view's, ChatStickerWindow.h): the view calls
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
  // Sticker suggestions: the whole input text for the suggestion model, which answers on the GUI
  // thread with inputTools().updateSuggestStickers(list, or none to hide); the strip above the
  // input toolbar shown again from inputTools().stickerRecommendArr() at its height (kept in
  // stickerRecommendCollectionHeight); its stickers per row; one item highlighted (and scrolled
  // to the strip's vertical centre) or not; every item unhighlighted.
  std::function<void(BroadcastIMViewController&, const QString& text)> updateTextToStickerSuggest;
  std::function<int(BroadcastIMViewController&)> stickerRecommendItemNumPerRow;
  std::function<void(BroadcastIMViewController&)> reloadStickerRecommendCollectionView;
  std::function<void(BroadcastIMViewController&, int index, bool selected)> setStickerRecommendItemSelected;
  std::function<void(BroadcastIMViewController&)> clearStickerRecommendCollectionSelection;
  // A sticker sent from the suggestions moves to the front of the sticker history.
  std::function<void(BroadcastIMViewController&, const imrowitems::RowSticker& sticker)>
      checkAndUpdateHistoryWithSticker;

  // ---- List editing ----
  // The tag edit page for the list, filled from the tag; `closed` is called when the page closes
  // its window itself. The window takes the page over. And the page refreshing itself.
  std::function<QWidget*(BroadcastIMViewController&, const std::shared_ptr<Tag>& tag, std::function<void()> closed)>
      makeEditTagPage;
  std::function<void(BroadcastIMViewController&, QWidget* page)> reloadEditTagPage;
};

}  // namespace broadcastlater
