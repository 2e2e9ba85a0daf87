#include "core/api/calls/PostCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/CallSupport.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace api {

namespace {

using calls::putIfGiven;
using calls::segment;
using calls::tokenCall;

// "/message/v2/note/<user id>" followed by `rest` (already encoded).
QString notePath(const QString& userID, const QString& rest) {
  return QStringLiteral("/message/v2/note") + segment(userID) + rest;
}

// A paging cursor: appended only when there is one, so a first page has no trailing "/".
QString cursor(const QString& value) {
  return value.isEmpty() ? QString() : segment(value);
}

// Lists of user ids travel as the JSON text of the list, and only when they hold something.
void putListText(QVariantMap& params, const QString& key, const QJsonArray& list) {
  if (!list.isEmpty()) params.insert(key, MiscUtil::ObjToString(list));
}

// A note call without parameters.
std::shared_ptr<DataTask> sendNoteCall(int method, const QString& userID, const QString& token, const QString& rest,
                                       DataCompletion completion) {
  return AccountSysAPI::send(tokenCall(method, notePath(userID, rest), token), std::move(completion));
}

bool present(const QVariantMap& description, const QString& key) {
  return calls::given(description.value(key));
}

// The file parts of a post: "note_file_<i>_w<w>h<h>" (or "note_file<i>" without both sizes) and
// "note_thumb_<i>", numbered from `first`.
void putFiles(QVariantMap& params, const QVariantList& fileDicts, int first) {
  int index = first;
  for (const QVariant& entry : fileDicts) {
    const QVariantMap description = entry.toMap();
    QString key;
    if (present(description, postfile::kSizeW) && present(description, postfile::kSizeH)) {
      key = platform::stringWithFormat("note_file_%d_w%dh%d", index, description.value(postfile::kSizeW).toInt(),
                                       description.value(postfile::kSizeH).toInt());
    } else {
      key = platform::stringWithFormat("note_file%d", index);
    }
    if (present(description, postfile::kURL)) params.insert(key, description.value(postfile::kURL).toUrl());
    if (present(description, postfile::kThumbURL)) {
      params.insert(platform::stringWithFormat("note_thumb_%d", index), description.value(postfile::kThumbURL).toUrl());
    }
    ++index;
  }
}

QString currentUserID() {
  return QString::number(LoginManager::instance().user_id());
}

}  // namespace

std::shared_ptr<DataTask> PostCalls::createPostWithUserID(const QString& userID, const QString& token,
                                                          const QString& roomID, std::optional<qint64> classNumber,
                                                          const QString& payload, const QVariantList& fileDicts,
                                                          std::optional<qint64> expireTime,
                                                          const QJsonArray& receiversIds, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, notePath(userID, segment(roomID)), token);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("payload"), payload);
  putIfGiven(params, QStringLiteral("class"), classNumber);
  putIfGiven(params, QStringLiteral("expire_time"), expireTime);
  putFiles(params, fileDicts, 0);
  putListText(params, QStringLiteral("receivers"), receiversIds);
  request.params = params;
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::createAlbumWithRoomID(const QString& roomID, const QString& payload,
                                                           const QJsonArray& fileInfo, std::optional<qint64> expireTime,
                                                           const QJsonArray& receiversIds, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, notePath(currentUserID(), QStringLiteral("/album") + segment(roomID)),
                                  LoginManager::instance().token());
  QVariantMap params;
  putIfGiven(params, QStringLiteral("payload"), payload);
  putIfGiven(params, QStringLiteral("expire_time"), expireTime);
  if (!fileInfo.isEmpty()) params.insert(QStringLiteral("noteFiles"), fileInfo.toVariantList());
  putListText(params, QStringLiteral("receivers"), receiversIds);
  request.params = params;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::addFileInfoWithNoteID(const QString& noteID, const QJsonArray& fileInfo,
                                                           DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, notePath(currentUserID(), QStringLiteral("/fileinfo") + segment(noteID)),
                                  LoginManager::instance().token());
  QVariantMap params;
  if (!fileInfo.isEmpty()) params.insert(QStringLiteral("noteFiles"), fileInfo.toVariantList());
  request.params = params;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::addPostFileWithUserID(const QString& userID, const QString& token,
                                                           const QString& noteID, const QVariantList& fileDicts,
                                                           DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, notePath(userID, QStringLiteral("/file") + segment(noteID)), token);
  QVariantMap params;
  putFiles(params, fileDicts, 1);
  request.params = params;
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::updateNoteWithUserID(const QString& userID, const QString& token,
                                                          const QString& noteID, const QString& payload,
                                                          const QString& coverObject, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPut, notePath(userID, segment(noteID)), token);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("payload"), payload);
  putIfGiven(params, QStringLiteral("coverObjectId"), coverObject);
  request.params = params;
  request.contentType = kContentForm;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostWithUserID(const QString& userID, const QString& token,
                                                       const QString& noteID, DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token, segment(noteID), std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostListWithUserID(const QString& userID, const QString& token,
                                                           const QVariant& type, const QString& roomID,
                                                           const QString& searchPublic, const QString& queryNoteID,
                                                           DataCompletion completion) {
  CallRequest request = tokenCall(
      kHttpGet,
      notePath(userID, segment(roomID) + QStringLiteral("/notelist") + segment(searchPublic) + cursor(queryNoteID)),
      token);
  request.params = QVariantMap{{QStringLiteral("type"), type}};
  request.logCondition = kLogUnlessOk;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getAllPostListWithUserID(const QString& userID, const QString& token,
                                                              const QString& queryNoteID, DataCompletion completion) {
  CallRequest request =
      tokenCall(kHttpGet, notePath(userID, QStringLiteral("/all/contact") + cursor(queryNoteID)), token);
  request.logCondition = kLogUnlessOk;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPersonalPostListWithUserID(const QString& userID, const QString& targetID,
                                                                   const QString& token, const QString& queryNoteID,
                                                                   DataCompletion completion) {
  CallRequest request = tokenCall(
      kHttpGet, notePath(userID, QStringLiteral("/all/personal") + segment(targetID) + cursor(queryNoteID)), token);
  request.logCondition = kLogUnlessOk;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::deletePostWithUserID(const QString& userID, const QString& token,
                                                          const QString& noteID, DataCompletion completion) {
  return sendNoteCall(kHttpDelete, userID, token, QStringLiteral("/note") + segment(noteID), std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::deletePostByGroupAdminWithUserID(const QString& userID, const QString& token,
                                                                      const QString& roomID, const QString& noteID,
                                                                      DataCompletion completion) {
  return sendNoteCall(kHttpDelete, userID, token, QStringLiteral("/note/admin") + segment(roomID) + segment(noteID),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::deletePostFileWithUserID(const QString& userID, const QString& token,
                                                              const QString& noteID,
                                                              const std::optional<QStringList>& fileObjects,
                                                              DataCompletion completion) {
  if (!fileObjects) return nullptr;
  CallRequest request = tokenCall(kHttpPut, notePath(userID, QStringLiteral("/deletefiles")), token);
  request.params = QVariantMap{{QStringLiteral("note_id"), noteID}, {QStringLiteral("object_id"), *fileObjects}};
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::createPostReplyWithUserID(const QString& userID, const QString& token,
                                                               const QString& noteID, const QString& payload,
                                                               const QUrl& fileUrl, const QString& referReplyId,
                                                               const QJsonArray& mentionUserIds,
                                                               DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, notePath(userID, QStringLiteral("/reply") + segment(noteID)), token);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("payload"), payload);
  if (!fileUrl.isEmpty()) params.insert(QStringLiteral("note_file"), fileUrl);
  putIfGiven(params, QStringLiteral("referReplyId"), referReplyId);
  putListText(params, QStringLiteral("mentionUserIds"), mentionUserIds);
  request.params = params;
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::deletePostReplyWithUserID(const QString& userID, const QString& token,
                                                               const QString& replyID, DataCompletion completion) {
  return sendNoteCall(kHttpDelete, userID, token, QStringLiteral("/reply") + segment(replyID), std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostReplyListWithUserID(const QString& userID, const QString& token,
                                                                const QString& noteID, const QString& queryReplyId,
                                                                DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token, QStringLiteral("/reply") + segment(noteID) + cursor(queryReplyId),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostReplyListWithUserID(const QString& userID, const QString& token,
                                                                const QString& noteID, DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token, segment(noteID) + QStringLiteral("/reply"), std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostSubReplyListWithUserID(const QString& userID, const QString& token,
                                                                   const QString& referReplyId,
                                                                   const QString& queryReplyId,
                                                                   DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token,
                      QStringLiteral("/referReply") + segment(referReplyId) + cursor(queryReplyId),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getMidPostReplyListWithUserID(const QString& userID, const QString& token,
                                                                   const QString& noteID, const QString& queryReplyId,
                                                                   const QString& direction,
                                                                   DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token,
                      QStringLiteral("/midReply") + segment(noteID) + segment(direction) + segment(queryReplyId),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getMidPostSubReplyListWithUserID(
    const QString& userID, const QString& token, const QString& noteID, const QString& referReplyId,
    const QString& queryReplyId, const QString& direction, DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token,
                      QStringLiteral("/midReferReply") + segment(noteID) + segment(queryReplyId) + segment(direction) +
                          segment(referReplyId),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostLikeListWithUserID(const QString& userID, const QString& token,
                                                               const QString& noteID, const QString& serverTime,
                                                               DataCompletion completion) {
  return sendNoteCall(kHttpGet, userID, token, QStringLiteral("/like") + segment(noteID) + cursor(serverTime),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::addPostLikeWithUserID(const QString& userID, const QString& token,
                                                           const QString& noteID, const QString& type,
                                                           DataCompletion completion) {
  return sendNoteCall(kHttpPost, userID, token, QStringLiteral("/like") + segment(noteID) + segment(type),
                      std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::deletePostLikeWithUserID(const QString& userID, const QString& token,
                                                              const QString& noteID, DataCompletion completion) {
  return sendNoteCall(kHttpDelete, userID, token, QStringLiteral("/like") + segment(noteID), std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getNoteStateWithAccountName(const QString& accountName, const QString& token,
                                                                 const QString& roomId, const QString& noteId,
                                                                 DataCompletion completion) {
  CallRequest request = tokenCall(kHttpGet, QStringLiteral("/api/v4/note/room/state"), token);
  request.headers.insert(calls::kXUserNameHeader, accountName);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("roomId"), roomId);
  putIfGiven(params, QStringLiteral("noteId"), noteId);
  request.params = params;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::replacePostReplyFileWithUserID(const QString& userID, const QString& token,
                                                                    const QString& noteID, const QString& replyID,
                                                                    const QUrl& fileUrl, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPut, notePath(userID, segment(noteID) + segment(replyID)), token);
  QVariantMap params;
  if (!fileUrl.isEmpty()) params.insert(QStringLiteral("note_file"), fileUrl);
  request.params = params;
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::updatePostReplyPayloadWithUserID(const QString& userID, const QString& token,
                                                                      const QString& noteID, const QString& replyID,
                                                                      const QString& payload,
                                                                      DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPut, notePath(userID, segment(noteID) + segment(replyID)), token);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("payload"), payload);
  request.params = params;
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> PostCalls::getPostLikeDetailWithUserID(const QString& userID, const QString& token,
                                                                 const QString& noteID, DataCompletion completion) {
  return getPostLikeListWithUserID(userID, token, noteID, QString(), std::move(completion));
}

}  // namespace api

namespace api::postfile {

[[gnu::init_priority(101)]] const QString kURL = QStringLiteral("URL");
[[gnu::init_priority(101)]] const QString kSizeW = QStringLiteral("sizeW");
[[gnu::init_priority(101)]] const QString kSizeH = QStringLiteral("sizeH");
[[gnu::init_priority(101)]] const QString kThumbURL = QStringLiteral("thumbURL");
[[gnu::init_priority(101)]] const QString kFileName = QStringLiteral("D_FILE_NAME");

}  // namespace api::postfile
