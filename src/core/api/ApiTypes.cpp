#include "core/api/ApiTypes.h"

#include "platform/Numbers.h"

namespace api {

QByteArray HttpResponse::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

qint64 replyStatus(const QJsonValue& reply) {
  return platform::checkedInt64(reply.toObject().value(QStringLiteral("status"))).value_or(0);
}

DataCompletion statusCompletion(StatusCompletion completion) {
  return [completion = std::move(completion)](const ReplyData& data, const HttpResponse&,
                                              const std::optional<platform::Error>& error) {
    if (!completion) return;
    if (error) {
      completion(error->code, data.json);
      return;
    }
    completion(replyStatus(data.json), data.json);
  };
}

}  // namespace api

namespace api {

[[gnu::init_priority(101)]] const QString kHttpResponseStatusCodeError = QStringLiteral("HttpResponseStatusCodeError");
[[gnu::init_priority(101)]] const QString kJsonDecodingErrorDomain = QStringLiteral("NSCocoaErrorDomain");

}  // namespace api
