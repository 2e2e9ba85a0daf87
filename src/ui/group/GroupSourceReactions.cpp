// The group chat's part of the shared reactions: they go to the group through the group sending
// manager; the emoji window is titled and names the group.
#include "core/foundation/BundleEx.h"
#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

namespace {

const QString kEmojiTitleKey = QStringLiteral("Emoji");

}  // namespace

bool GroupSource::reactionSend(const QJsonObject& payload) {
  const GroupInfoPtr group = view_.roomInfo_;
  if (!group || !group->groupId) return false;
  groupcells::calls().sendMessageFeedbackInfo(QStringLiteral(""), *group->groupId, payload);
  return true;
}

std::optional<chatreactions::EmojiWindow> GroupSource::reactionEmojiWindow() {
  chatreactions::EmojiWindow window;
  window.title = foundation::localized(kEmojiTitleKey);
  window.isGroup = true;
  window.roomId = view_.roomInfo_ ? view_.roomInfo_->groupId : std::nullopt;
  chatreactions::bindEmojiHooks(window, view_, GroupIMViewController::later());
  return window;
}

chatreactions::InfoRoom GroupSource::reactionInfoRoom() {
  return {nullptr, view_.roomInfo_};
}
