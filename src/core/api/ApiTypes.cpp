#include "core/api/ApiTypes.h"

namespace api {

QByteArray HttpResponse::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

DataCompletion statusCompletion(StatusCompletion completion) {
  return [completion = std::move(completion)](const ReplyData& data, const HttpResponse&,
                                              const std::optional<platform::Error>& error) {
    if (!completion) return;
    if (error) {
      completion(error->code, data.json);
      return;
    }
    completion(data.object().value(QStringLiteral("status")).toInteger(), data.json);
  };
}

}  // namespace api
