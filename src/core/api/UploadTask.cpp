#include "core/api/UploadTask.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>

#include "core/api/UrlSession.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"

namespace api {

namespace {

const QString kUploadTimeoutKey = QStringLiteral("uploadTimeoutSeconds");

QString encodeBreaks(QString value, bool quotes) {
  value.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
  value.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
  value.replace(QChar(0), QStringLiteral("%00"));
  if (quotes) value.replace(QLatin1Char('"'), QStringLiteral("%22"));
  return value;
}

ReplyData replyObjectOf(const QByteArray& body) {
  ReplyData data;
  if (body.isEmpty()) return data;
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray())) {
    data.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
  } else {
    data.bytes = body;
  }
  return data;
}

// The form: plain fields, and the file part with its name and type.
QHttpMultiPart* multiPartOf(const QList<UploadPart>& parts) {
  auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const UploadPart& part : parts) {
    QHttpPart httpPart;
    if (part.fileName.isNull()) {
      // A plain form field: storage forms treat any part with a file name as the file.
      httpPart.setRawHeader("Content-Disposition",
                            QStringLiteral("form-data; name=\"%1\"").arg(safeQuotedFileName(part.name)).toUtf8());
    } else {
      httpPart.setRawHeader("Content-Disposition",
                            QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                                .arg(safeQuotedFileName(part.name), safeQuotedFileName(part.fileName))
                                .toUtf8());
      httpPart.setRawHeader("Content-Type", safeHeaderValue(part.contentType).toUtf8());
    }
    httpPart.setBody(part.data);
    multiPart->append(httpPart);
  }
  return multiPart;
}

// A timer's interval for seconds, within what a timer can hold.
int milliseconds(double seconds) {
  return static_cast<int>(std::clamp(std::llround(seconds * 1000.0), 1LL, static_cast<long long>(INT_MAX)));
}

}  // namespace

struct UploadTask::Private {
  QByteArray verb = "POST";
  QString url;
  HeaderMap headers;
  QList<UploadPart> parts;
  UploadProgress progress;
  UploadReplyCompletion completion;

  std::mutex lock;
  double timeoutSeconds = kDefaultUploadTimeoutSeconds;
  bool started = false;
  bool cancelled = false;
  // Touched on the session's thread only.
  QPointer<QNetworkReply> reply;
  bool timedOut = false;
  bool finished = false;

  void start(QNetworkAccessManager& manager, const std::shared_ptr<Private>& self);
  void finish(const ReplyData& data, const HttpResponse& response, const std::optional<platform::Error>& error);
  // The answer of the finished reply: a time-out, a cancel, a failed connection or the body.
  void replyFinished(QNetworkReply* networkReply);
};

double UploadTask::uploadTimeoutSeconds() {
  bool ok = false;
  const double seconds = platform::Deployment::objectForKey(kUploadTimeoutKey).toDouble(&ok);
  return ok && seconds > 0 ? seconds : kDefaultUploadTimeoutSeconds;
}

double UploadTask::deadlineSeconds(qint64 bytes, double idleSeconds) {
  return idleSeconds + static_cast<double>(std::max<qint64>(bytes, 0)) / kSlowestBytesPerSecond;
}

std::shared_ptr<UploadTask> UploadTask::create(const QString& url, const HeaderMap& headers, QList<UploadPart> parts,
                                               UploadProgress progress, UploadReplyCompletion completion,
                                               const QByteArray& verb) {
  std::shared_ptr<UploadTask> task(new UploadTask);
  task->d_ = std::make_shared<Private>();
  task->d_->verb = verb;
  task->d_->url = url;
  task->d_->headers = headers;
  task->d_->parts = std::move(parts);
  task->d_->progress = std::move(progress);
  task->d_->completion = std::move(completion);
  task->d_->timeoutSeconds = uploadTimeoutSeconds();
  return task;
}

UploadTask::~UploadTask() = default;

QString UploadTask::url() const {
  return d_->url;
}

const HeaderMap& UploadTask::requestHeaders() const {
  return d_->headers;
}

void UploadTask::setTimeout(double seconds) {
  std::lock_guard guard(d_->lock);
  if (seconds > 0) d_->timeoutSeconds = seconds;
}

void UploadTask::resume() {
  {
    std::lock_guard guard(d_->lock);
    if (d_->started) return;
    d_->started = true;
  }
  // The private part outlives this handle until the reply is done: callers may drop the task.
  std::shared_ptr<Private> d = d_;
  UrlSession::shared().perform([d](QNetworkAccessManager& manager) { d->start(manager, d); });
}

void UploadTask::cancel() {
  {
    std::lock_guard guard(d_->lock);
    d_->cancelled = true;
    if (!d_->started) return;
  }
  std::shared_ptr<Private> d = d_;
  UrlSession::shared().perform([d](QNetworkAccessManager&) {
    if (d->reply) d->reply->abort();
  });
}

void UploadTask::Private::start(QNetworkAccessManager& manager, const std::shared_ptr<Private>& self) {
  double timeout = 0;
  qint64 bytes = 0;
  for (const UploadPart& part : parts) bytes += part.data.size();
  {
    std::lock_guard guard(lock);
    timeout = timeoutSeconds;
    if (cancelled) {
      finish({}, {},
             platform::Error(platform::urlerror::kDomain, platform::urlerror::kCancelled, QStringLiteral("cancelled")));
      return;
    }
  }

  QNetworkRequest request = UrlSession::makeRequest(QUrl(url));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
    request.setRawHeader(it.key().toUtf8(), safeHeaderValue(it.value()).toUtf8());
  }

  QHttpMultiPart* multiPart = multiPartOf(parts);

  QNetworkReply* networkReply = manager.sendCustomRequest(request, verb, multiPart);
  multiPart->setParent(networkReply);
  reply = networkReply;

  const auto timeOut = [self, networkReply] {
    self->timedOut = true;
    networkReply->abort();
  };
  // The time-out counts from the last progress, in either direction.
  auto* timer = new QTimer(networkReply);
  timer->setSingleShot(true);
  timer->setInterval(milliseconds(timeout));
  QObject::connect(timer, &QTimer::timeout, networkReply, timeOut);
  // The deadline counts from the start: progress does not move it, so an answer that never comes
  // after the last byte ends the upload all the same.
  auto* deadline = new QTimer(networkReply);
  deadline->setSingleShot(true);
  deadline->setInterval(milliseconds(deadlineSeconds(bytes, timeout)));
  QObject::connect(deadline, &QTimer::timeout, networkReply, timeOut);
  QObject::connect(networkReply, &QNetworkReply::uploadProgress, timer, [self, timer](qint64 sent, qint64 total) {
    timer->start();
    // Qt closes an upload with a (0, 0) report; only real totals are progress.
    if (self->progress && total > 0) self->progress(sent, total);
  });
  QObject::connect(networkReply, &QNetworkReply::downloadProgress, timer, [timer](qint64, qint64) { timer->start(); });
  QObject::connect(networkReply, &QNetworkReply::finished, networkReply, [self, networkReply, timer, deadline] {
    timer->stop();
    deadline->stop();
    self->replyFinished(networkReply);
  });
  timer->start();
  deadline->start();
}

void UploadTask::Private::replyFinished(QNetworkReply* networkReply) {
  HttpResponse response;
  const QVariant status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  response.statusCode = status.isValid() ? status.toInt() : 0;
  response.url = networkReply->url();
  for (const auto& pair : networkReply->rawHeaderPairs()) response.headers.append(pair);

  std::optional<platform::Error> error;
  ReplyData data;
  bool cancelledByCaller = false;
  {
    std::lock_guard guard(lock);
    cancelledByCaller = cancelled;
  }
  if (timedOut) {
    error = platform::Error(platform::urlerror::kDomain, platform::urlerror::kTimedOut,
                            QStringLiteral("The request timed out."));
    response = HttpResponse{};
  } else if (cancelledByCaller && networkReply->error() == QNetworkReply::OperationCanceledError) {
    error = platform::Error(platform::urlerror::kDomain, platform::urlerror::kCancelled, QStringLiteral("cancelled"));
    response = HttpResponse{};
  } else if (response.statusCode <= 0) {
    // No HTTP answer at all: the connection failed.
    error = platform::Error(platform::urlerror::kDomain, UrlSession::urlErrorCode(networkReply->error()),
                            networkReply->errorString());
  } else {
    data = replyObjectOf(networkReply->readAll());
  }
  networkReply->deleteLater();
  finish(data, response, error);
}

void UploadTask::Private::finish(const ReplyData& data, const HttpResponse& response,
                                 const std::optional<platform::Error>& error) {
  if (finished) return;
  finished = true;
  UploadReplyCompletion done = std::move(completion);
  completion = nullptr;
  progress = nullptr;
  if (!done) return;
  platform::DispatchQueue::global()->async([done, data, response, error] { done(data, response, error); });
}

UploadStatus uploadStatusOf(const ReplyData& data, const HttpResponse& response,
                            const std::optional<platform::Error>& error) {
  UploadStatus status;
  if (error) {
    status.code = error->code;
    status.error = error;
    return status;
  }
  if (response.statusCode >= 400) {
    status.code = response.statusCode;
    status.error = platform::Error(kHttpResponseStatusCodeError, response.statusCode);
    return status;
  }
  if (data.isObject()) {
    status.reply = data.object();
  } else if (data.bytes) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(*data.bytes, &parseError);
    if (doc.isObject()) {
      status.reply = doc.object();
    } else {
      status.error = platform::Error(kJsonDecodingErrorDomain, kJsonDecodingErrorCode, parseError.errorString());
    }
  }
  if (status.reply) status.code = replyStatus(*status.reply);
  return status;
}

QString safeHeaderValue(const QString& value) {
  return encodeBreaks(value, false);
}

QString safeQuotedFileName(const QString& fileName) {
  return encodeBreaks(fileName, true);
}

}  // namespace api
