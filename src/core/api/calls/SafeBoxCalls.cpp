#include "core/api/calls/SafeBoxCalls.h"


#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/UploadTask.h"
#include "core/settings/AccountPreferenceManager.h"

namespace api {

namespace {

const QString kAttachFilePart = QStringLiteral("attach_file");
const QString kAttachFileName = QStringLiteral("attach_file.jpg");
const QString kJpegType = QStringLiteral("image/jpeg");

// "/user_service/v2/<user id>" followed by `rest` (already encoded).
QString userServicePath(const QString& userID, const QString& rest) {
  return QStringLiteral("/user_service/v2/") + url::pathSegment(userID) + rest;
}

QString segment(const QString& value) { return QLatin1Char('/') + url::pathSegment(value); }

CallRequest tokenCall(int method, const QString& path, const QString& token) {
  CallRequest request;
  request.method = method;
  request.path = path;
  request.headers = AccountSysAPI::tokenHeaders(token);
  return request;
}

bool given(const QVariant& value) { return value.isValid() && !value.isNull(); }

// Multipart and form bodies carry texts and numbers; a yes/no flag goes as 1 or 0.
void putIfGiven(QVariantMap& params, const QString& key, const QVariant& value) {
  if (!given(value)) return;
  params.insert(key, value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value);
}

QVariantMap keepFields(const QVariant& globalID, const QVariant& chatroomID, const QVariant& isGroup,
                       const QVariant& sender, const QVariant& type, const QVariant& msg, const QVariant& serverTime,
                       const QVariant& time, const QVariant& hashID) {
  QVariantMap params;
  putIfGiven(params, QStringLiteral("global_id"), globalID);
  putIfGiven(params, QStringLiteral("chatroom_id"), chatroomID);
  putIfGiven(params, QStringLiteral("is_group"), isGroup);
  putIfGiven(params, QStringLiteral("sender"), sender);
  putIfGiven(params, QStringLiteral("type"), type);
  putIfGiven(params, QStringLiteral("msg"), msg);
  putIfGiven(params, QStringLiteral("server_time"), serverTime);
  putIfGiven(params, QStringLiteral("time_ms"), time);
  putIfGiven(params, QStringLiteral("hash_id"), hashID);
  return params;
}

}  // namespace

std::shared_ptr<DataTask> SafeBoxCalls::uploadKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariantMap& keepInfo, const QUrl& file,
                                                             DataCompletion completion) {
  return uploadKeepWithUserID(userID, token, keepInfo.value(keepinfo::kGlobalId), keepInfo.value(keepinfo::kChatroomId),
                              keepInfo.value(keepinfo::kIsGroup), keepInfo.value(keepinfo::kSender),
                              keepInfo.value(keepinfo::kMsgType), keepInfo.value(keepinfo::kMsg),
                              keepInfo.value(keepinfo::kServerTime), keepInfo.value(keepinfo::kTimeMs), file,
                              keepInfo.value(keepinfo::kHashId), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::uploadKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariant& globalID, const QVariant& chatroomID,
                                                             const QVariant& isGroup, const QVariant& sender,
                                                             const QVariant& type, const QVariant& msg,
                                                             const QVariant& serverTime, const QVariant& time,
                                                             const QUrl& fileURL, const QVariant& hashID,
                                                             DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, userServicePath(userID, QStringLiteral("/keep")), token);
  QVariantMap params = keepFields(globalID, chatroomID, isGroup, sender, type, msg, serverTime, time, hashID);
  if (!fileURL.isEmpty()) params.insert(QStringLiteral("keep_file"), fileURL);
  request.params = params;
  request.contentType = kContentMultipart;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::fileToKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariantMap& keepInfo, const QString& fileKey,
                                                             DataCompletion completion) {
  return fileToKeepWithUserID(userID, token, keepInfo.value(keepinfo::kGlobalId), keepInfo.value(keepinfo::kChatroomId),
                              keepInfo.value(keepinfo::kIsGroup), keepInfo.value(keepinfo::kSender),
                              keepInfo.value(keepinfo::kMsgType), keepInfo.value(keepinfo::kMsg),
                              keepInfo.value(keepinfo::kServerTime), keepInfo.value(keepinfo::kTimeMs), fileKey,
                              keepInfo.value(keepinfo::kHashId), std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::fileToKeepWithUserID(const QString& userID, const QString& token,
                                                             const QVariant& globalID, const QVariant& chatroomID,
                                                             const QVariant& isGroup, const QVariant& sender,
                                                             const QVariant& type, const QVariant& msg,
                                                             const QVariant& serverTime, const QVariant& time,
                                                             const QString& fileKey, const QVariant& hashID,
                                                             DataCompletion completion) {
  CallRequest request =
      tokenCall(kHttpPut, userServicePath(userID, QStringLiteral("/file2keep") + segment(fileKey)), token);
  request.params = keepFields(globalID, chatroomID, isGroup, sender, type, msg, serverTime, time, hashID);
  request.contentType = kContentForm;
  return AccountSysAPI::send(request, std::move(completion));
}

void SafeBoxCalls::keepToFileWithUserID(const QString& userID, const QString& token, const QString& keepKey,
                                        const QByteArray& attachFile, DataCompletion completion) {
  const QString path = userServicePath(userID, QStringLiteral("/keep2file") + segment(keepKey));
  if (attachFile.isEmpty()) {
    CallRequest request = tokenCall(kHttpPut, path, token);
    request.params = QVariantMap();
    request.contentType = kContentMultipart;
    AccountSysAPI::send(request, std::move(completion));
    return;
  }
  APIInfo info = AccountSysAPI::createAPIInfo(QString(), token, QVariant(), path);
  info.header.insert(QStringLiteral("token"), token);
  // The image copy runs as an upload of its own: no request id, no fail-over, the upload time-out.
  auto upload = UploadTask::create(info.url, info.header, {{kAttachFilePart, kAttachFileName, kJpegType, attachFile}}, {},
                                   std::move(completion), "PUT");
  upload->resume();
}

std::shared_ptr<DataTask> SafeBoxCalls::getFileExpireWithUserID(const QString& userID, const QString& token,
                                                                const QString& fileKey, DataCompletion completion) {
  CallRequest request =
      tokenCall(kHttpGet, userServicePath(userID, QStringLiteral("/fileExpire") + segment(fileKey)), token);
  request.contentType = kContentForm;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepListWithUserID(const QString& userID, const QString& token,
                                                              const QVariant& afterKeepID, DataCompletion completion) {
  return AccountSysAPI::send(
      tokenCall(kHttpGet, userServicePath(userID, QStringLiteral("/keeplist") + segment(afterKeepID.toString())), token),
      std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepWithUserID(const QString& userID, const QString& token,
                                                          const QString& keepKey, DataCompletion completion) {
  CallRequest request = tokenCall(kHttpGet, userServicePath(userID, QStringLiteral("/keep") + segment(keepKey)), token);
  request.responseContentType = kReplyRaw;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::deleteKeepBatchWithUserName(const QString& userName, const QString& /*token*/,
                                                                    const std::optional<QStringList>& keepKeys,
                                                                    DataCompletion completion) {
  CallRequest request;
  request.method = kHttpPost;
  request.path = QStringLiteral("/api/v5/keep/delete/batch");
  request.headers = AccountSysAPI::signedJwtHeaders(
      userName, AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(userName));
  QVariantMap params;
  if (keepKeys) params.insert(QStringLiteral("keys"), *keepKeys);
  request.params = params;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepBackupKeyWithUserID(const QString& userID, const QString& token,
                                                                   DataCompletion completion) {
  return AccountSysAPI::send(tokenCall(kHttpGet, userServicePath(userID, QStringLiteral("/keepbackup/")), token),
                             std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::getKeepSizeWithUserID(const QString& userID, const QString& token,
                                                              DataCompletion completion) {
  return AccountSysAPI::send(tokenCall(kHttpGet, userServicePath(userID, QStringLiteral("/keepsize")), token),
                             std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::deleteKeepWithUserID(const QString& userID, const QString& token,
                                                             const QString& keepKey, DataCompletion completion) {
  return AccountSysAPI::send(
      tokenCall(kHttpDelete, userServicePath(userID, QStringLiteral("/keep") + segment(keepKey)), token),
      std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::deleteAllKeepWithUserID(const QString& userID, const QString& token,
                                                                DataCompletion completion) {
  return AccountSysAPI::send(tokenCall(kHttpDelete, userServicePath(userID, QStringLiteral("/allkeep")), token),
                             std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::turnOnKeepBackupWithUserID(const QString& userID, const QString& token,
                                                                   const QVariant& encryptedKey, const QVariant& hashID,
                                                                   const QVariant& passwordHash,
                                                                   const QVariant& lastCreateTime,
                                                                   DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPost, userServicePath(userID, QStringLiteral("/keepbackup")), token);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("encrypted_key"), encryptedKey);
  putIfGiven(params, QStringLiteral("password_hash"), passwordHash);
  putIfGiven(params, QStringLiteral("hash_id"), hashID);
  putIfGiven(params, QStringLiteral("last_create_time"), lastCreateTime);
  request.params = params;
  request.contentType = kContentForm;
  return AccountSysAPI::send(request, std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::turnOffKeepBackupWithUserID(const QString& userID, const QString& token,
                                                                    DataCompletion completion) {
  return AccountSysAPI::send(tokenCall(kHttpDelete, userServicePath(userID, QStringLiteral("/keepbackup/")), token),
                             std::move(completion));
}

std::shared_ptr<DataTask> SafeBoxCalls::setKeepBackupKeyWithUserID(const QString& userID, const QString& token,
                                                                   const QVariant& encryptedKey, const QVariant& hashID,
                                                                   const QVariant& oldPasswordHash,
                                                                   const QVariant& newPasswordHash,
                                                                   DataCompletion completion) {
  CallRequest request = tokenCall(kHttpPut, userServicePath(userID, QStringLiteral("/keepbackup/0")), token);
  QVariantMap params;
  putIfGiven(params, QStringLiteral("encrypted_key"), encryptedKey);
  putIfGiven(params, QStringLiteral("old_password_hash"), oldPasswordHash);
  putIfGiven(params, QStringLiteral("new_password_hash"), newPasswordHash);
  putIfGiven(params, QStringLiteral("hash_id"), hashID);
  request.params = params;
  request.contentType = kContentForm;
  return AccountSysAPI::send(request, std::move(completion));
}

}  // namespace api
