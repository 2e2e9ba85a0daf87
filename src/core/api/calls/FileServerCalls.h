#pragma once
// File-server and file-link calls. Operations of AccountSysAPI (which inherits this class).
//
// The link, copy and delete calls go through the transport (completion (data, response, error) on
// a background queue). The uploads run on upload tasks of their own (see UploadTask): no
// "x-request-id", no transport log, no domain fail-over, their own time-out; their completions
// run on the global queue. None of them tunnels.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;
class UploadTask;

// One feedback attachment: the file's bytes and its name.
struct FeedbackAttachment {
  QByteArray data;
  QString fileName;
};

// (code, reply map, error) of the background-image upload: see UploadStatus.
using UploadStatusCompletion = std::function<void(qint64 code, const std::optional<QJsonObject>& reply,
                                                  const std::optional<platform::Error>& error)>;
// (completed, total) of the feedback upload, on the main queue.
using FeedbackProgress = std::function<void(qint64 completed, qint64 total)>;

class FileServerCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static FileServerCalls& instance();

  // Presigned upload forms for `linkCount` objects in the storage `folder`.
  std::shared_ptr<DataTask> file_getPresignLinkWithFolder(const QString& folder, const QString& userID,
                                                          const QString& token, qint64 linkCount,
                                                          DataCompletion completion);
  // Copies stored message files (storage keys) for forwarded messages; `userId` is not sent.
  std::shared_ptr<DataTask> file_forwardFile(const QString& userName, const QString& token, const QString& userId,
                                             const QStringList& keys, DataCompletion completion);

  // Uploads a group's photo (JPEG). Completion (reply object, response, error).
  void file_uploadChatRoomPhoto(const QByteArray& data, const QString& userName, const QString& token,
                                qint64 chatRoomID, DataCompletion completion);
  // Uploads a group's background image. Completion (code, reply map, error).
  void uploadChatroomBackgroundPhoto(const QByteArray& data, const QString& userName, const QString& token,
                                     qint64 chatroomID, UploadStatusCompletion completion);
  std::shared_ptr<DataTask> deleteChatroomBackgroundPhotoByUserName(const QString& userName, const QString& token,
                                                                    qint64 chatroomID, DataCompletion completion);
  std::shared_ptr<DataTask> deleteChatRoomPhotoWithChatRoomID(qint64 chatRoomID, const QString& userName,
                                                              const QString& token, bool isAnonymous,
                                                              DataCompletion completion);
  // Uploads one log archive without any account or authorization. Completion (reply object,
  // response, error).
  void file_uploadLog(const QByteArray& data, const QString& fileName, DataCompletion completion);
  // Sends the user's feedback: the comment (when not null) and the attachments. `subject` is not
  // sent. Returns the started upload task.
  std::shared_ptr<UploadTask> file_sendFeedbackToServer(const QString& userName, const QString& token,
                                                        const QString& subject, const QString& comment,
                                                        const QList<FeedbackAttachment>& attachments,
                                                        FeedbackProgress progress, DataCompletion completion);
};

}  // namespace api
