#pragma once
// Safe-box calls. Operations of AccountSysAPI (which inherits this class).
//
// The service calls kept items "keeps". Common arguments: the account's user id (text, one path
// segment), its login token and the completion, which receives (data, response, error) unchanged
// on a background queue and may be empty. Values marked "if given" are left out of the request
// when invalid or null (QVariant) or null (QString). None of these calls tunnels; each returns the
// started task, except the keep-to-file copy, whose image upload is not a transport task.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class DataTask;

// Keys of a keep description (the keepInfo map); only these are read.
namespace keepinfo {
extern const QString kGlobalId;
extern const QString kChatroomId;
extern const QString kIsGroup;
extern const QString kSender;
extern const QString kMsgType;
extern const QString kMsg;
extern const QString kServerTime;
extern const QString kTimeMs;
extern const QString kHashId;
extern const QString kUploadKey;
}  // namespace keepinfo

class SafeBoxCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static SafeBoxCalls& instance();

  // The fields of a kept message by name; a value left out is absent.
  // uploadKey: the item's own key, the same on every try, by which the service knows a repeat.
  struct KeepFields {
    QVariant globalID, chatroomID, isGroup, sender, type, msg, serverTime, time, hashID;
    QVariant uploadKey = QVariant();
  };
  // The arguments of uploadKeepWithUserID by name.
  struct KeepUploadFields {
    QString userID, token;
    KeepFields keep;
    QUrl fileURL;
  };
  // The arguments of fileToKeepWithUserID by name.
  struct FileToKeepFields {
    QString userID, token;
    KeepFields keep;
    QString fileKey;
  };

  // Stores a kept message with its zipped file (a local file URL; empty for none): reads the keep
  // description ("msg_type" is sent as "type") and calls the long form.
  std::shared_ptr<DataTask> uploadKeepWithUserID(const QString& userID, const QString& token,
                                                 const QVariantMap& keepInfo, const QUrl& file,
                                                 DataCompletion completion);
  // POST "/user_service/v2/<user id>/keep", multipart: "global_id", "chatroom_id", "is_group",
  // "sender", "type", "msg", "server_time", "time_ms", "hash_id" (if given), "keep_file" (a file
  // part, when the URL is not empty).
  std::shared_ptr<DataTask> uploadKeepWithUserID(const QString& userID, const QString& token, const QVariant& globalID,
                                                 const QVariant& chatroomID, const QVariant& isGroup,
                                                 const QVariant& sender, const QVariant& type, const QVariant& msg,
                                                 const QVariant& serverTime, const QVariant& time, const QUrl& fileURL,
                                                 const QVariant& hashID, DataCompletion completion);
  std::shared_ptr<DataTask> uploadKeepWithUserID(const KeepUploadFields& fields, DataCompletion completion);
  // Keeps a file already uploaded for a message: reads the keep description and calls the long form.
  std::shared_ptr<DataTask> fileToKeepWithUserID(const QString& userID, const QString& token,
                                                 const QVariantMap& keepInfo, const QString& fileKey,
                                                 DataCompletion completion);
  // PUT "/user_service/v2/<user id>/file2keep/<file key>", form: the nine keep fields (if given).
  std::shared_ptr<DataTask> fileToKeepWithUserID(const QString& userID, const QString& token, const QVariant& globalID,
                                                 const QVariant& chatroomID, const QVariant& isGroup,
                                                 const QVariant& sender, const QVariant& type, const QVariant& msg,
                                                 const QVariant& serverTime, const QVariant& time,
                                                 const QString& fileKey, const QVariant& hashID,
                                                 DataCompletion completion);
  std::shared_ptr<DataTask> fileToKeepWithUserID(const FileToKeepFields& fields, DataCompletion completion);
  // Copies a kept item back to a message file: PUT "/user_service/v2/<user id>/keep2file/<keep key>".
  // Without image data an empty multipart form through the transport. With JPEG data the one part
  // "attach_file" ("attach_file.jpg", "image/jpeg") goes on an upload of its own with the extra
  // header "token" (the plain login token): no "x-request-id", no transport log, no domain
  // fail-over, the deployment's upload time-out; its completion gets (reply object, response,
  // error) on the global queue, an HTTP status of 400 or more being no error there.
  void keepToFileWithUserID(const QString& userID, const QString& token, const QString& keepKey,
                            const QByteArray& attachFile, DataCompletion completion);
  // Expiry of an uploaded file: GET "/user_service/v2/<user id>/fileExpire/<file key>".
  std::shared_ptr<DataTask> getFileExpireWithUserID(const QString& userID, const QString& token, const QString& fileKey,
                                                    DataCompletion completion);
  // Pages the kept items after a keep key: GET "/user_service/v2/<user id>/keeplist/<after>" (a
  // number or a text).
  std::shared_ptr<DataTask> getKeepListWithUserID(const QString& userID, const QString& token,
                                                  const QVariant& afterKeepID, DataCompletion completion);
  // GET "/user_service/v2/<user id>/keep/<keep key>"; the reply's bytes are handed on undecoded.
  std::shared_ptr<DataTask> getKeepWithUserID(const QString& userID, const QString& token, const QString& keepKey,
                                              DataCompletion completion);
  // POST "/api/v5/keep/delete/batch" {"keys"} (when given), signed for the account name, with the
  // account's stored v5 JWT ("Bearer " alone when none). The token is not used.
  std::shared_ptr<DataTask> deleteKeepBatchWithUserName(const QString& userName, const QString& token,
                                                        const std::optional<QStringList>& keepKeys,
                                                        DataCompletion completion);
  // The safe-box key backup record: GET "/user_service/v2/<user id>/keepbackup/".
  std::shared_ptr<DataTask> getKeepBackupKeyWithUserID(const QString& userID, const QString& token,
                                                       DataCompletion completion);
  // GET "/user_service/v2/<user id>/keepsize". No feature of the client uses it.
  std::shared_ptr<DataTask> getKeepSizeWithUserID(const QString& userID, const QString& token,
                                                  DataCompletion completion);
  // DELETE "/user_service/v2/<user id>/keep/<keep key>". No feature of the client uses it.
  std::shared_ptr<DataTask> deleteKeepWithUserID(const QString& userID, const QString& token, const QString& keepKey,
                                                 DataCompletion completion);
  // DELETE "/user_service/v2/<user id>/allkeep". No feature of the client uses it.
  std::shared_ptr<DataTask> deleteAllKeepWithUserID(const QString& userID, const QString& token,
                                                    DataCompletion completion);
  // POST "/user_service/v2/<user id>/keepbackup", form: "encrypted_key", "password_hash",
  // "hash_id", "last_create_time" (if given). No feature of the client uses it.
  std::shared_ptr<DataTask> turnOnKeepBackupWithUserID(const QString& userID, const QString& token,
                                                       const QVariant& encryptedKey, const QVariant& hashID,
                                                       const QVariant& passwordHash, const QVariant& lastCreateTime,
                                                       DataCompletion completion);
  // DELETE "/user_service/v2/<user id>/keepbackup/". No feature of the client uses it.
  std::shared_ptr<DataTask> turnOffKeepBackupWithUserID(const QString& userID, const QString& token,
                                                        DataCompletion completion);
  // PUT "/user_service/v2/<user id>/keepbackup/0", form: "encrypted_key", "old_password_hash",
  // "new_password_hash", "hash_id" (if given). No feature of the client uses it.
  std::shared_ptr<DataTask> setKeepBackupKeyWithUserID(const QString& userID, const QString& token,
                                                       const QVariant& encryptedKey, const QVariant& hashID,
                                                       const QVariant& oldPasswordHash, const QVariant& newPasswordHash,
                                                       DataCompletion completion);
};

}  // namespace api
