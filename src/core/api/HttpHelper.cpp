#include "core/api/HttpHelper.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/api/LogMask.h"
#include "core/api/ServiceAnswers.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/foundation/LogPending.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "platform/Reachability.h"

namespace api {

namespace {

constexpr double kDefaultTimeoutSeconds = 10.0;
constexpr double kDefaultUploadTimeoutSeconds = 300.0;

struct MultipartEntry {
  QString name;
  QString filePath;  // a file part when set
  QByteArray data;   // a form-data part otherwise
};

// A number of a form field (platform::isNumber): whole reals without a fraction, a yes/no as 1 or 0.
QString numberText(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
    const double number = value.toDouble();
    const std::optional<qint64> whole = platform::checkedInt64(number);
    if (whole && static_cast<double>(*whole) == number) return QString::number(*whole);
    return QString::number(number, 'g', 17);
  }
  return value.toString();
}

QList<MultipartEntry> multipartEntries(const QVariant& body) {
  QList<MultipartEntry> entries;
  if (body.typeId() != QMetaType::QVariantMap) return entries;
  const QVariantMap map = body.toMap();
  QStringList keys = map.keys();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(keys.begin(), keys.end(),
                   [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  for (const QString& key : keys) {
    const QVariant value = map.value(key);
    if (value.typeId() == QMetaType::QUrl && value.toUrl().isLocalFile()) {
      const QFileInfo info(value.toUrl().toLocalFile());
      if (!info.isFile() || !info.isReadable()) {
        DLogError("Http appendPartWithFileURL Error: %@",
                  QStringLiteral("file %1 cannot be read").arg(info.fileName()));
        continue;
      }
      entries.append({key, info.absoluteFilePath(), {}});
    } else if (value.typeId() == QMetaType::QString) {
      entries.append({key, {}, value.toString().toUtf8()});
    } else if (platform::isNumber(value)) {
      entries.append({key, {}, numberText(value).toUtf8()});
    } else {
      DLogError("Http multipartFormRequest unSupport:%@", key + QStringLiteral(" = ") + logmask::params(value));
    }
  }
  return entries;
}

QHttpMultiPart* buildMultipart(const QList<MultipartEntry>& entries) {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const MultipartEntry& entry : entries) {
    QHttpPart part;
    if (!entry.filePath.isEmpty()) {
      auto* file = new QFile(entry.filePath, multipart);
      if (!file->open(QIODevice::ReadOnly)) {
        DLogError("Http appendPartWithFileURL Error: %@", file->errorString());
        delete file;
        continue;
      }
      const QString fileName = QFileInfo(entry.filePath).fileName();
      part.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(entry.filePath).name());
      part.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(entry.name, fileName));
      part.setBodyDevice(file);
    } else {
      part.setHeader(QNetworkRequest::ContentDispositionHeader,
                     QStringLiteral("form-data; name=\"%1\"").arg(entry.name));
      part.setBody(entry.data);
    }
    multipart->append(part);
  }
  return multipart;
}

std::optional<QJsonValue> decodeJson(const QByteArray& bytes, QString* problem = nullptr) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || (!document.isObject() && !document.isArray())) {
    if (problem) *problem = error.errorString();
    return std::nullopt;
  }
  return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

double uploadTimeoutSeconds() {
  const QVariant setting = platform::Deployment::objectForKey(QStringLiteral("uploadTimeoutSeconds"));
  bool ok = false;
  const double seconds = setting.toDouble(&ok);
  return ok && seconds > 0 ? seconds : kDefaultUploadTimeoutSeconds;
}

// A line break in a name or value would start a header of the sender's choosing.
QByteArray headerSafe(const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
  return bytes;
}

HttpResponse responseOf(QNetworkReply* reply) {
  HttpResponse response;
  response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  response.url = reply->url();
  response.headers = reply->rawHeaderPairs();
  return response;
}

}  // namespace

struct DataTask::Private {
  std::mutex lock;
  bool started = false;
  bool cancelled = false;
  bool timedOut = false;
  QPointer<QNetworkReply> reply;

  QByteArray verb;
  QNetworkRequest request;
  QByteArray body;
  bool multipart = false;
  QList<MultipartEntry> parts;
  int responseContentType = kReplyJson;
  int logCondition = kLogAlways;
  double timeoutSeconds = 0;
  QString host;
  DataCompletion completion;
};

namespace {

void deliver(const std::shared_ptr<DataTask::Private>& d, const ReplyData& data, const HttpResponse& response,
             const std::optional<platform::Error>& error) {
  const bool logged = d->logCondition == kLogAlways || (d->logCondition == kLogWithData && !data.isNone()) ||
                      (d->logCondition == kLogUnlessOk &&
                       !(d->responseContentType == kReplyJson && !error && replyStatus(data.json) == 1));
  if (error && DomainConfig::isStateNeedSwitchDomain(error->code)) DomainConfig::instance().switchApiDomain(d->host);
  if (d->completion) {
    DataCompletion completion = d->completion;
    platform::DispatchQueue::global()->async(
        [completion, data, response, error] { completion(data, response, error); });
  }
  if (!logged) return;
  // Masking a large reply for the log takes milliseconds: it is done beside the reply's use, not
  // in front of it.
  const QString url = response.url.isValid() ? response.url.toString() : d->request.url().toString();
  platform::DispatchQueue::global()->async([url, verb = d->verb, data, error, promised = logpending::promise()] {
    const QString shown = data.bytes ? QStringLiteral("%1 bytes").arg(data.bytes->size()) : logmask::json(data.json);
    DLogInfo("Http response url:%@ method:%@ isError:%@ error:%@ data:%@", logmask::url(url), QString::fromLatin1(verb),
             error ? QStringLiteral("YES") : QStringLiteral("NO"), error ? error->description() : QString(), shown);
  });
}

void finishData(const std::shared_ptr<DataTask::Private>& d, QNetworkReply* reply) {
  const QByteArray bytes = d->timedOut || d->cancelled ? QByteArray() : reply->readAll();
  HttpResponse response = responseOf(reply);
  if (!d->timedOut && !d->cancelled) serviceanswers::replied(response.statusCode);
  ReplyData data;
  std::optional<platform::Error> error;
  if (d->timedOut) {
    error = platform::Error(platform::urlerror::kDomain, platform::urlerror::kTimedOut,
                            QStringLiteral("The request timed out."));
    response = HttpResponse();
  } else if (d->cancelled) {
    error = platform::Error(platform::urlerror::kDomain, platform::urlerror::kCancelled, QStringLiteral("cancelled"));
    response = HttpResponse();
  } else if (response.statusCode == 0 && reply->error() != QNetworkReply::NoError) {
    error =
        platform::Error(platform::urlerror::kDomain, UrlSession::urlErrorCode(reply->error()), reply->errorString());
  } else if (response.statusCode >= 400) {
    error = platform::Error(kHttpResponseStatusCodeError, response.statusCode);
    if (const auto decoded = decodeJson(bytes)) data.json = *decoded;
  } else if (d->responseContentType == kReplyJson) {
    QString problem;
    if (const auto decoded = decodeJson(bytes, &problem))
      data.json = *decoded;
    else
      error = platform::Error(kJsonDecodingErrorDomain, kJsonDecodingErrorCode,
                              QStringLiteral("The reply is not JSON: %1").arg(problem));
  } else {
    data.bytes = bytes;
  }
  deliver(d, data, response, error);
}

void startOnSession(const std::shared_ptr<DataTask::Private>& d, QNetworkAccessManager& manager) {
  if (d->cancelled) {
    return deliver(
        d, {}, {},
        platform::Error(platform::urlerror::kDomain, platform::urlerror::kCancelled, QStringLiteral("cancelled")));
  }
  if (!platform::Reachability::instance().isReachable()) {
    const platform::Error offline(platform::urlerror::kDomain, platform::urlerror::kNotConnectedToInternet,
                                  QStringLiteral("The Internet connection appears to be offline."));
    return deliver(d, {}, {}, offline);
  }
  QNetworkReply* reply = nullptr;
  if (d->multipart) {
    QHttpMultiPart* multipart = buildMultipart(d->parts);
    reply = manager.sendCustomRequest(d->request, d->verb, multipart);
    multipart->setParent(reply);
  } else if (d->body.isEmpty() && (d->verb == "GET" || d->verb == "DELETE")) {
    reply = manager.sendCustomRequest(d->request, d->verb);
  } else {
    reply = manager.sendCustomRequest(d->request, d->verb, d->body);
  }
  {
    std::lock_guard<std::mutex> locker(d->lock);
    d->reply = reply;
  }
  if (d->timeoutSeconds > 0) {
    QTimer::singleShot(static_cast<int>(d->timeoutSeconds * 1000), reply, [d, reply] {
      if (reply->isFinished()) return;
      d->timedOut = true;
      reply->abort();
    });
  }
  QObject::connect(reply, &QNetworkReply::finished, reply, [d, reply] {
    finishData(d, reply);
    reply->deleteLater();
  });
}

}  // namespace

void DataTask::resume() {
  {
    std::lock_guard<std::mutex> locker(d_->lock);
    if (d_->started) return;
    d_->started = true;
  }
  std::shared_ptr<Private> d = d_;
  UrlSession::shared().perform([d](QNetworkAccessManager& manager) { startOnSession(d, manager); });
}

void DataTask::cancel() {
  std::shared_ptr<Private> d = d_;
  bool started = false;
  {
    std::lock_guard<std::mutex> locker(d->lock);
    d->cancelled = true;
    started = d->started;
  }
  if (!started) return;
  UrlSession::shared().perform([d](QNetworkAccessManager&) {
    if (d->reply && !d->reply->isFinished()) d->reply->abort();
  });
}

QString HttpHelper::getHTTPMethodString(int method) {
  switch (method) {
    case kHttpGet:
      return QStringLiteral("GET");
    case kHttpPost:
      return QStringLiteral("POST");
    case kHttpPut:
      return QStringLiteral("PUT");
    case kHttpDelete:
      return QStringLiteral("DELETE");
    default:
      return QString();
  }
}

QString HttpHelper::getAuthorizationStringWithToken(const QString& token) {
  return QStringLiteral("Bearer %1").arg(QString::fromLatin1(token.toUtf8().toBase64()));
}

QString HttpHelper::getAuthorizationStringWithJWTToken(const QString& jwt) {
  return QStringLiteral("Bearer %1").arg(jwt);
}

QString HttpHelper::getAuthorizationStringWithBasicBase64(const QString& text) {
  return QStringLiteral("Basic %1").arg(QString::fromLatin1(text.toUtf8().toBase64()));
}

std::shared_ptr<DataTask> HttpHelper::createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                               const QVariant& body, int contentType,
                                                               DataCompletion completion) {
  return createDataTaskWithMethod(method, url, header, body, contentType, kReplyJson, kLogAlways, std::nullopt,
                                  std::move(completion));
}

std::shared_ptr<DataTask> HttpHelper::createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                               const QVariant& body, int contentType, int logCondition,
                                                               DataCompletion completion) {
  return createDataTaskWithMethod(method, url, header, body, contentType, kReplyJson, logCondition, std::nullopt,
                                  std::move(completion));
}

std::shared_ptr<DataTask> HttpHelper::createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                               const QVariant& body, int contentType,
                                                               int responseContentType, int logCondition,
                                                               DataCompletion completion) {
  return createDataTaskWithMethod(method, url, header, body, contentType, responseContentType, logCondition,
                                  std::nullopt, std::move(completion));
}

std::shared_ptr<DataTask> HttpHelper::createDataTaskWithMethod(int method, const QString& urlText,
                                                               const HeaderMap& header, const QVariant& body,
                                                               int contentType, int responseContentType,
                                                               int logCondition, std::optional<double> customTimeout,
                                                               DataCompletion completion) {
  auto task = std::make_shared<DataTask>();
  auto d = std::make_shared<DataTask::Private>();
  task->d_ = d;
  d->verb = getHTTPMethodString(method).toLatin1();
  d->responseContentType = responseContentType;
  d->logCondition = logCondition;
  d->completion = std::move(completion);

  QUrl url(urlText);
  const bool inQuery = method == kHttpGet || method == kHttpDelete;
  HeaderMap headers;
  QByteArray contentTypeHeader;
  if (contentType == kContentMultipart) {
    d->multipart = true;
    d->parts = multipartEntries(body);
  } else if (body.typeId() == QMetaType::QVariantMap && inQuery) {
    const QString query = url::queryString(body.toMap());
    if (!query.isEmpty()) {
      const QString existing = url.query(QUrl::FullyEncoded);
      url.setQuery(existing.isEmpty() ? query : existing + QLatin1Char('&') + query, QUrl::TolerantMode);
    }
  } else if (body.isValid() && !inQuery) {
    if (contentType == kContentForm || contentType == kContentText) {
      d->body = url::queryString(body.toMap()).toUtf8();
      contentTypeHeader = contentType == kContentForm ? QByteArray("application/x-www-form-urlencoded; charset=utf-8")
                                                      : QByteArray("text/plain");
    } else {
      const QJsonValue json = QJsonValue::fromVariant(body);
      d->body = json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
      contentTypeHeader = "application/json";
    }
  }
  d->request = UrlSession::makeRequest(url);
  d->host = url.host();
  task->url_ = url;
  if (!contentTypeHeader.isEmpty())
    headers.insert(QStringLiteral("Content-Type"), QString::fromLatin1(contentTypeHeader));
  for (auto it = header.begin(); it != header.end(); ++it) headers.insert(it.key(), it.value());
  // Replaces any id of the caller's.
  for (auto it = headers.begin(); it != headers.end();) {
    if (it.key().compare(QLatin1String("x-request-id"), Qt::CaseInsensitive) == 0)
      it = headers.erase(it);
    else
      ++it;
  }
  headers.insert(QStringLiteral("x-request-id"), newRequestId());
  for (auto it = headers.begin(); it != headers.end(); ++it)
    d->request.setRawHeader(headerSafe(it.key()), headerSafe(it.value()));
  task->headers_ = headers;

  if (customTimeout && *customTimeout > 0)
    d->timeoutSeconds = *customTimeout;
  else
    d->timeoutSeconds = d->multipart ? uploadTimeoutSeconds() : kDefaultTimeoutSeconds;

  if (logCondition == kLogAlways) {
    const QString shownBody = d->multipart ? logmask::params(body)
                                           : logmask::body(d->body, contentType == kContentMultipart ? 0 : contentType);
    DLogInfo("Http request url:%@ method:%@ header:%@ body:%@", logmask::url(url.toString()),
             QString::fromLatin1(d->verb), logmask::headers(headers), shownBody);
  }
  return task;
}

HttpResult::HttpResult(const HttpResult& other) {
  *this = other;
}

HttpResult& HttpResult::operator=(const HttpResult& other) {
  if (this == &other) return *this;
  std::scoped_lock locks(lock_, other.lock_);
  serverStatus_ = other.serverStatus_;
  data_ = other.data_;
  resultJSON_ = other.resultJSON_;
  return *this;
}

HttpResult HttpResult::initWithStatus(const QJsonValue& status) {
  HttpResult result;
  result.serverStatus_ = status;
  return result;
}

HttpResult HttpResult::initWithData(const QByteArray& data) {
  HttpResult result;
  if (data.isEmpty()) {
    result.serverStatus_ = -599;
    return result;
  }
  result.data_ = data;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    DLogError("error:%@", error.errorString());
    DLogError("%@", logmask::body(data, kContentJson));
    return result;
  }
  result.resultJSON_ = document.object();
  result.serverStatus_ = result.resultJSON_.value(QStringLiteral("status"));
  DLogInfo("serverStatus==%@", logmask::json(result.serverStatus_));
  DLogInfo("jsonStr==%@", logmask::json(result.resultJSON_));
  return result;
}

QByteArray HttpResult::getData() const {
  std::lock_guard<std::mutex> locker(lock_);
  return data_;
}

QJsonValue HttpResult::getServerStatus() const {
  std::lock_guard<std::mutex> locker(lock_);
  return serverStatus_;
}

QJsonObject HttpResult::resultJSON() const {
  std::lock_guard<std::mutex> locker(lock_);
  return resultJSON_;
}

QString HttpHelper::newRequestId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') +
         QString::number(qRound64(platform::NetworkClock::sharedNetworkClock().networkDate()));
}

}  // namespace api
