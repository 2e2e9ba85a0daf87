#include "core/api/calls/FileServerCalls.h"

#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/UploadTask.h"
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
  CallRequest request;
  request.method = kHttpGet;
  request.path = platform::stringWithFormat("/user_service/v3/%@/presigned/%@", url::pathSegment(folder),
                                            url::pathSegment(userID));
  request.params = QVariantMap{{QStringLiteral("num"), linkCount}};
  request.headers = AccountSysAPI::tokenHeaders(token);
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> FileServerCalls::file_forwardFile(const QString& userName, const QString& token,
                                                            const QString& /*userId*/, const QStringList& keys,
                                                            DataCompletion completion) {
  CallRequest request;
  request.method = kHttpPost;
  request.path = platform::stringWithFormat("/user_service/v2/fileforward/%@", url::pathSegment(userName));
  request.params = QVariantMap{{QStringLiteral("files"), keys}};
  request.headers = AccountSysAPI::tokenHeaders(token);
  return AccountSysAPI::send(request, std::move(completion));
}

void FileServerCalls::file_uploadChatRoomPhoto(const QByteArray& data, const QString& userName, const QString& token,
                                               qint64 chatRoomID, DataCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kChatRoomPhotoPath);
  info.header.insert(QStringLiteral("token"), token);
  info.header.insert(QStringLiteral("user_name"), userName);
  info.header.insert(QStringLiteral("file_type"), QStringLiteral("1"));
  info.header.insert(QStringLiteral("chatroom"), QString::number(chatRoomID));
  startUpload(info, {{kUploadFilePart, kPhotoFileName, kJpegType, data}}, nullptr, std::move(completion));
}

void FileServerCalls::uploadChatroomBackgroundPhoto(const QByteArray& data, const QString& userName,
                                                    const QString& token, qint64 chatroomID,
                                                    UploadStatusCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kBackgroundImagePath);
  info.header.insert(QStringLiteral("user_name"), userName);
  info.header.insert(QStringLiteral("chatroom"), QString::number(chatroomID));
  startUpload(info, {{kUploadFilePart, kPhotoFileName, kJpegType, data}}, nullptr,
              [completion](const ReplyData& reply, const HttpResponse& response,
                           const std::optional<platform::Error>& error) {
                if (!completion) return;
                const UploadStatus status = uploadStatusOf(reply, response, error);
                completion(status.code, status.reply, status.error);
              });
}

std::shared_ptr<DataTask> FileServerCalls::deleteChatroomBackgroundPhotoByUserName(const QString& userName,
                                                                                   const QString& token,
                                                                                   qint64 chatroomID,
                                                                                   DataCompletion completion) {
  CallRequest request;
  request.method = kHttpDelete;
  request.path = kBackgroundImagePath;
  request.contentType = kContentForm;
  request.headers = AccountSysAPI::tokenHeaders(token);
  request.headers.insert(QStringLiteral("user_name"), userName);
  request.headers.insert(QStringLiteral("chatroom"), QString::number(chatroomID));
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> FileServerCalls::deleteChatRoomPhotoWithChatRoomID(qint64 chatRoomID, const QString& userName,
                                                                             const QString& token, bool isAnonymous,
                                                                             DataCompletion completion) {
  CallRequest request;
  request.method = kHttpPost;
  request.path = kChatRoomPhotoDeletePath;
  // An empty form: no fields, yet the form content type, as the service expects.
  request.params = QVariantMap();
  request.contentType = kContentForm;
  request.headers = AccountSysAPI::tokenHeaders(token);
  if (isAnonymous) request.headers.insert(QStringLiteral("anonymous-chatroom"), QString::number(chatRoomID));
  request.headers.insert(QStringLiteral("chatroom"), QString::number(chatRoomID));
  request.headers.insert(QStringLiteral("token"), token);
  request.headers.insert(QStringLiteral("user_name"), userName);
  return AccountSysAPI::send(request, std::move(completion));
}

void FileServerCalls::file_uploadLog(const QByteArray& data, const QString& fileName, DataCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(QString(), QString(), QVariant(), kLogUploadPath);
  info.header.insert(QStringLiteral("file_name"), fileName);
  startUpload(info, {{kUploadFilePart, fileName, kLogType, data}}, nullptr, std::move(completion));
}

std::shared_ptr<UploadTask> FileServerCalls::file_sendFeedbackToServer(const QString& userName, const QString& token,
                                                                       const QString& /*subject*/,
                                                                       const QString& comment,
                                                                       const QList<FeedbackAttachment>& attachments,
                                                                       FeedbackProgress progress,
                                                                       DataCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kFeedbackPath);
  info.header.insert(QStringLiteral("token"), token);
  info.header.insert(QStringLiteral("user_name"), userName);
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
