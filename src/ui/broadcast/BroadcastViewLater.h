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

  // ---- Message actions and list editing ----
  // The sticker servicer: the set's index among the downloaded sets, and among the store's sets
  // (-1: not there; unset: -1), and whether it has stickers the user has not seen (unset: NO).
  std::function<int(BroadcastIMViewController&, qint64 stickerSetID)> indexInDownloadedStickerSets;
  std::function<int(BroadcastIMViewController&, qint64 stickerSetID)> indexInStickerStore;
  std::function<bool(BroadcastIMViewController&)> haveNewSticker;
  // The open sticker picker shows its tab `index` (0 is the tab before the downloaded sets).
  std::function<void(BroadcastIMViewController&, int index)> setStickerPickerTab;
  // The sticker window's store page showing one set.
  std::function<void(BroadcastIMViewController&, qint64 stickerSetID)> showStickerSetInStore;
  // The tag edit page for the list, filled from the tag; `closed` is called when the page closes
  // its window itself. The window takes the page over. And the page refreshing itself.
  std::function<QWidget*(BroadcastIMViewController&, const std::shared_ptr<Tag>& tag, std::function<void()> closed)>
      makeEditTagPage;
  std::function<void(BroadcastIMViewController&, QWidget* page)> reloadEditTagPage;
};

}  // namespace broadcastlater
