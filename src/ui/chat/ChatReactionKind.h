#pragma once
// What one kind of conversation gives the shared reactions (ui/chat/ChatReactions.h): the more-emoji
// window's title, context and the kind's emoji catalogue work, and the room the information panel
// names. No widget is made here.
#include <QString>
#include <functional>
#include <optional>

#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatEmojiRequest.h"

class QWidget;

namespace chatreactions {

using InfoRoom = chatpreview::MessageInfoRoom;
using Catalogue = std::optional<cells::CatalogueEmojiList>;

// The kind's emoji window. The catalogue's and the download's answers may come on any thread;
// the other hooks run on the GUI thread. An unset hook does nothing.
struct EmojiWindow {
  QString title;
  bool isGroup = false;
  std::optional<qint64> roomId;
  std::function<void(std::function<void(const Catalogue&)>)> getCatalogue;
  std::function<void(std::function<void(bool ok)>)> downloadCatalogue;
  std::function<Catalogue()> recentEmoji;
  // The window's content for the request; null: nothing shows.
  std::function<QWidget*(const chatemoji::EmojiCollectionRequest&)> makeContent;
  std::function<void(QWidget* content)> reloadRecent;
  // An emoji was sent from the window, before it closes.
  std::function<void()> sent;
};

// A kind's emoji hooks (its view's later work, each taking the view) bound to the view.
template <class View, class Hooks>
void bindEmojiHooks(EmojiWindow& window, View& view, const Hooks& hooks) {
  View* v = &view;
  if (hooks.getEmojiJsonInfoWithCompletion)
    window.getCatalogue = [v, get = hooks.getEmojiJsonInfoWithCompletion](std::function<void(const Catalogue&)> done) {
      get(*v, std::move(done));
    };
  if (hooks.downloadEmojiJsonInfoWithCompletion)
    window.downloadCatalogue = [v, load = hooks.downloadEmojiJsonInfoWithCompletion](std::function<void(bool)> done) {
      load(*v, std::move(done));
    };
  if (hooks.getRecentUsedEmoji) window.recentEmoji = [v, recent = hooks.getRecentUsedEmoji] { return recent(*v); };
  if (hooks.makeEmojiCollectionViewController)
    window.makeContent = [v, make = hooks.makeEmojiCollectionViewController](
                             const chatemoji::EmojiCollectionRequest& request) { return make(*v, request); };
  if (hooks.reloadRecentViewController)
    window.reloadRecent = [v, reload = hooks.reloadRecentViewController](QWidget* content) { reload(*v, content); };
}

}  // namespace chatreactions
