// Sharing a post into chats: one share notice sent to every chosen contact and group.
#include <variant>

#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/posts/PostMessageInfo.h"
#include "core/sending/PersistentIMManager.h"

namespace posts {

void BVSinglePostModel::doSendSharePostMessage(const PostPtr& post, const QList<ShareTarget>& selectObjects) {
  // Every target gets the same message object.
  const PostMessageInfoPtr info = PostMessageInfo::fromPost(post);
  if (!info) return;
  for (const ShareTarget& target : selectObjects) {
    if (const auto* contact = std::get_if<ContactPtr>(&target)) {
      if (*contact) PersistentIMManager::instance().sendPostShareMessage(info, (*contact)->accountName);
    } else if (const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&target)) {
      if (*group) GroupIMManager::instance().sendPostShareMessage(info, *group);
    }
  }
}

}  // namespace posts
