#pragma once
// The post work of one account: post files (pictures, thumbnails, attachments) fetched from the
// post storage, unpacked from their password zip and cached in memory and in temporary files; a
// local copy of a post file for opening or forwarding; a small memory cache of post records; the
// read time of posts (PostRead) and each room's cached post list (PostCache).
//
// Threads: the file operations are called on the GUI thread; an answer from memory or from a
// temporary file comes back before the call returns (a picture file above a few megabytes is read
// off the GUI thread and answered later on it), a downloaded one later on the GUI thread.
// At most one download runs per file; a newer request for the same file cancels the running one,
// whose callback receives nothing. The caches and the download table may be used from any
// thread. The read-state and list-cache writes go to the account's database queue off the caller.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/posts/Post.h"

class DNMRPostServicer : public DNMRIMServicerProtocol, public std::enable_shared_from_this<DNMRPostServicer> {
 public:
  using Ptr = std::shared_ptr<DNMRPostServicer>;
  using DataCallback = std::function<void(const std::optional<QByteArray>& data)>;
  using URLCallback = std::function<void(const std::optional<QUrl>& url)>;

  static constexpr qint32 kStateCreated = 0;
  static constexpr qint32 kStateRunning = 1;
  static constexpr qint32 kStateStopped = 2;
  // Entries of each memory cache.
  static constexpr int kMemoryCacheCount = 10;

  // Registers the servicer kind with DNMRIMSystem. Idempotent.
  static void install();
  // The signed-in account's servicer (DNMRIMSystem getPostServicerWithAccountName with the
  // logged-in account's name), or null.
  static Ptr current();
  static Ptr forAccount(const QString& accountName);

  DNMRPostServicer();
  ~DNMRPostServicer() override;

  void launchSchedule() override;
  // Running downloads are cancelled; their callbacks receive nothing.
  void terminateSchedule() override;
  qint32 state() const;

  // The file's bytes, unpacked with the zip password when one is given (the bytes as
  // downloaded when they do not unpack); nothing without ids or after a failed download, and
  // nothing for an archive that is unsafe (not one bare file) or unpacks beyond its cap. The
  // creator id must be positive and the object id letters, digits, "_" and "-".
  void getPostFileImageData(const QString& objectID, std::optional<qint64> creatorID, const QString& zipPassword,
                            DataCallback callBack);
  // A local copy of the file under its own name (a bare file name), in a folder of the file's
  // cache key; unpacked as above.
  void getPostFileTempPathURL(const QString& objectID, std::optional<qint64> creatorID, const QString& zipPassword,
                              const QString& fileName, URLCallback callBack);
  // "POST_CACHE_<account>_<object id>_<creator id>".
  QString createCacheKey(const QString& objectID, qint64 creatorID) const;
  // The one file inside the archive, read with the safe unzip (one regular entry, no path parts,
  // capped size); nothing when it does not unpack.
  std::optional<QByteArray> unzipData(const QByteArray& zipData, const QString& zipPassword) const;

  // The post kept under its id; null for an absent id or one not kept.
  posts::PostPtr getPostByCache(std::optional<qint64> postID) const;
  // A post without id is not kept.
  void setPostToCache(const posts::PostPtr& post);

  // One post read from the service: GET "/message/v2/note/<user id>/<note id>" off the caller, the
  // answer on the GUI thread (the caller caches what it keeps).
  struct Fetched {
    posts::PostPtr post;              // null: none came
    std::optional<qint64> errorCode;  // the transport's error
    std::optional<qint64> status;     // the reply's "status" when it was not 1
  };
  using FetchCallback = std::function<void(const Fetched& fetched)>;
  void fetchPost(qint64 noteID, FetchCallback done);
  // A post just fetched, handed to the post window about to open it: the window takes it once
  // (null when none waits) and reads no second copy. The opener takes back what was not taken.
  void keepFetchedForOpening(const posts::PostPtr& post);
  posts::PostPtr takeFetchedForOpening(std::optional<qint64> noteID);

  // Records `modifyTime` (ms) as the post's read time, off the caller (isUnreadPost may answer
  // from before the write until it is done).
  void readPost(std::optional<qint64> noteID, std::optional<qint64> modifyTime);
  // Unread: no read row, or one earlier than `modifyTime`. Without id or time: read. Read on the
  // caller's thread from the account's read-only pool, which never waits on the write queue.
  bool isUnreadPost(std::optional<qint64> noteID, std::optional<qint64> modifyTime);
  // Stores a post list reply as the room's cached list, off the caller; nothing without room,
  // reply or time, nor for a time the table's 32-bit column cannot hold.
  void updatePostCache(const QJsonObject& reply, const QString& roomID, std::optional<qint64> updateTime);
  void deletePostCacheByRoomID(const QString& roomID);

 private:
  struct Impl;
  // Replaces the key's running download with a new GET of the storage address; `done` runs on
  // the transport's completion queue, and only for a download that was neither superseded nor
  // cancelled.
  void startDownload(const QString& key, const QString& url, api::DataCompletion done);
  void downloadImageData(const QString& key, const QString& url, const QString& zipPassword, DataCallback callBack);
  std::unique_ptr<Impl> d_;
};
