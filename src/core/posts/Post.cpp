/*
 * Builds a post from its JSON and works out the values that need decoding or a lookup: message
 * text, zip password and creator name. Parsing already decodes the payload once, because the files
 * need its password. Message and password are then kept in the post, with a null string meaning
 * "not decoded yet", so the getters change the object and a later call can reuse the result.
 */
#include "core/posts/Post.h"

#include <QJsonArray>
#include <algorithm>

#include "core/engine/DNMRIMSystem.h"
#include "core/posts/PostJson.h"
#include "core/posts/PostPayload.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace posts {

namespace {

// Key lookup is case-sensitive: these keys are "displayname" and "photokey", while the post itself
// uses "creatorDisplayname" and "creatorPhotoKey".
ContactPtr uploadUserOf(const QJsonObject& json) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = json::text(json, QStringLiteral("userName"));
  contact->userId = json::integer(json, QStringLiteral("userId"));
  contact->displayName = json::text(json, QStringLiteral("displayname"));
  contact->photoKey = json::text(json, QStringLiteral("photokey"));
  return contact;
}

}  // namespace

PostPtr Post::initWithJSONDic(const QJsonObject& json) {
  auto post = std::make_shared<Post>();
  post->sourceJSON = json;
  post->noteID = json::integer(json, QStringLiteral("noteId"));
  post->roomID = json::text(json, QStringLiteral("roomId"));
  post->payload = json::text(json, QStringLiteral("payload"));
  post->creatorID = json::integer(json, QStringLiteral("creatorId"));
  post->creatorName = json::text(json, QStringLiteral("creatorName"));
  post->type = json::text(json, QStringLiteral("type"));
  post->createTime = json::integer(json, QStringLiteral("createTime"));
  post->modifyTime = json::integer(json, QStringLiteral("modifyTime"));
  post->expireTime = json::integer(json, QStringLiteral("expireTime"));
  const QJsonValue cover = json.value(QStringLiteral("coverObject"));
  if (cover.isObject()) post->coverObject = PostFile::initWithJSONDic(cover.toObject());
  const QJsonValue files = json.value(QStringLiteral("files"));
  if (files.isArray()) {
    // Entries that are not objects are skipped, so the list can be shorter than the JSON array.
    for (const QJsonValue entry : files.toArray())
      if (entry.isObject()) post->files.append(PostFile::initWithJSONDic(entry.toObject()));
  }
  const QJsonValue replies = json.value(QStringLiteral("replies"));
  if (replies.isArray()) {
    for (const QJsonValue entry : replies.toArray())
      if (entry.isObject()) post->replies.append(PostReply::initWithJSONDic(entry.toObject()));
  }
  post->likeCount = json::integer(json, QStringLiteral("likeCount"));
  post->isLiked_ = json::boolean(json, QStringLiteral("isLiked"));
  post->photoKey_ = json::text(json, QStringLiteral("creatorPhotoKey"));
  post->displayName_ = json::text(json, QStringLiteral("creatorDisplayname"));
  post->replyCount = json::integer(json, QStringLiteral("replyCount"));
  post->receivers = json::integers(json, QStringLiteral("receivers"));
  const QJsonValue users = json.value(QStringLiteral("uploadUsers"));
  if (users.isArray()) {
    for (const QJsonValue entry : users.toArray())
      if (entry.isObject()) post->uploadUsers.append(uploadUserOf(entry.toObject()));
  }

  // Has to follow the reading of roomID and payload, which the decoding uses, and of the files and
  // cover, which receive the result. A successful decode fills msg as well.
  const QString password = post->getZipPassword();
  for (const PostFilePtr& file : post->files) file->zipPassword = password;
  if (post->coverObject) post->coverObject->zipPassword = password;
  for (const PostReplyPtr& reply : post->replies) reply->roomID = post->roomID;
  // Oldest first. A reply without a time counts as 0, so times 30, none, 10 become none, 10, 30;
  // the stable sort keeps replies of equal time in the order they arrived.
  std::stable_sort(post->replies.begin(), post->replies.end(), [](const PostReplyPtr& a, const PostReplyPtr& b) {
    return a->createTime.value_or(0) < b->createTime.value_or(0);
  });
  return post;
}

// The fallback is stored, so after this call getPostCreatorDisplayName also finds the creator name
// where it would have returned an empty string.
QString Post::displayName() {
  if (displayName_.isNull()) displayName_ = creatorName;
  return displayName_;
}

// On failure neither msg nor zipPassword is touched, so values from an earlier decode survive.
bool Post::decodeEncryptedPayload() {
  const PostPayload::Decoded decoded = PostPayload::decode(payload, roomID);
  if (!decoded.decrypted) return false;
  msg = decoded.msg;
  zipPassword = decoded.zipPassword;
  return true;
}

QString Post::getMsg() {
  if (!msg.isNull()) return msg;
  // An empty, non-null text marks the message as settled. It stays when the payload was neither
  // decrypted nor attempted and is no readable public post, and later calls then return at the
  // first line.
  msg = QStringLiteral("");
  const PostPayload::Decoded decoded = PostPayload::decode(payload, roomID);
  if (decoded.decrypted) {
    msg = decoded.msg;
    zipPassword = decoded.zipPassword;
  } else if (decoded.attempted) {
    // A failed decryption is not cached: the next call tries again.
    msg = QString();
  } else if (decoded.parsed && isPublicPost()) {
    // Text that was not encrypted is accepted for a public room only; in another room the message
    // stays empty.
    msg = decoded.msg;
  }
  return msg;
}

// A password that is still null leads to a new decode on each call, unless there is no payload at
// all.
QString Post::getZipPassword() {
  if (zipPassword.isNull() && !payload.isNull()) decodeEncryptedPayload();
  return zipPassword;
}

// The parameter hides the member of the same name: the key is for the room passed in, which need
// not be this post's room.
QString Post::getPostKeyWithRoomID(const QString& roomID) const {
  return PostPayload::getPostKeyWithRoomID(roomID);
}

bool Post::isPublicPost() const {
  return PostPayload::isPublicRoomID(roomID);
}

QString Post::getPostCreatorDisplayName() {
  const QString account = LoginManager::instance().loginAccountName();
  // The cast of a null pointer gives null, so having no signed-in account and having a servicer of
  // another type both end in the fallback below.
  const auto servicer = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      account.isEmpty() ? nullptr : DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(account));
  if (servicer && !creatorName.isNull()) {
    // The GUI thread never waits on the database: it takes only what the servicer has cached.
    const QString name = platform::DispatchQueue::main()->isCurrent()
                             ? servicer->cachedDisplayName(creatorName).value_or(QString())
                             : servicer->getDisplayNameFromAccountName(creatorName);
    // A name equal to the account name tells the reader nothing new, so the display name sent with
    // the post is preferred to it.
    if (!name.isEmpty() && name != creatorName) return name;
  }
  return displayName_.isNull() ? QStringLiteral("") : displayName_;
}

}  // namespace posts
