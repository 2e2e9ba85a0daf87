// Sharing a post into chats: one share notice sent to every chosen contact and group.
#include <variant>

#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/PostMessageInfo.h"

namespace posts {

namespace {

// The chat-notice form of a file; none unless every part is known.
std::optional<QJsonObject> noticeFileOf(const PostFile& file) {
  if (!file.creatorID || file.fileName.isNull() || file.objectID.isNull() || file.zipPassword.isNull() || !file.size)
    return std::nullopt;
  return QJsonObject{{QStringLiteral("creator_id"), *file.creatorID},
                     {QStringLiteral("file_name"), file.fileName},
                     {QStringLiteral("object_id"), file.objectID},
                     {QStringLiteral("size"), *file.size},
                     {QStringLiteral("zip_password"), file.zipPassword}};
}

}  // namespace

std::shared_ptr<PostMessageInfo> BVSinglePostModel::sharePostMessageInfo(const PostPtr& post) {
  if (!post) return nullptr;
  auto info = std::make_shared<PostMessageInfo>();
  info->creatorName = post->creatorName;
  info->creatorDisplayName = post->displayName();
  info->noteID = post->noteID;
  const QString text = post->getMsg();
  info->msg = text.isNull() ? QStringLiteral("") : text.left(kShareTextLength);
  PostFilePtr image;
  PostFilePtr plain;
  const QString password = post->getZipPassword();
  for (const PostFilePtr& file : post->files) {
    if (image && plain) break;
    if (!file) continue;
    file->zipPassword = password;
    if (!image && file->isImageFile()) {
      image = file;
    } else if (!image && file->isVideoFile()) {
      // A video met before any picture stands in as the picture: its thumbnail, as a JPEG.
      image = file->copy();
      image->objectID = file->thumbObjectID;
      image->fileName = file->fileName + QStringLiteral(".jpg");
    } else if (!plain && !file->isImageFile() && !file->isVideoFile()) {
      plain = file;
    }
  }
  const std::optional<QJsonObject> img = image ? noticeFileOf(*image) : std::nullopt;
  const std::optional<QJsonObject> file = plain ? noticeFileOf(*plain) : std::nullopt;
  if (post->isPublicPost()) {
    info->public_img = img;
    info->public_file = file;
  } else {
    info->img = img;
    info->file = file;
  }
  info->fileCount = post->files.size();
  info->likeCount = post->likeCount.value_or(0);
  return info;
}

void BVSinglePostModel::doSendSharePostMessage(const PostPtr& post, const QList<ShareTarget>& selectObjects) {
  const std::shared_ptr<PostMessageInfo> info = sharePostMessageInfo(post);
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
