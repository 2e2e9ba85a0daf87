// The share notice of a post: what the chat card of a shared post shows of it.
#include "core/foundation/TextCut.h"
#include "core/posts/PostMessageInfo.h"

PostMessageInfoPtr PostMessageInfo::fromPost(const posts::PostPtr& post) {
  if (!post) return nullptr;
  auto info = std::make_shared<PostMessageInfo>();
  info->creatorName = post->creatorName;
  info->creatorDisplayName = post->displayName();
  info->noteID = post->noteID;
  const QString text = post->getMsg();
  info->msg = text.isNull() ? QStringLiteral("") : foundation::cutAtCharacterBoundary(text, kMsgMaxLength);

  posts::PostFilePtr image;
  posts::PostFilePtr plain;
  const QString zipPassword = post->getZipPassword();
  for (const posts::PostFilePtr& file : post->files) {
    if (image && plain) break;
    if (!file) continue;
    if (!image && file->isImageFile()) {
      image = file->copy();
      image->zipPassword = zipPassword;
    } else if (!image && file->isVideoFile()) {
      // The video's thumbnail stands in as the picture; the post's own record stays as it is.
      image = file->copy();
      image->objectID = file->thumbObjectID;
      image->fileName = file->fileName + QStringLiteral(".jpg");
      image->zipPassword = zipPassword;
    } else if (!plain && !file->isImageFile() && !file->isVideoFile()) {
      plain = file->copy();
      plain->zipPassword = zipPassword;
    }
  }
  if (post->isPublicPost()) {
    info->public_img = image;
    info->public_file = plain;
  } else {
    info->img = image;
    info->file = plain;
  }
  info->fileCount = post->files.size();
  info->likeCount = post->likeCount.value_or(0);
  return info;
}
