// The one-to-one chat view's side of its posts list: the room it lists (the two users' room id,
// the peer), its usage types, bots without posts, and select mode through the view's menu.
#include "core/database/records/Chat.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatPostListPanel.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewPins.h"
#include "ui/posts/PostListView.h"

// Builds the posts list on the first call and hands out the same one afterwards. What differs for
// this view goes in as callbacks that capture the view, so the room, the peer, the pins and the
// header are looked up at each call and not frozen when the list is made.
ChatPostList& IMViewController::postList() {
  if (postList_) return *postList_;
  ChatPostList::Kind kind;
  kind.room = [this] { return ChatPostList::Room{createRoomIDString(), QVariant::fromValue(roomInfo), peerContact()}; };
  kind.panelUsage = PostListView::kUsageContactPost;
  kind.postUsage = 1;
  kind.albumUsage = 3;
  // Without a peer the answer is false, so posts are switched off only for a known bot.
  kind.postsOff = [this] {
    const std::shared_ptr<Contact> peer = peerContact();
    return peer && peer->isBotAccount();
  };
  kind.beginSelect = [this](qint64 mode, const ChatMessageSubject& subject, std::function<void()> confirm,
                            std::function<void()> cancel) {
    messageMenu().beginSelectMode(mode, subject, std::move(confirm), std::move(cancel));
  };
  kind.endSelect = [this](bool emptySelection) { messageMenu().endSelectMode(emptySelection); };
  // Fetches the record from the database by its id; a null record or one without an id gives null.
  kind.readAgain = [](const std::shared_ptr<MessageProtocol>& record) -> std::shared_ptr<MessageProtocol> {
    const std::optional<qint64> id = record ? record->chatId() : std::nullopt;
    return id ? Chat::read(*id) : nullptr;
  };
  kind.layout = [this] { layoutChatViews(); };
  // The pins may not exist when the list asks for this, hence the test.
  kind.pinReload = [this] {
    if (pins_) pins_->pinTableViewReload();
  };
  kind.setHaveNewPost = [this](bool haveNew) {
    if (headView) headView->setHaveNewPost(haveNew);
  };
  postList_ = chatposts::makePostList<PostListView>(*this, std::move(kind));
  return *postList_;
}

// Asks the member and not postList(), so that measuring the width never builds the list; it is 0
// until then.
int IMViewController::postListWidth() const {
  return postList_ ? postList_->width() : 0;
}
