// Service replies: one reply body as the transport hands it on, read by the reply wrapper, by
// the status form of the older calls and by the upload answer, both as the decoded JSON and as
// the raw bytes of a reply that is not JSON.
#include <QJsonDocument>

#include "FuzzSupport.h"
#include "core/api/HttpHelper.h"
#include "core/api/LogMask.h"
#include "core/api/UploadTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body = fuzzsupport::bytes(data, size);

  const api::HttpResult result = api::HttpResult::initWithData(body);
  FUZZ_CHECK(result.getData() == body);
  result.getServerStatus();
  result.resultJSON();

  // The transport's reading of a JSON reply: an object or an array, else the decoding error.
  api::ReplyData decoded;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error == QJsonParseError::NoError && (document.isObject() || document.isArray()))
    decoded.json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
  api::ReplyData raw;
  raw.bytes = body;

  api::HttpResponse ok;
  ok.statusCode = 200;
  api::HttpResponse refused;
  refused.statusCode = 403;
  for (const api::ReplyData& reply : {decoded, raw}) {
    qint64 seenStatus = 0;
    api::statusCompletion([&](qint64 status, const QJsonValue&) { seenStatus = status; })(reply, ok, std::nullopt);
    for (const api::HttpResponse& response : {ok, refused}) {
      const api::UploadStatus status = api::uploadStatusOf(reply, response, std::nullopt);
      // A refused upload answers with its HTTP status, whatever the body.
      if (response.statusCode >= 400) FUZZ_CHECK(status.code == response.statusCode && status.error.has_value());
    }
    api::logmask::json(reply.json);
  }
  return 0;
}
