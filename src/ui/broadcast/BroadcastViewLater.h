#pragma once
// Work of the broadcast chat view built elsewhere (the tag editor; the sticker suggestions are
// the compose bar's, ChatComposeBar.h; the sticker window's pages are every chat view's, ChatStickerWindow.h): the view
// calls each hook at its moment; an unset hook is logged and does nothing. Registered once at start on the GUI thread.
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
  // ---- List editing ----
  // The tag edit page for the list, filled from the tag; `closed` is called when the page closes
  // its window itself. The window takes the page over. And the page refreshing itself.
  std::function<QWidget*(BroadcastIMViewController&, const std::shared_ptr<Tag>& tag, std::function<void()> closed)>
      makeEditTagPage;
  std::function<void(BroadcastIMViewController&, QWidget* page)> reloadEditTagPage;
};

}  // namespace broadcastlater
