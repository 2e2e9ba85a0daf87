// The group chat view's side of its posts list: the group's room id, its usage types, posts
// switched off, who may add (suspended groups, members barred by the group's setting, bans) and
// select mode through the group's message menu.
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatPostListPanel.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupPins.h"
#include "ui/group/GroupSpeakLimits.h"
#include "ui/posts/PostListView.h"

namespace {

// Bit of the group's member permissions: only admins add posts.
constexpr qint64 kAdminsAddPostsBit = 0x80;

}  // namespace

// A group id of 42 gives "42"; no group or no id gives an empty string.
QString GroupIMViewController::createRoomIDString() const {
  return roomInfo_ && roomInfo_->groupId ? QString::number(*roomInfo_->groupId) : QString();
}

// Built once, on first use. The callbacks capture the view and read its state when called, so a
// later change of roomInfo_ is seen without rebuilding; the view must outlive them.
ChatPostList& GroupIMViewController::postList() {
  if (postList_) return *postList_;
  ChatPostList::Kind kind;
  kind.room = [this] { return ChatPostList::Room{createRoomIDString(), QVariant::fromValue(roomInfo_), nullptr}; };
  kind.panelUsage = PostListView::kUsageGroupPost;
  kind.postUsage = 2;
  kind.albumUsage = 4;
  kind.postsOff = [this] { return disablePost(); };
  kind.addButtonDisabled = [this] {
    if (!roomInfo_) return true;
    if (groupfeatures::switchesFor(*roomInfo_).groupSupsend) return true;
    // With the bit set, a level of 0x81 masks to 0x80, which disables the button for a member but
    // not for an admin. With no group it is disabled as well.
    return (roomInfo_->member_admin_level & kAdminsAddPostsBit) != 0 && !isAdmin();
  };
  kind.addRefused = [this] {
    // Either ban is enough to refuse, the user's own or the one on all members. The toast is shown
    // here, so true means the user has already been told.
    if (!isBannedSpeaking() && !speakLimits().isAllMemberBannedSpeaking()) return false;
    showToast(BundleEx::localizedStringForKey(QStringLiteral("You are banned")), QStringLiteral("info"));
    return true;
  };
  kind.beginSelect = [this](qint64 mode, const ChatMessageSubject& subject, std::function<void()> confirm,
                            std::function<void()> cancel) {
    messageMenu().beginSelectMode(mode, std::move(confirm), std::move(cancel));
    // Added before the reload and the title update, so both run with the message already selected.
    // A subject without a record starts the mode with nothing added.
    if (const auto record = subject.record()) selectObjects.append(record);
    reloadMessageTable();
    updateConfirmTitle();
  };
  kind.endSelect = [this](bool emptySelection) { messageMenu().endSelectMode(emptySelection); };
  kind.readAgain = [](const std::shared_ptr<MessageProtocol>& record) -> std::shared_ptr<MessageProtocol> {
    // Looks the record up again by its global id; a null record, or one without that id, gives
    // null.
    return record && record->global_id ? GroupChat::readByGlobalID(*record->global_id, 1) : nullptr;
  };
  kind.layout = [this] { layoutViews(); };
  kind.pinReload = [this] {
    // Pins not yet made have nothing to reload, and pins() would create them.
    if (pins_) pins_->pinTableViewReload();
  };
  kind.setHaveNewPost = [this](bool haveNew) {
    if (headView) headView->setHaveNewPost(haveNew);
  };
  // The kind is moved away here, so every callback must be set before this line.
  postList_ = chatposts::makePostList<PostListView>(*this, std::move(kind));
  return *postList_;
}

int GroupIMViewController::postListWidth() const {
  // Asking for the width does not build the list; until it exists the width is 0.
  return postList_ ? postList_->width() : 0;
}

bool GroupIMViewController::postListShown() const {
  return postList_ && postList_->shown();
}

void GroupIMViewController::onHeadViewPostButton() {
  postList().togglePostListFromHeader();
}
