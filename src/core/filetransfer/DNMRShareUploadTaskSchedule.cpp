// The schedule-send call of DNMRShareUploadTask.
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <cmath>
#include <functional>

#include "core/api/UrlSession.h"
#include "core/filetransfer/DNMRShareAPIHelper.h"
#include "core/filetransfer/DNMRShareUploadTask.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace filetransfer {

namespace {

// Runs from the post to the finished reply, so it limits the whole exchange and not just the
// connecting.
constexpr int kScheduleTimeoutMs = 10000;
constexpr double kOneOffSpanSeconds = 86400.0;

// Rounds to the nearest millisecond where a plain cast would cut off: 1.2346 s is 1234.6 ms and
// becomes 1235.
qint64 milliseconds(double seconds) {
  return platform::stringWithFormat("%.0f", seconds * 1000.0).toLongLong();
}

using Finish = std::function<void(const QJsonValue& reply, const api::HttpResponse& response,
                                  const std::optional<platform::Error>& error)>;

// The schedule reply as the completion gets it: a time-out, a transport or HTTP error, a body that
// is no JSON, or the parsed body.
void answerReply(QNetworkReply* reply, bool timedOut, const Finish& finish) {
  api::HttpResponse response;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A reply that never got an HTTP status is marked 0, which the transport test below relies on.
  response.statusCode = status.isValid() ? status.toInt() : 0;
  response.url = reply->url();
  for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
  const QByteArray data = reply->readAll();
  // Deletion waits for the event loop, so the error code and text can still be read from the reply
  // further down.
  reply->deleteLater();
  // Tested first because an aborted reply also carries a cancel error, and perhaps a status, and
  // would otherwise be taken for another kind of failure.
  if (timedOut) {
    finish(QJsonValue(QJsonValue::Undefined), api::HttpResponse{},
           platform::Error(platform::urlerror::kDomain, platform::urlerror::kTimedOut,
                           QStringLiteral("The request timed out.")));
    return;
  }
  if (response.statusCode <= 0) {
    finish(QJsonValue(QJsonValue::Undefined), response,
           platform::Error(platform::urlerror::kDomain, api::UrlSession::urlErrorCode(reply->error()),
                           reply->errorString()));
    return;
  }
  // The body is dropped and only the code is passed on. Lower codes go on to the parser, so a
  // success with an empty body ends as a decoding error.
  if (response.statusCode >= 400) {
    finish(QJsonValue(QJsonValue::Undefined), response,
           platform::Error(api::kHttpResponseStatusCodeError, response.statusCode));
    return;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    finish(QJsonValue(QJsonValue::Undefined), response,
           platform::Error(api::kJsonDecodingErrorDomain, api::kJsonDecodingErrorCode, parseError.errorString()));
    return;
  }
  // A document parsed without error holds an object or an array, so these two cases are enough.
  // The task itself accepts only an object as success.
  finish(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), response, std::nullopt);
}

// Posts the request, aborted when no answer came within the schedule's time limit.
void postWithTimeout(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& bytes,
                     const Finish& finish) {
  QNetworkReply* reply = manager.post(request, bytes);
  // Shared by the two handlers below, which run after this function has returned.
  auto timedOut = std::make_shared<bool>(false);
  // Owned by the reply, so it is deleted along with it.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  // The flag has to be set before the abort, because aborting emits the finished signal, and its
  // handler reads the flag. A time-out thus reports through the same route as a normal answer.
  QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timer, timedOut, finish] {
    // Stopped so that it cannot fire on a finished reply that is still waiting to be deleted.
    timer->stop();
    answerReply(reply, *timedOut, finish);
  });
  timer->start(kScheduleTimeoutMs);
}

}  // namespace

// Halves are exact in float, so lround sees a true half: -34200 s is -9.5 hours and gives -10.
int DNMRShareUploadTask::scheduleOffsetHours(int offsetSeconds) {
  const float hours = float(offsetSeconds) / 60.0f / 60.0f;
  return int(std::lround(hours));
}

// The token "abc" gives "Bearer YWJj".
QString DNMRShareUploadTask::getAuthorizationStringWithToken(const QString& token) {
  return platform::stringWithFormat("Bearer %@", QString::fromLatin1(token.toUtf8().toBase64()));
}

// Describes the delivery time twice: as absolute milliseconds and as calendar fields in the given
// zone. An end date marks a repeated message, and its absence a one-off. Taking the zone as a
// parameter keeps the calendar fields independent of the device's setting.
QJsonObject DNMRShareUploadTask::scheduleRequestBody(const QString& topic, int type, double startDate,
                                                     std::optional<double> endDate, const QString& dayOfWeek,
                                                     const QString& date, const QString& payload,
                                                     const std::optional<QJsonObject>& fileObjects,
                                                     const QTimeZone& zone) {
  const qint64 startMs = milliseconds(startDate);
  // The zone can move the day as well as the hour: a startDate of 82800 is 23:00 UTC on the first,
  // and two hours east of UTC it gives hour 1, minutes 0 and date 2.
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs, zone);
  QJsonObject body{
      {QStringLiteral("message"),
       QJsonObject{
           {QStringLiteral("topic"), topic}, {QStringLiteral("payload"), payload}, {QStringLiteral("type"), type}}},
      {QStringLiteral("startDate"), startMs},
      {QStringLiteral("hour"), start.time().hour()},
      {QStringLiteral("minutes"), start.time().minute()},
  };
  if (endDate) {
    // A repeated message names at most one of the two fields below, the day of the month going
    // before the weekday. With neither set, the hour and minutes are the only calendar fields.
    body.insert(QStringLiteral("endDate"), milliseconds(*endDate));
    if (!date.isNull())
      body.insert(QStringLiteral("date"), date);
    else if (!dayOfWeek.isNull())
      body.insert(QStringLiteral("dayOfWeek"), dayOfWeek);
  } else {
    // A number here, taken from the start time, whereas a repeated message passes on the caller's
    // text.
    body.insert(QStringLiteral("date"), start.date().day());
    body.insert(QStringLiteral("month"), start.date().month());
    // A one-off still gets an end, one day after its start: a startDate of 82800 ends at 169200000
    // ms.
    body.insert(QStringLiteral("endDate"), milliseconds(startDate + kOneOffSpanSeconds));
  }
  // Left out only when absent; an empty object, as for a text message, is still written.
  if (fileObjects) body.insert(QStringLiteral("fileKeys"), *fileObjects);
  body.insert(QStringLiteral("offset"), scheduleOffsetHours(zone.offsetFromUtc(QDateTime::currentDateTimeUtc())));
  return body;
}

// Builds the address, headers and body, then leaves the post to the shared session. Every outcome
// goes through the local finish function, which logs it and passes it to the completion on a
// background queue.
void DNMRShareUploadTask::API_scheduleSendMessage(const QString& userName, const QString& token, const QString& topic,
                                                  int type, double startDate, std::optional<double> endDate,
                                                  const QString& dayOfWeek, const QString& date, const QString& payload,
                                                  const std::optional<QJsonObject>& fileObjects, bool isSubAccount,
                                                  ScheduleCompletion completion) {
  // Held through a shared pointer because finish is copied into several handlers, and all copies
  // must see the same completion.
  auto done = std::make_shared<ScheduleCompletion>(std::move(completion));
  auto finish = [done](const QJsonValue& reply, const api::HttpResponse& response,
                       const std::optional<platform::Error>& error) {
    // Ids and sizes only: the reply may echo the envelope.
    // The reply's status and the error's code only: a reply may echo the envelope.
    qInfo("schedule status %s error %s",
          qPrintable(reply.isObject() ? reply.toObject().value(QStringLiteral("status")).toVariant().toString()
                                      : QStringLiteral("none")),
          qPrintable(error ? QStringLiteral("%1 %2").arg(error->domain).arg(error->code) : QStringLiteral("none")));
    if (!*done) return;
    // Moved out and cleared before use, so a second outcome would be logged but not delivered.
    ScheduleCompletion callback = std::move(*done);
    *done = nullptr;
    platform::DispatchQueue::global()->async([callback, reply, response, error] { callback(reply, response, error); });
  };

  const QString base = DNMRShareAPIHelper::buildMessageServer();
  const QUrl url(platform::stringWithFormat("%@%@%@", base, QStringLiteral("/message/schedule/"), userName));
  // The base needs its own test, since a bare path without a host can still be a valid QUrl.
  if (base.isNull() || !url.isValid()) {
    // This failure also goes through the background queue, so the completion does not run inside
    // this call.
    finish(QJsonValue(QJsonValue::Undefined), api::HttpResponse{},
           platform::Error(platform::urlerror::kDomain, -1002, QStringLiteral("no schedule server address")));
    return;
  }

  api::HeaderMap headers = DNMRShareAPIHelper::getDefaultHeaders(isSubAccount);
  headers.insert(QStringLiteral("Authorization"), getAuthorizationStringWithToken(token));
  const QJsonObject body = scheduleRequestBody(topic, type, startDate, endDate, dayOfWeek, date, payload, fileObjects,
                                               QTimeZone::systemTimeZone());
  // Ids and sizes only: the envelope opens with the program's key table, so anyone could read it.
  qInfo("trace schedule %s type %d envelope %lld bytes file keys %lld", qPrintable(topic), type,
        static_cast<long long>(payload.toUtf8().size()),
        static_cast<long long>(fileObjects ? fileObjects->size() : -1));

  QNetworkRequest request = api::UrlSession::makeRequest(url);
  for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
    request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  // Set after the loop so that it replaces any content type among the default headers.
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);

  // The request, the bytes and finish are captured by value, so the block does not depend on this
  // function's locals when it runs.
  api::UrlSession::shared().perform(
      [request, bytes, finish](QNetworkAccessManager& manager) { postWithTimeout(manager, request, bytes, finish); });
}

}  // namespace filetransfer
