// The post servicer calls of the post-notice wiring: the signed-in account's servicer, looked up
// at each call so that a switch of account is followed.
#include "app/PostNoticeWiring.h"
#include "core/foundation/Log.h"
#include "core/posts/DNMRPostServicer.h"

namespace app {

PostServicerCalls currentPostServicerCalls() {
  PostServicerCalls calls;
  calls.getPostFileImageData = [](const QString& objectID, std::optional<qint64> creatorID, const QString& zipPassword,
                                  std::function<void(const std::optional<QByteArray>&)> callBack) {
    const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
    if (!servicer) {
      DLogWarn("no post servicer for the signed-in account; the post file is not fetched");
      if (callBack) callBack(std::nullopt);
      return;
    }
    servicer->getPostFileImageData(objectID, creatorID, zipPassword, std::move(callBack));
  };
  calls.getPostByCache = [](std::optional<qint64> postID) -> posts::PostPtr {
    const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
    return servicer ? servicer->getPostByCache(postID) : nullptr;
  };
  calls.setPostToCache = [](const posts::PostPtr& post) {
    if (const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current()) servicer->setPostToCache(post);
  };
  return calls;
}

void installPostNotices() {
  installPostNotices(currentPostServicerCalls());
}

}  // namespace app
