#pragma once
// The view model of one post shown on its own: the post, what the signed-in user may do with it,
// its reload, the paging of its comments and likes, and the user's actions on it.
//
// Files of this class:
//   BVSinglePostModel.cpp         state, rights, reload, friends and the friend filter
//   BVSinglePostModelPaging.cpp   comment and sub-reply pages, the rows of the window
//   BVSinglePostModelActions.cpp  likes, new comments and their notice, deletes
//   BVSinglePostModelShare.cpp    sharing a post into chats
//
// Threads: every operation is called on the GUI thread and every callback runs there. Server
// replies arrive on a background queue, where their pages are parsed, and come back to the GUI
// thread holding the model weakly; a reply for a model that is gone is dropped. The rights read
// groups and contacts from the account's read-only pool (never the write queue); creating the
// own secret base's contact runs on the database queue off the GUI thread.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/foundation/DNMRBaseModel.h"
#include "core/posts/Post.h"

class GroupInfo;
class PostMessageCommentInfo;

namespace posts {

class BVSinglePostModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using PostBlock = std::function<void(const PostPtr& post)>;
  using VoidBlock = std::function<void()>;
  using ReplyBlock = std::function<void(const PostReplyPtr& reply)>;
  using LikeBlock = std::function<void(const QList<ContactPtr>& contacts, std::optional<qint64> noteID)>;
  // A row of the comment list: a comment, a sub-reply or a more row.
  using Row = std::variant<PostReplyPtr, BVMoreReplyPtr>;
  // A chat a post is shared into; null entries are skipped.
  using ShareTarget = std::variant<ContactPtr, std::shared_ptr<GroupInfo>>;

  // Directions of the mid pages.
  static constexpr qint64 kDirectionOlder = 0;
  static constexpr qint64 kDirectionBoth = 1;
  static constexpr qint64 kDirectionNewer = 2;
  // A page this long (or longer) may have more after it.
  static constexpr int kFullPage = 5;
  // Group positions with admin rights: admin, creator, owner.
  static constexpr qint64 kPositionAdmin = 9;
  static constexpr qint64 kPositionCreator = 10;
  static constexpr qint64 kPositionOwner = 11;
  // "status" of a post deletion that counts as success besides 1, and of a refusal.
  static constexpr qint64 kStatusDeletedAlready = 800;
  static constexpr qint64 kStatusNoPermission = 31;

  explicit BVSinglePostModel(QObject* parent = nullptr);
  ~BVSinglePostModel() override;

  // Set by the window before anything else; replaced by each successful reload.
  PostPtr post;
  // The comment (and its sub-reply) the post is opened at; mid mode while midReplyId is set.
  std::optional<qint64> midReplyId;
  std::optional<qint64> midSubReplyId;

  // Callbacks; each may be empty and runs on the GUI thread.
  PostBlock postObjectBeChange;
  VoidBlock postPermissionBeChange;
  ReplyBlock scrollToNewReply;
  LikeBlock postLikeBeChange;

  // --- State, rights, reload (BVSinglePostModel.cpp) ---
  // The post read again through the post servicer (once: a post just fetched for opening the
  // window is taken as it is), then its likes and comments paged.
  void reloadCurrentPost();
  bool canEdit() const;
  // A feed room ("0", "1", "2") is never read as a group.
  bool isAdmin() const;
  bool canDelete() const;
  bool canComment() const;
  QString getPostCreatorDisplayName() const;
  // Friends that are not blocked, without the own secret base and bots; read once.
  const QList<ContactPtr>& dbContacts();
  bool checkCreatorNameIsFriend(const QString& accountName);
  // Tests: the edition's "only friends' comments" switch (off in every edition).
  void setCommentOnlyFriendForTesting(bool on) { commentOnlyFriend_ = on; }

  // --- Comment paging (BVSinglePostModelPaging.cpp) ---
  bool loadFromMid() const { return midReplyId.has_value(); }
  void loadMoreReply();
  void loadMidReply();
  void loadMoreReplyByMoreReplyObject(const BVMoreReplyPtr& more);
  void loadMidReplyByReplyId(std::optional<qint64> replyId, qint64 direction, std::optional<qint64> checkSubReplyId);
  void loadMidSubReplyByReplyId(std::optional<qint64> replyId, std::optional<qint64> referReplyId, qint64 direction);
  // Merge a parsed page into the post (top-level) or into its comment (sub-replies); the
  // direction tells which of the reply's counts the comment takes (none: neither).
  void handleReplies(const QList<PostReplyPtr>& replies);
  void handleSubReplies(const QList<PostReplyPtr>& replies, std::optional<qint64> referReplyId, const QJsonObject& json,
                        std::optional<qint64> direction);
  // The rows of the window for the post's comments, in order.
  QList<Row> getReplyUIModals(const QList<PostReplyPtr>& replies);
  // A "replies" list as records of the room; any thread (names come from the retained servicer,
  // which may read the database: call it off the GUI thread).
  static QList<PostReplyPtr> parseReplies(const QJsonValue& list, const QString& roomID);

  // --- Actions (BVSinglePostModelActions.cpp) ---
  void loadMoreLike();
  void handleLikeData();
  void postModel_likeOrUnlikeByNoteID(std::optional<qint64> noteID, bool isLiked, VoidBlock completeLikeAction);
  void doSendReply(const QString& text, std::optional<qint64> referReplyId, const QList<qint64>& mentionUserIds,
                   VoidBlock completeReplyAction);
  QString createHashContentKey(const QString& accountName, const QString& roomID) const;
  QString getPostKeyWithRoomID(const QString& roomID) const;
  void sendPostCommentMessage(const std::shared_ptr<PostMessageCommentInfo>& info);
  void doDeletePostReply(const PostReplyPtr& reply);
  void doDeletePostCompleteDeleteAction(VoidBlock completeDeleteAction);

  // --- Share (BVSinglePostModelShare.cpp) ---
  static void doSendSharePostMessage(const PostPtr& post, const QList<ShareTarget>& selectObjects);

 private:
  void takeReloaded(const PostPtr& fresh);
  // The group a post's room names, from the read-only pool; null for feed and pair rooms.
  std::shared_ptr<GroupInfo> groupOfPost() const;
  void changed();
  // "PostViewReloadTable" for a post to friends.
  static void postReloadTable(const PostPtr& post, bool deleted);
  // Lowers the counts a deleted comment or sub-reply took part in.
  void lowerCountsForDeletedReply(const PostReplyPtr& removed, const PostReplyPtr& parent);

  std::optional<QList<ContactPtr>> dbContacts_;
  bool commentOnlyFriend_ = false;
};

}  // namespace posts
