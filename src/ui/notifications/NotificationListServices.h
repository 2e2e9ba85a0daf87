#pragma once
// What the notification list takes from features built elsewhere: kanban titles, the text of
// post comments, the reaction GIFs of the emoji catalogue, the post cache and the post detail.
// Registered once at start (any thread); each service left unset does what its comment says.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace notificationlist {

struct Services {
  // The title of one of the user's kanbans from the loaded list; null when unknown. Unset: null.
  std::function<QString(const QString& kanbanId)> kanbanTitle;
  // The decrypted text of a comment payload of a post room; null when unreadable. Unset: null,
  // so the row shows an empty comment.
  std::function<QString(const QString& payload, const QString& roomId)> commentText;
  // The GIF name of a reaction value (decimal text), passed to the callback once known (on any
  // thread; empty when the catalogue has none). Unset: no GIF.
  std::function<void(const QString& value, std::function<void(const QString& gifName)> done)> reactionGifName;
  // A post object from the post cache; none when absent. Unset: none (every post is fetched).
  std::function<std::optional<QJsonObject>(const QString& noteId)> getPostByCache;
  // Unset: nothing is cached.
  std::function<void(const QJsonObject& post)> setPostToCache;
  // A post for everyone (a moment). Unset: no post counts as public.
  std::function<bool(const QJsonObject& post)> isPublicPost;
  // Opens the post's detail at a comment and sub-comment (either may be empty). Unset: logged.
  std::function<void(const QJsonObject& post, const QString& mainReplyId, const QString& subReplyId)> showPostDetail;
};

void setServices(Services services);
Services services();

}  // namespace notificationlist
