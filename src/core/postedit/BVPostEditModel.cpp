#include "core/postedit/BVPostEditModel.h"
#include "core/foundation/TextCut.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postedit/BVPostEditSupport.h"
#include "core/posts/PostMessageInfo.h"
#include "core/posts/PostPayload.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace posts {

namespace postedit {

Account account() {
  Account a;
  LoginManager& login = LoginManager::instance();
  a.userId = login.user_id();
  a.token = login.token();
  a.accountName = login.loginAccountName();
  a.displayName = login.loginDisplayName();
  if (a.userId > 0) a.userID = QString::number(a.userId);
  a.complete = !a.userID.isEmpty() && !a.token.isEmpty();
  return a;
}

}  // namespace postedit

void PostCreateAttachItem::setUrl(const QUrl& url) {
  url_ = url;
  fileName = url.fileName();
  const QFileInfo info(url.toLocalFile());
  if (url.isLocalFile() && info.isFile()) size = info.size();
}

BVPostEditModel::BVPostEditModel(QObject* parent)
    : DNMRBaseModel(parent), workQueue_(platform::DispatchQueue::create(QStringLiteral("DNMR.PostEdit.work"))) {}

BVPostEditModel::~BVPostEditModel() = default;

QString BVPostEditModel::createRoomIDString() const {
  switch (usageType) {
    case PostUsageTypeFeed:
      return QString::fromLatin1(PostPayload::kPublicRoomID);
    case PostUsageTypeGroupRoom:
    case PostUsageTypeGroupAlbum:
      if (!roomInfo || !roomInfo->groupId) return QString();
      return QString::number(*roomInfo->groupId);
    case PostUsageTypeSingleRoom:
    case PostUsageTypeSingleAlbum: {
      const qint64 own = LoginManager::instance().user_id();
      if (!contact) return QString();
      // The own secret base: the own id twice.
      if (contact->accountName.startsWith(QLatin1Char('#'))) return PostPayload::roomIDForPair(own, own);
      if (!contact->userId) return QString();
      return PostPayload::roomIDForPair(own, *contact->userId);
    }
    default:
      return QString();
  }
}

QString BVPostEditModel::createHashContentKey(const QString& accountName, const QString& roomID) {
  return PostPayload::createHashContentKey(accountName, roomID);
}

QString BVPostEditModel::createMediaInfoString(const QString& text, const QString& zipPassword) {
  const QByteArray json = QJsonDocument(PostPayload::postContent(text, zipPassword)).toJson(QJsonDocument::Compact);
  return json.isEmpty() ? QString() : QString::fromUtf8(json);
}

QString BVPostEditModel::getPostKeyWithRoomID(const QString& roomID) {
  return PostPayload::getPostKeyWithRoomID(roomID);
}

QString BVPostEditModel::createPayload(const QString& text, const QString& zipPassword, const QString& roomID) {
  if (createMediaInfoString(text, zipPassword).isNull()) return QString();
  const QString contentKey = createHashContentKey(LoginManager::instance().loginAccountName(), roomID);
  return PostPayload::encodePayload(PostPayload::postContent(text, zipPassword), roomID, contentKey);
}

std::shared_ptr<PostMessageInfo> BVPostEditModel::postAddMessageInfo(const QJsonObject& answer, const QString& text,
                                                                     const QString& zipPassword) {
  // The service answers the new post under "data"; older forms carry it at the top.
  const QJsonObject post =
      answer.value(QStringLiteral("data")).isObject() ? answer.value(QStringLiteral("data")).toObject() : answer;
  auto info = std::make_shared<PostMessageInfo>();
  info->creatorName = LoginManager::instance().loginAccountName();
  info->creatorDisplayName = LoginManager::instance().loginDisplayName();
  const QJsonValue noteId = post.value(QStringLiteral("noteId"));
  if (noteId.isString()) {
    bool ok = false;
    const qint64 id = noteId.toString().toLongLong(&ok);
    if (ok) info->noteID = id;
  } else if (noteId.isDouble()) {
    info->noteID = noteId.toInteger();
  }
  info->msg =
      text.isNull() ? QStringLiteral("") : foundation::cutAtCharacterBoundary(text, PostMessageInfo::kMsgMaxLength);
  const QJsonArray files = post.value(QStringLiteral("files")).toArray();
  for (const QJsonValue& value : files) {
    if (info->img && info->file) break;
    const PostFilePtr file = PostFile::initWithJSONDic(value.toObject());
    if (!file) continue;
    file->zipPassword = zipPassword;
    if (!info->img && file->isImageFile()) {
      info->img = file;
    } else if (!info->img && file->isVideoFile()) {
      // The video's thumbnail stands in as the picture.
      file->objectID = file->thumbObjectID;
      file->fileName += QStringLiteral(".jpg");
      info->img = file;
    } else if (!info->file && !file->isImageFile() && !file->isVideoFile()) {
      info->file = file;
    }
  }
  info->fileCount = files.size();
  info->likeCount = 0;
  return info;
}

void BVPostEditModel::sendPostAddMessage(const std::shared_ptr<PostMessageInfo>& info) {
  if (!info) return;
  if (usageType == PostUsageTypeSingleRoom && contact) {
    PersistentIMManager::instance().sendPostAddMessage(info, contact->accountName);
  } else if (usageType == PostUsageTypeGroupRoom && roomInfo) {
    GroupIMManager::instance().sendPostAddMessage(info, roomInfo);
  }
}

}  // namespace posts
