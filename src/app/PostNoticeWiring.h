#pragma once
// Post notices meet the views that show them: the post-share bubble's picture, the album notices'
// payloads and covers, the album event lines of the chat list and the chat views with the note
// event a notice row keeps, and what the notification list takes of posts (comment texts, the
// post cache, whether a post is public). Registered once at start on the GUI thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "core/posts/Post.h"

namespace app {

// What the wiring asks of the signed-in account's post servicer.
struct PostServicerCalls {
  // A post file's bytes (unpacked with the zip password); nothing after a failure or without a
  // servicer. The answer comes on the GUI thread or before the call returns.
  std::function<void(const QString& objectID, std::optional<qint64> creatorID, const QString& zipPassword,
                     std::function<void(const std::optional<QByteArray>& data)> callBack)>
      getPostFileImageData;
  std::function<posts::PostPtr(std::optional<qint64> postID)> getPostByCache;
  std::function<void(const posts::PostPtr& post)> setPostToCache;
};

void installPostNotices(const PostServicerCalls& calls);

// PostNoticeServicerCalls.cpp: the calls of `DNMRPostServicer::current()`, looked up at each
// call, and the wiring with them.
PostServicerCalls currentPostServicerCalls();
void installPostNotices();

}  // namespace app
