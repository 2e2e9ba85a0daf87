/*
 * Gives the bubbles, the chat lines and the notification list their functions for post and album
 * notices, built on the servicer calls passed in. The file and cache calls may be empty, and each
 * is tested before a function is built on it. Ids that arrive as text are turned into numbers on
 * the way to the servicer.
 */
#include "app/PostNoticeWiring.h"

#include <QJsonObject>

#include "core/posts/NoteMessageInfo.h"
#include "core/posts/PostJson.h"
#include "core/posts/PostPayload.h"
#include "core/posts/PostReply.h"
#include "ui/cells/IMMessageNoteAlbumAddItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/cells/NoteMessageFields.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/notifications/NotificationListServices.h"

namespace app {
namespace {

// Tells a missing or malformed id apart from the number zero: "42" gives 42, while an empty text
// or "4x" gives nothing.
std::optional<qint64> idOf(const QString& text) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The album payload's content as the bubbles read it: its name and its files' password.
std::optional<QJsonObject> albumContent(const QString& payload, const QString& roomId) {
  QJsonObject content;
  for (const QString& column : {QStringLiteral("msg"), QStringLiteral("zip_password")}) {
    // Each column is read from the payload on its own. A null text means the column is absent and
    // is left out, whereas an empty but non-null text is kept.
    const QString value = posts::PostPayload::albumNoticeColumn(payload, roomId, column);
    if (!value.isNull()) content.insert(column, value);
  }
  // With neither column readable the answer is nothing, not an empty object, so callers can tell
  // failure from content.
  if (content.isEmpty()) return std::nullopt;
  return content;
}

// Parses the notice anew at each call and keeps nothing between calls.
QString announce(int kind, const QJsonObject& payload, const QString& currentAccountName) {
  return NoteMessageInfo::fromJSON(payload)->getNoteAnnounceStringWithType(kind, currentAccountName);
}

void installBubbles(const PostServicerCalls& calls) {
  // Copied out of the calls so that the lambdas below own it and stay valid after the caller's
  // struct is gone.
  const auto fileData = calls.getPostFileImageData;
  PostShareItemServices share;
  if (fileData) {
    share.getPostFileImageData = [fileData](const QString& objectID, const QString& creatorID,
                                            const QString& zipPassword,
                                            std::function<void(const std::optional<QByteArray>&)> completion) {
      // A creator id that is not a number does not stop the request; it goes out without a
      // creator.
      fileData(objectID, idOf(creatorID), zipPassword, std::move(completion));
    };
    IMMessageNoteAlbumAddItem::setCoverDownload(
        [fileData](const cells::NoteMessageFields::CoverRequest& request, IMMessageNoteAlbumAddItem::CoverDone done) {
          fileData(request.objectId, idOf(request.creatorId), request.zipPassword, std::move(done));
        });
    NoteMessageInfo::setFileDataLoader(fileData);
  }
  // This table is built new, not copied from the current one, and is set even without a file call;
  // it is then as default-constructed.
  IMMessagePostShareItem::setServices(std::move(share));
  cells::NoteMessageFields::setPayloadDecrypter(albumContent);
}

// The chat list and the chat views share one announce function, so the same event reads the same
// in both.
void installNoticeLines() {
  ChatTableCellView::setNoteAnnounceSource(announce);
  BaseMessageViewController::setNoteAnnounceSource(announce);
  BaseMessageViewController::setNoteMessageInfoFactory(
      [](const QJsonObject& payload) -> std::shared_ptr<NoteMessageInfo> {
        return NoteMessageInfo::initWithJSONDic(payload);
      });
  // A group notice's click opens the album's post.
  GroupIMViewController::hook(&grouplater::Later::noteIDOfNoteMessageInfo) = [](const NoteMessageInfo& info) {
    return info.noteID;
  };
}

void installNotificationList(const PostServicerCalls& calls) {
  notificationlist::Services services = notificationlist::services();
  services.commentText = [](const QString& payload, const QString& roomId) {
    return posts::PostReply::getMsgByContent(payload, roomId);
  };
  services.isPublicPost = [](const QJsonObject& post) {
    return posts::PostPayload::isPublicRoomID(posts::json::text(post, QStringLiteral("roomId")));
  };
  if (const auto get = calls.getPostByCache) {
    // The list passes posts on in their server form: a cached record answers with the object it
    // was read from.
    services.getPostByCache = [get](const QString& noteId) -> std::optional<QJsonObject> {
      // An unreadable id ends here, without asking the cache.
      const std::optional<qint64> id = idOf(noteId);
      if (!id) return std::nullopt;
      const posts::PostPtr post = get(id);
      if (!post || post->sourceJSON.isEmpty()) return std::nullopt;
      return post->sourceJSON;
    };
  }
  if (const auto set = calls.setPostToCache) {
    // The reverse of the lookup above: the list's server form is parsed into a Post before it is
    // stored.
    services.setPostToCache = [set](const QJsonObject& post) { set(posts::Post::initWithJSONDic(post)); };
  }
  notificationlist::setServices(std::move(services));
}

}  // namespace

void installPostNotices(const PostServicerCalls& calls) {
  installBubbles(calls);
  installNoticeLines();
  installNotificationList(calls);
}

}  // namespace app
