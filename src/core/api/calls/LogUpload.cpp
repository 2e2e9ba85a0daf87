#include "core/api/calls/LogUpload.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/api/AccountSysAPI.h"
#include "core/foundation/DNMRLogManager.h"

namespace api {

QVariant logReplyObject(const ReplyData& data) {
  if (data.json.isObject()) return QVariant::fromValue(data.json.toObject());
  if (data.json.isArray()) return QVariant::fromValue(data.json.toArray());
  if (data.bytes) return *data.bytes;
  return {};
}

void installLogUpload() {
  DNMRLogManager::setUploadCall([](const QByteArray& data, const QString& fileName, DNMRLogManager::UploadReply reply) {
    AccountSysAPI::instance().file_uploadLog(
        data, fileName,
        [reply](const ReplyData& replyData, const HttpResponse& response, const std::optional<platform::Error>& error) {
          if (reply) reply(logReplyObject(replyData), response.statusCode, error);
        });
  });
}

}  // namespace api
