#include "core/api/calls/MaintenanceCalls.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/UploadTask.h"
#include "core/api/calls/CallSupport.h"
#include "core/foundation/DetectUtil.h"

namespace api {

namespace {

const QString kVersionPath = QStringLiteral("/AccountSystem/dunmar/version");
const QString kKeySyncPath = QStringLiteral("/AccountSystem/dunmar/user_service/key_sync_get");
const QString kResetPasswordPath = QStringLiteral("/AccountSystem/dunmar/user_service/reset_passwd");
const QString kProfilePhotoPath = QStringLiteral("/RuvFileServer/dunmar/user_service/photo_upload");
const QString kSubDeviceTokenPath = QStringLiteral("/api/v4/sub-device/access-token");
const QString kAccountTokenPath = QStringLiteral("/api/v4/user/access-token");

// The leading digits of a version part without leading zeros ("" for 0 or no digits), so parts
// of any length compare without overflow.
QString partNumber(const QString& part) {
  qsizetype end = 0;
  while (end < part.size() && part.at(end).isDigit() && part.at(end).unicode() < 128) ++end;
  qsizetype start = 0;
  while (start < end && part.at(start) == QLatin1Char('0')) ++start;
  return part.mid(start, end - start);
}

// -1, 0 or 1 as `a` is smaller than, equal to or greater than `b` (both from partNumber()).
int compareNumbers(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = QString::compare(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// (status, reply) of the key-sync fetch and the password reset: the error's code and no reply
// after a failure (an error body included), else the reply's integer "status" and the reply.
DataCompletion statusWithoutErrorBody(StatusCompletion completion) {
  return [completion = std::move(completion)](const ReplyData& data, const HttpResponse&,
                                              const std::optional<platform::Error>& error) {
    if (!completion) return;
    if (error) {
      completion(error->code, QJsonValue(QJsonValue::Undefined));
      return;
    }
    completion(replyStatus(data.json), data.json);
  };
}

}  // namespace

bool MaintenanceCalls::isServerVersionOverd(const QJsonValue& serverVersion, const QJsonValue& localVersion) {
  if (!serverVersion.isString() || !localVersion.isString()) return false;
  const QStringList server = serverVersion.toString().split(QLatin1Char('.'));
  const QStringList local = localVersion.toString().split(QLatin1Char('.'));
  const qsizetype count = std::max(server.size(), local.size());
  for (qsizetype i = 0; i < count; ++i) {
    const QString serverPart = i < server.size() ? partNumber(server.at(i)) : QString();
    const QString localPart = i < local.size() ? partNumber(local.at(i)) : QString();
    const int order = compareNumbers(serverPart, localPart);
    if (order != 0) return order > 0;
  }
  return false;
}

int MaintenanceCalls::versionCheckResult(const QJsonValue& reply, const QString& localVersion) {
  if (!reply.isObject()) return version::kCurrent;
  const QJsonObject object = reply.toObject();
  if (replyStatus(reply) != 1) return version::kCurrent;
  const QJsonValue local = localVersion.isNull() ? QJsonValue() : QJsonValue(localVersion);
  int result = version::kCurrent;
  const QJsonArray versions = object.value(QStringLiteral("versions")).toArray();
  for (const QJsonValue& entry : versions) {
    const QJsonObject item = entry.toObject();
    if (item.value(QStringLiteral("device")).toString() != version::kDevice) continue;
    if (isServerVersionOverd(item.value(QStringLiteral("auth_ver")), local)) {
      result = version::kUpdateRequired;
    } else if (isServerVersionOverd(item.value(QStringLiteral("client_ver")), local)) {
      result = version::kUpdateOffered;
    } else if (isServerVersionOverd(item.value(QStringLiteral("last_ver")), local)) {
      result = version::kNewerExists;
    }
  }
  return result;
}

void MaintenanceCalls::checkVersionWithcompletion(StatusCompletion completion) {
  const CallRequest request = calls::plainCall(kHttpGet, kVersionPath);
  AccountSysAPI::send(
      request, [completion](const ReplyData& data, const HttpResponse&, const std::optional<platform::Error>& error) {
        if (!completion) return;
        if (error) {
          completion(version::kCurrent, QJsonValue(QJsonValue::Undefined));
          return;
        }
        completion(versionCheckResult(data.json, DetectUtil::appVersion()), data.json);
      });
}

void MaintenanceCalls::getSyncKeyFromMobileDevice(const QString& userName, const QString& token,
                                                  StatusCompletion completion) {
  AccountSysAPI::send(calls::accountFormCall(kKeySyncPath, userName, token),
                      statusWithoutErrorBody(std::move(completion)));
}

void MaintenanceCalls::resetPasswordByEmail(const QString& email, StatusCompletion completion) {
  CallRequest request = calls::plainCall(kHttpPost, kResetPasswordPath, QVariantMap{{QStringLiteral("email"), email}});
  request.contentType = kContentForm;
  AccountSysAPI::send(request, statusWithoutErrorBody(std::move(completion)));
}

void MaintenanceCalls::uploadUserProfilePhoto(const QByteArray& jpegData, const QString& userName, const QString& token,
                                              StatusCompletion completion) {
  APIInfo info = AccountSysAPI::createAPIInfo(userName, token, QVariant(), kProfilePhotoPath);
  info.header.insert(QStringLiteral("token"), token);
  info.header.insert(calls::kUserNameHeader, userName);
  info.header.insert(QStringLiteral("file_type"), QStringLiteral("1"));
  QList<UploadPart> parts{
      {QStringLiteral("upload_file"), QStringLiteral("chatroom_photo.jpg"), QStringLiteral("image/jpeg"), jpegData}};
  auto task = UploadTask::create(
      info.url, info.header, std::move(parts), nullptr,
      [completion](const ReplyData& data, const HttpResponse& response, const std::optional<platform::Error>& error) {
        if (!completion) return;
        const UploadStatus status = uploadStatusOf(data, response, error);
        completion(status.code, status.reply ? QJsonValue(*status.reply) : QJsonValue(QJsonValue::Undefined));
      });
  task->resume();
}

void MaintenanceCalls::updateSubAccountToken(const QString& userName, const QString& deviceID, const QString& token,
                                             DataCompletion completion) {
  QVariantMap params;
  calls::putIfGiven(params, QStringLiteral("deviceId"), deviceID);
  calls::sendCall(kHttpPut, kSubDeviceTokenPath, calls::xUserNameHeaders(userName, token), params,
                  std::move(completion));
}

void MaintenanceCalls::updateAccountToken(const QString& userName, const QString& token, DataCompletion completion) {
  calls::sendCall(kHttpPut, kAccountTokenPath, calls::xUserNameHeaders(userName, token), QVariant(),
                  std::move(completion));
}

}  // namespace api

namespace api::version {

[[gnu::init_priority(101)]] const QString kDevice = QStringLiteral("osx");

}  // namespace api::version
