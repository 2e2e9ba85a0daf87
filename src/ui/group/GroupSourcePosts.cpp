// What the group chat's posts side list differs in: the group's room id, its usage types, posts
// switched off, who may add (suspended groups, members barred by the group's setting, bans) and
// select mode through the group's message menu.
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "ui/chat/ChatPostListPanel.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupPins.h"
#include "ui/group/GroupSource.h"
#include "ui/group/GroupSpeakLimits.h"
#include "ui/posts/PostListView.h"

namespace {

// Bit of the group's member permissions: only admins add posts.
constexpr qint64 kAdminsAddPostsBit = 0x80;

}  // namespace

// Empty while no group is loaded or the group has no id yet, so callers must be ready for an empty
// room id.
QString GroupIMViewController::createRoomIDString() const {
  return roomInfo_ && roomInfo_->groupId ? QString::number(*roomInfo_->groupId) : QString();
}

void GroupIMViewController::onHeadViewPostButton() {
  postList().togglePostListFromHeader();
}

// Builds the table of answers by which the shared posts list works in a group. The hooks hold the
// view by reference and read its state when called, so a changed group, ban or switch counts at
// the next call without building a new Kind; the view must outlive them.
std::optional<ChatPostList::Kind> GroupSource::postListKind() {
  GroupIMViewController& view = view_;
  ChatPostList::Kind kind;
  kind.makePanel = chatposts::makePanel<PostListView>;
  kind.room = [&view] {
    return ChatPostList::Room{view.createRoomIDString(), QVariant::fromValue(view.roomInfo_), nullptr};
  };
  kind.panelUsage = PostListView::kUsageGroupPost;
  kind.postUsage = 2;
  kind.albumUsage = 4;
  kind.postsOff = [&view] { return view.disablePost(); };
  kind.addButtonDisabled = [&view] {
    if (!view.roomInfo_) return true;
    if (groupfeatures::switchesFor(*view.roomInfo_).groupSupsend) return true;
    // The bit restricts adding to administrators: a level of 0x81 has it set and disables the
    // button for an ordinary member, while 0x01 leaves it enabled for everyone.
    return (view.roomInfo_->member_admin_level & kAdminsAddPostsBit) != 0 && !view.isAdmin();
  };
  // True means refused, and the user has then been told by a toast. The two bans are asked for
  // directly rather than through canSpeak(), so a mere frequency wait does not stop a post.
  kind.addRefused = [&view] {
    if (!view.isBannedSpeaking() && !view.speakLimits().isAllMemberBannedSpeaking()) return false;
    view.showToast(BundleEx::localizedStringForKey(QStringLiteral("You are banned")), QStringLiteral("info"));
    return true;
  };
  kind.beginSelect = [&view](qint64 mode, const ChatMessageSubject& subject, std::function<void()> confirm,
                             std::function<void()> cancel) {
    view.messageMenu().beginSelectMode(mode, std::move(confirm), std::move(cancel));
    // A subject without a record still starts select mode, with nothing added to the selection
    // here.
    if (const auto record = subject.record()) view.selectObjects.append(record);
    view.reloadMessageTable();
    view.updateConfirmTitle();
  };
  kind.endSelect = [&view](bool emptySelection) { view.messageMenu().endSelectMode(emptySelection); };
  kind.readAgain = [](const std::shared_ptr<MessageProtocol>& record) -> std::shared_ptr<MessageProtocol> {
    // A null record, or one without a global id, gives null instead of a lookup.
    return record && record->global_id ? GroupChat::readByGlobalID(*record->global_id, 1) : nullptr;
  };
  kind.layout = [&view] { view.layoutViews(); };
  kind.pinReload = [&view] {
    if (view.pins_) view.pins_->pinTableViewReload();
  };
  kind.setHaveNewPost = [&view](bool haveNew) {
    if (view.headView) view.headView->setHaveNewPost(haveNew);
  };
  return kind;
}
