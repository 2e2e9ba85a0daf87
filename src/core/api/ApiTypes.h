#pragma once
// Values shared by every service call: method, body and log codes, the reply triple handed to
// completions and the header map.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "platform/Error.h"

namespace api {

// Header name to value; the transport sends each entry as one request header.
using HeaderMap = QMap<QString, QString>;

// HttpMethodType.
enum HttpMethodType : int { kHttpGet = 1, kHttpPost = 2, kHttpPut = 3, kHttpDelete = 4 };

// HttpContentType: how the parameter map is written.
enum HttpContentType : int { kContentJson = 1, kContentForm = 2, kContentText = 3, kContentMultipart = 4 };

// Reply type: 1 decodes the body as JSON, anything else hands the bytes on.
enum ResponseContentType : int { kReplyRaw = 0, kReplyJson = 1 };

// HttpLogCondition.
enum HttpLogCondition : int { kLogNever = 0, kLogAlways = 1, kLogWithData = 2, kLogUnlessOk = 3 };

extern const QString kHttpResponseStatusCodeError;
// Reply bodies that are not the JSON the call expects.
extern const QString kJsonDecodingErrorDomain;
constexpr qint64 kJsonDecodingErrorCode = 3840;

// What the server answered at the HTTP level; statusCode 0 when there was no response.
struct HttpResponse {
  int statusCode = 0;
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;

  bool isValid() const { return statusCode > 0; }
  QByteArray header(const QByteArray& name) const;
};

// The data of a reply: the decoded JSON (undefined when none) or, for raw replies, the bytes.
struct ReplyData {
  QJsonValue json = QJsonValue(QJsonValue::Undefined);
  std::optional<QByteArray> bytes;

  bool isNone() const { return json.isUndefined() && !bytes.has_value(); }
  bool isObject() const { return json.isObject(); }
  QJsonObject object() const { return json.toObject(); }
  QJsonArray array() const { return json.toArray(); }
};

// (data, response, error): the completion of every call unless its row says otherwise. Runs on a
// background queue.
using DataCompletion = std::function<void(const ReplyData& data, const HttpResponse& response,
                                          const std::optional<platform::Error>& error)>;

// The integer "status" of a reply object, read as every number from outside is
// (platform::checkedInt64: a numeric text counts, a fraction is truncated); 0 when the reply is
// no object or its status is absent, not a number or beyond 64 bits.
qint64 replyStatus(const QJsonValue& reply);

// (status, reply): the older form calls. status is the error's code when the request failed, else
// replyStatus() of the reply; reply is the decoded reply or undefined.
using StatusCompletion = std::function<void(qint64 status, const QJsonValue& reply)>;

// Adapts a status completion to the transport's triple.
DataCompletion statusCompletion(StatusCompletion completion);

}  // namespace api
