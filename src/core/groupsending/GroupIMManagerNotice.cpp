// Post notices to groups: a post added, shared or commented on, sent as kinds 700 to 702 whose
// payload is the post's (or comment's) dictionary, stored and sent unchanged.
#include <QJsonObject>
#include <functional>

#include "core/database/MessageHooks.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/posts/PostMessageInfo.h"

namespace {

using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypePostShared;

constexpr int kStatusSending = 1;

// Stores, shows and publishes one notice; runs on the immediate queue.
void sendPostNotice(GroupIMManager& manager, const char* operation, int kind, const GroupInfoPtr& group,
                    const std::function<std::optional<QJsonObject>()>& payloadOf) {
  const std::optional<QJsonObject> payload = payloadOf();
  if (!payload) {
    DLogWarn("%s error postMessageInfo to dict nil", operation);
    return;
  }
  // Notices never burn, whatever the group's read-to-delete setting.
  const GroupChatPtr row =
      manager.createGroupChatWithMediaInfo(*payload, kStatusSending, kind, group->groupId, group, true);
  if (!row) return;
  group->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, 0);
  manager.publishChatToServer(row, QString(), true, std::nullopt);
}

// The checks every entry point makes before it queues its notice.
bool inputsPresent(const char* operation, bool haveInfo, const char* infoMissing, const GroupInfoPtr& group) {
  if (!haveInfo) {
    DLogWarn(infoMissing, operation);
    return false;
  }
  if (!group) {
    DLogWarn("%s error groupInfo nil", operation);
    return false;
  }
  return true;
}

}  // namespace

void GroupIMManager::sendPostAddMessage(const std::shared_ptr<PostMessageInfo>& info, const GroupInfoPtr& group) {
  if (!inputsPresent("sendPostAddMessage", info != nullptr, "%s error postMessageInfo nil", group)) return;
  immediateQueue_->async([this, info, group] {
    sendPostNotice(*this, "sendPostAddMessage", kTypePostAdded, group, [info] { return info->toAddPostDict(); });
  });
}

void GroupIMManager::sendPostShareMessage(const std::shared_ptr<PostMessageInfo>& info, const GroupInfoPtr& group) {
  if (!inputsPresent("sendPostShareMessage", info != nullptr, "%s error postMessageInfo nil", group)) return;
  immediateQueue_->async([this, info, group] {
    sendPostNotice(*this, "sendPostShareMessage", kTypePostShared, group, [info] { return info->toSharePostDict(); });
  });
}

void GroupIMManager::sendPostCommentMessage(const std::shared_ptr<PostMessageCommentInfo>& info,
                                            const GroupInfoPtr& group) {
  if (!inputsPresent("sendPostCommentMessage", info != nullptr, "%s error postMessageCommentInfo nil", group)) return;
  immediateQueue_->async([this, info, group] {
    sendPostNotice(*this, "sendPostCommentMessage", kTypePostCommented, group, [info] { return info->toDict(); });
  });
}
