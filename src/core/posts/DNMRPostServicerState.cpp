// The post memory cache and the account's database state of DNMRPostServicer: the read time of
// posts (PostRead) and each room's cached post list (PostCache).
//
// Writes go through a background queue into the account's write queue, holding the servicer
// weakly, so no caller ever waits on that queue; the read-state question is answered from the
// read-only pool on the caller's thread.
#include <limits>

#include "core/database/DataBaseManager.h"
#include "core/database/records/PostCache.h"
#include "core/database/records/PostRead.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/DNMRPostServicerImpl.h"
#include "platform/DispatchQueue.h"

namespace {

// Runs the block in the account's write queue off the caller, unless the servicer is gone by then.
void inAccountDatabaseLater(const std::weak_ptr<DNMRPostServicer>& weak, const char* operation,
                            std::function<void(database::Connection&)> work) {
  platform::DispatchQueue::global()->async([weak, operation, work = std::move(work)] {
    const auto self = weak.lock();
    if (!self) return;
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(self->userName());
    if (!queue) {
      DLogError("%s fail: no database of %@", operation, self->userName());
      return;
    }
    queue->inDatabase(work);
  });
}

}  // namespace

posts::PostPtr DNMRPostServicer::getPostByCache(std::optional<qint64> postID) const {
  if (!postID) return nullptr;
  std::lock_guard guard(d_->lock);
  const posts::PostPtr* post = d_->postMemoryCache.object(QString::number(*postID));
  return post ? *post : nullptr;
}

void DNMRPostServicer::setPostToCache(const posts::PostPtr& post) {
  if (!post || !post->noteID) return;
  std::lock_guard guard(d_->lock);
  d_->postMemoryCache.insert(QString::number(*post->noteID), new posts::PostPtr(post));
}

void DNMRPostServicer::readPost(std::optional<qint64> noteID, std::optional<qint64> modifyTime) {
  if (!noteID || !modifyTime) return;
  inAccountDatabaseLater(weak_from_this(), "readPost", [noteID, modifyTime](database::Connection& db) {
    PostRead::inserOrReplaceToDBNoteID(noteID, modifyTime, db);
  });
}

bool DNMRPostServicer::isUnreadPost(std::optional<qint64> noteID, std::optional<qint64> modifyTime) {
  if (!noteID || !modifyTime) return false;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(userName());
  PostReadPtr row;
  if (!pool || !pool->inDatabase([&](database::Connection& db) { row = PostRead::readPostReadByNoteID(noteID, db); }))
    DLogError("%s fail: no database of %@", "isUnreadPost", userName());
  return !row || !row->readTime || *row->readTime < *modifyTime;
}

void DNMRPostServicer::updatePostCache(const QJsonObject& reply, const QString& roomID,
                                       std::optional<qint64> updateTime) {
  if (roomID.isEmpty() || reply.isEmpty() || !updateTime) return;
  // The column is read back as a 32-bit value: a time beyond it would come back as another time.
  if (*updateTime < std::numeric_limits<int>::min() || *updateTime > std::numeric_limits<int>::max()) {
    DLogError("%s refused: time beyond the cache's range", "updatePostCache");
    return;
  }
  const QString text = MiscUtil::dictionaryToString(reply);
  if (text.isNull()) return;
  const int time = int(*updateTime);
  inAccountDatabaseLater(weak_from_this(), "updatePostCache", [roomID, text, time](database::Connection& db) {
    PostCache::inserOrReplaceToDBRoomID(roomID, text, time, db);
  });
}

void DNMRPostServicer::deletePostCacheByRoomID(const QString& roomID) {
  if (roomID.isEmpty()) return;
  inAccountDatabaseLater(weak_from_this(), "deletePostCacheByRoomID",
                         [roomID](database::Connection& db) { PostCache::deletePostCacheByRoomID(roomID, db); });
}
