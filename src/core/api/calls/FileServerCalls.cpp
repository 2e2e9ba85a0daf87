#include "core/api/calls/FileServerCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/UploadTask.h"
#include "core/api/calls/CallSupport.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace api {

namespace {

const QString kChatRoomPhotoPath = QStringLiteral("/RuvFileServer/dunmar/chatroom_service/photo_upload");
const QString kBackgroundImagePath = QStringLiteral("/RuvFileServer/dunmar/chatroom_service/info/background/image");
const QString kChatRoomPhotoDeletePath = QStringLiteral("/RuvFileServer/dunmar/chatroom_service/photo_delete");
const QString kLogUploadPath = QStringLiteral("/RuvFileServer/dunmar/user_service/log_upload");
const QString kFeedbackPath = QStringLiteral("/RuvFileServer/dunmar/user_service/comment_upload");

const QString kUploadFilePart = QStringLiteral("upload_file");
const QString kPhotoFileName = QStringLiteral("chatroom_photo.jpg");
const QString kJpegType = QStringLiteral("image/jpeg");
const QString kLogType = QStringLiteral("text/x-log");

std::shared_ptr<UploadTask> startUpload(const APIInfo& info, QList<UploadPart> parts, UploadProgress progress,
                                        DataCompletion completion) {
  auto task = UploadTask::create(info.url, info.header, std::move(parts), std::move(progress), std::move(completion));
  task->resume();
  return task;
}

}  // namespace

std::shared_ptr<DataTask> FileServerCalls::file_getPresignLinkWithFolder(const QString& folder, const QString& userID,
                                                                         const QString& token, qint64 linkCount,
                                                                         DataCompletion completion) {
  const QString path = platform::stringWithFormat("/user_service/v3/%@/presigned/%@", url::pathSegment(folder),
                                                  url::pathSegment(userID));
  return AccountSysAPI::send(calls::tokenCall(kHttpGet, path, token, QVariantMap{{QStringLiteral("num"), linkCount}}),
                             std::move(completion));
}

std::shared_ptr<DataTask> FileServerCalls::file_forwardFile(const QString& userName, const QString& token,
                                                            const QString& /*userId*/, const QStringList& keys,
                                                            DataCompletion completion) {
  const QString path = platform::stringWithFormat("/user_service/v2/fileforward/%@", url::pathSegment(userName));
  return AccountSysAPI::send(calls::tokenCall(kHttpPost, path, token, QVariantMap{{QStringLiteral("files"), keys}}),
                             std::move(completion));
}

void FileServerCalls::file_uploadChatRoomPhoto(const QByteArray& data, const QString& userName, const QString& token,
                                               qint64 chatRoomID, DataCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kChatRoomPhotoPath);
  info.header.insert(QStringLiteral("token"), token);
  info.header.insert(calls::kUserNameHeader, userName);
  info.header.insert(QStringLiteral("file_type"), QStringLiteral("1"));
  info.header.insert(QStringLiteral("chatroom"), QString::number(chatRoomID));
  startUpload(info, {{kUploadFilePart, kPhotoFileName, kJpegType, data}}, nullptr, std::move(completion));
}

void FileServerCalls::uploadChatroomBackgroundPhoto(const QByteArray& data, const QString& userName,
                                                    const QString& token, qint64 chatroomID,
                                                    UploadStatusCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kBackgroundImagePath);
  info.header.insert(calls::kUserNameHeader, userName);
  info.header.insert(QStringLiteral("chatroom"), QString::number(chatroomID));
  startUpload(
      info, {{kUploadFilePart, kPhotoFileName, kJpegType, data}}, nullptr,
      [completion](const ReplyData& reply, const HttpResponse& response, const std::optional<platform::Error>& error) {
        if (!completion) return;
        const UploadStatus status = uploadStatusOf(reply, response, error);
        completion(status.code, status.reply, status.error);
      });
}

std::shared_ptr<DataTask> FileServerCalls::deleteChatroomBackgroundPhotoByUserName(const QString& userName,
                                                                                   const QString& token,
                                                                                   qint64 chatroomID,
                                                                                   DataCompletion completion) {
  HeaderMap headers = calls::userNameHeaders(userName, token);
  headers.insert(QStringLiteral("chatroom"), QString::number(chatroomID));
  return AccountSysAPI::send(calls::makeCall(kHttpDelete, kBackgroundImagePath, headers, QVariant(), kContentForm),
                             std::move(completion));
}

std::shared_ptr<DataTask> FileServerCalls::deleteChatRoomPhotoWithChatRoomID(qint64 chatRoomID, const QString& userName,
                                                                             const QString& token, bool isAnonymous,
                                                                             DataCompletion completion) {
  HeaderMap headers = calls::userNameHeaders(userName, token);
  calls::markAnonymous(headers, isAnonymous, chatRoomID);
  headers.insert(QStringLiteral("chatroom"), QString::number(chatRoomID));
  headers.insert(QStringLiteral("token"), token);
  // An empty form: no fields, yet the form content type, as the service expects.
  return AccountSysAPI::send(calls::makeCall(kHttpPost, kChatRoomPhotoDeletePath, headers, QVariantMap(), kContentForm),
                             std::move(completion));
}

void FileServerCalls::file_uploadLog(const QByteArray& data, const QString& fileName, DataCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(QString(), QString(), QVariant(), kLogUploadPath);
  info.header.insert(QStringLiteral("file_name"), fileName);
  startUpload(info, {{kUploadFilePart, fileName, kLogType, data}}, nullptr, std::move(completion));
}

std::shared_ptr<UploadTask> FileServerCalls::file_sendFeedbackToServer(
    const QString& userName, const QString& token, const QString& /*subject*/, const QString& comment,
    const QList<FeedbackAttachment>& attachments, FeedbackProgress progress, DataCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kFeedbackPath);
  info.header.insert(QStringLiteral("token"), token);
  info.header.insert(calls::kUserNameHeader, userName);
  QList<UploadPart> parts;
  if (!comment.isNull()) {
    parts.append({QStringLiteral("comment"), QStringLiteral("comment"), QStringLiteral("text/plain;charset=utf-8"),
                  comment.toUtf8()});
  }
  for (qsizetype i = 0; i < attachments.size(); ++i) {
    const FeedbackAttachment& attachment = attachments.at(i);
    parts.append({platform::stringWithFormat("upload_file%d", i), attachment.fileName, kLogType, attachment.data});
    info.header.insert(platform::stringWithFormat("file_name%d", i), attachment.fileName);
  }
  UploadProgress onMain;
  if (progress) {
    onMain = [progress](qint64 completed, qint64 total) {
      platform::DispatchQueue::main()->async([progress, completed, total] { progress(completed, total); });
    };
  }
  return startUpload(info, std::move(parts), std::move(onMain), std::move(completion));
}

}  // namespace api
