/*
 * Builds posts in memory, without a service, by writing the JSON of a post and passing it to the
 * post's own parser. Entries from fileJson go into the files array that feedPost takes.
 */
#pragma once
// Posts made locally for the feed's card and window tests: feed posts with their text carried as
// the service carries it, and their files.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "core/posts/Post.h"
#include "core/posts/PostPayload.h"

namespace postfeedtest {

// Without a thumbnail the key is left out altogether rather than sent as an empty string.
inline QJsonObject fileJson(const QString& name, const QString& objectId, qint64 creator, const QString& thumb = {}) {
  QJsonObject file{{"objectId", objectId}, {"creatorId", creator}, {"filename", name}, {"size", 2048}};
  if (!thumb.isEmpty()) file.insert("thumbObjId", thumb);
  return file;
}

// Creation times follow the ids, one minute per id: note 1001 is 60000 ms later than note 1000, so
// a higher id is also a newer post.
inline posts::PostPtr feedPost(qint64 noteId, const QString& text, const QJsonArray& files = {},
                               const QString& room = QStringLiteral("0"), qint64 creator = 7,
                               const QString& name = QStringLiteral("Bob Lee"), qint64 likes = 0, qint64 replies = 0) {
  // The key is made from "bob" and the room, matching the fixed creatorName below; the name
  // argument changes only the display name.
  const QString payload =
      posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, QString()), room,
                                        posts::PostPayload::createHashContentKey(QStringLiteral("bob"), room));
  return posts::Post::initWithJSONDic(QJsonObject{{"noteId", noteId},
                                                  {"roomId", room},
                                                  {"payload", payload},
                                                  {"creatorId", creator},
                                                  {"creatorName", "bob"},
                                                  {"creatorDisplayname", name},
                                                  {"createTime", 1767225600000LL + noteId * 60000},
                                                  {"files", files},
                                                  {"likeCount", likes},
                                                  {"isLiked", false},
                                                  {"replyCount", replies}});
}

}  // namespace postfeedtest
