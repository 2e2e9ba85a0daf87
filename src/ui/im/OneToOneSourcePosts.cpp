// What the one-to-one chat's posts side list differs in: the room it lists (the two users' room
// id, the peer), its usage types, bots without posts, and select mode through the view's menu.
#include "core/database/records/Chat.h"
#include "ui/chat/ChatPostListPanel.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/OneToOneSource.h"
#include "ui/posts/PostListView.h"

// The hooks hold a reference to the view, not to this source, and read its room, peer and panels
// when called, so a replaced roomInfo is seen without building the Kind again. The view must
// outlive every copy of the Kind.
std::optional<ChatPostList::Kind> OneToOneSource::postListKind() {
  IMViewController& view = view_;
  ChatPostList::Kind kind;
  kind.makePanel = chatposts::makePanel<PostListView>;
  kind.room = [&view] {
    return ChatPostList::Room{view.createRoomIDString(), QVariant::fromValue(view.roomInfo), view.peerContact()};
  };
  kind.panelUsage = PostListView::kUsageContactPost;
  kind.postUsage = 1;
  kind.albumUsage = 3;
  // Posts are off only for a peer known to be a bot; while the peer is unknown they stay on.
  kind.postsOff = [&view] {
    const std::shared_ptr<Contact> peer = view.peerContact();
    return peer && peer->isBotAccount();
  };
  kind.beginSelect = [&view](qint64 mode, const ChatMessageSubject& subject, std::function<void()> confirm,
                             std::function<void()> cancel) {
    view.messageMenu().beginSelectMode(mode, subject, std::move(confirm), std::move(cancel));
  };
  kind.endSelect = [&view](bool emptySelection) { view.messageMenu().endSelectMode(emptySelection); };
  // Reads the record afresh by its chat id; a null record or one without an id gives null and no
  // read is tried.
  kind.readAgain = [](const std::shared_ptr<MessageProtocol>& record) -> std::shared_ptr<MessageProtocol> {
    const std::optional<qint64> id = record ? record->chatId() : std::nullopt;
    return id ? Chat::read(*id) : nullptr;
  };
  kind.layout = [&view] { view.layoutChatViews(); };
  // Tested at each call, since the hook may run while the view has no pins_; the reload is then
  // skipped.
  kind.pinReload = [&view] {
    if (view.pins_) view.pins_->pinTableViewReload();
  };
  kind.setHaveNewPost = [&view](bool haveNew) {
    if (view.headView) view.headView->setHaveNewPost(haveNew);
  };
  return kind;
}
