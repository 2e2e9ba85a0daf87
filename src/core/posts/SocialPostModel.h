#pragma once
// The model of the post feed: the posts of all the account's contacts or of one person, newest
// first and page by page; the row dictionary a feed card draws; likes, pictures, re-reading one
// post and deleting one. One object for the whole application, always working on the account
// logged in at the time of the call.
//
// Threads: called on the GUI thread; every callback comes on the GUI thread (except where an
// operation says otherwise) and only while the model exists. Service replies are turned into
// records off the GUI thread, so a display-name lookup never waits on the database there.
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/posts/Post.h"
#include "platform/Error.h"

class SocialPostModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using PostList = QList<posts::PostPtr>;
  // A page, or nothing when the load failed.
  using ListCallback = std::function<void(const std::optional<PostList>& list)>;
  using ImageCallback = std::function<void(const QImage& image)>;  // a null image for nothing
  using ImagesCallback = std::function<void(const QList<QImage>& images)>;
  using ErrorCallback = std::function<void(const std::optional<platform::Error>& error)>;
  using ReloadCallback = std::function<void(const PostList& list, int index)>;

  // Keys of the row dictionary (getPostDataByRow).
  static constexpr const char* kPostMessage = "PostMessage";
  static constexpr const char* kPostCreatorName = "PostCreatorName";
  static constexpr const char* kPostCreateTime = "PostCreateTime";
  static constexpr const char* kPostCreatorAvatarPhotoKey = "PostCreatorAvatarPhotoKey";
  static constexpr const char* kPostLikeCount = "PostLikeCount";
  static constexpr const char* kPostIsLiked = "PostIsLiked";
  static constexpr const char* kPostFileCount = "PostFileCount";
  static constexpr const char* kPostReplyCount = "PostReplyCount";
  static constexpr const char* kPostNoteID = "PostNoteID";
  static constexpr const char* kPostUserID = "PostUserID";
  static constexpr const char* kPostFileData = "PostFileData";  // QList<posts::PostFilePtr>
  static constexpr const char* kPostCreatorDisplayName = "PostCreatorDisplayName";
  static constexpr const char* kPostRoomID = "PostRoomID";

  // Codes of the errors a refused delete gives (empty domain).
  static constexpr qint64 kDeleteNotAllowed = 31;
  static constexpr qint64 kDeleteRefused = 9999;

  // The application's model, made on first use from any thread; never destroyed.
  static SocialPostModel& instance();
  // Own models are for tests and for windows that want answers dropped once they are gone.
  explicit SocialPostModel(QObject* parent = nullptr);

  // The posts the feed shows, newest first; set, extended and replaced by the feed window.
  PostList allPostList;

  // Like-request failures, each called only when set: a time-out (-599, -1001, -1005), no
  // network (-1009), any other transport error, and a server refusal ("%@ (%d)" of the
  // "msg_unknown_error" text and the status).
  std::function<void()> apiTimeOut;
  std::function<void()> apiNoNetwork;
  std::function<void(const platform::Error& error)> apiUnKnownError;
  std::function<void(const QString& text)> userUnKnownError;

  // One page of all contacts' posts. A cursor below 1 (or none) asks for the first page.
  void loadAllPostList(std::optional<qint64> cursor, ListCallback completionLoadList);
  // One page of one person's posts; a person id below 1 means the logged-in account.
  void loadPersonalPostList(std::optional<qint64> cursor, qint64 targetID, ListCallback completionLoadList);
  // The next page's cursor: the smallest post id of the list; nothing for an empty list.
  static std::optional<qint64> getLatestNoteID(const PostList& list);

  // Likes (true) or unlikes a post. On success the post of allPostList with that id changes its
  // state and count. The callback receives false only for a transport error.
  void postModel_likeOrUnlikeByNoteID(qint64 noteID, bool isLiked, std::function<void(bool)> completeLikeAction);

  // The card dictionary of a row of allPostList (keys above; a value the post lacks is left
  // out, except the reply count, which is 0); empty for a row outside the list.
  QVariantMap getPostDataByRow(int row);

  // The file's picture (the thumbnail of a video) through the account's post servicer. The
  // callback comes before the call returns when the bytes are cached, else later.
  void getPostImageBySingleFile(const posts::PostFilePtr& file, ImageCallback completeGetImage);
  // The pictures of the first count files in the order they arrive (a null image for a file that
  // gave no picture), handed over once all count have come. Nothing for a count below 1.
  void getPostImageByFile(const QList<posts::PostFilePtr>& files, int count, ImagesCallback completeGetImage);
  // The logged-in account's avatar.
  void getSelfAvatarImage(ImageCallback callback);
  // By name only: the lower-cased name ends in "mp4", "mov", "m4p", "m4v" or "3gp".
  static bool isVideoFile(const QString& fileName);

  // Deletes a post: nothing on success (status 1 or 800), the transport error, or an error with
  // code kDeleteNotAllowed (status 31) or kDeleteRefused (any other status).
  void deleteSinglePostByNoteID(qint64 noteID, qint64 userID, ErrorCallback deleteCompletion);
  // Re-reads one post of allPostList and calls back with a copy of the list in which it is
  // replaced, and its index; the model's own list is left alone. Silent on every failure.
  void reloadSinglePostByNoteId(std::optional<qint64> noteID, ReloadCallback updateCompletion);

 private:
  void loadPage(const QString& what, std::optional<qint64> cursor, std::optional<qint64> targetID,
                ListCallback completion);
};
