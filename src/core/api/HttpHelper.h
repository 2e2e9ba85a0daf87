#pragma once
// The HTTP transport: turns one service call into an HTTPS request on the process's shared
// session and its reply into (data, response, error). Class operations only; no shared state
// besides the session.
#include <QVariant>
#include <memory>

#include "core/api/ApiTypes.h"

namespace api {

class UrlSession;

// One request with its reply handler; created unstarted, resume() sends it once. Any thread.
class DataTask : public std::enable_shared_from_this<DataTask> {
 public:
  virtual ~DataTask() = default;
  // Sends the request (only the first call counts).
  void resume();
  // Stops a running request: its completion gets the cancelled error.
  void cancel();
  QUrl url() const { return url_; }
  // The headers as they will be sent (after "x-request-id" was set).
  const HeaderMap& requestHeaders() const { return headers_; }

  struct Private;

 protected:
  friend class HttpHelper;
  std::shared_ptr<Private> d_;
  QUrl url_;
  HeaderMap headers_;
};

class HttpHelper {
 public:
  static QString getHTTPMethodString(int method);

  static QString getAuthorizationStringWithToken(const QString& token);
  // An "x-request-id": a new upper-case UUID, "-", and the network time in whole seconds.
  static QString newRequestId();
  static QString getAuthorizationStringWithJWTToken(const QString& jwt);
  static QString getAuthorizationStringWithBasicBase64(const QString& text);

  // `body` is the parameter map (a QVariantMap; file locations as local-file QUrls for multipart)
  // or an invalid QVariant for none. `header` may be empty. Returns the task unstarted.
  static std::shared_ptr<DataTask> createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                            const QVariant& body, int contentType,
                                                            DataCompletion completion);
  static std::shared_ptr<DataTask> createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                            const QVariant& body, int contentType, int logCondition,
                                                            DataCompletion completion);
  static std::shared_ptr<DataTask> createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                            const QVariant& body, int contentType,
                                                            int responseContentType, int logCondition,
                                                            DataCompletion completion);
  // `customTimeout` in seconds; none: 10 s, or no time-out of its own for multipart requests.
  static std::shared_ptr<DataTask> createDataTaskWithMethod(int method, const QString& url, const HeaderMap& header,
                                                            const QVariant& body, int contentType,
                                                            int responseContentType, int logCondition,
                                                            std::optional<double> customTimeout,
                                                            DataCompletion completion);
};

// Reply wrapper.
class HttpResult {
 public:
  static HttpResult initWithStatus(const QJsonValue& status);
  static HttpResult initWithData(const QByteArray& data);
  QByteArray getData() const;
  QJsonValue getServerStatus() const;
  QJsonObject resultJSON() const;

 private:
  mutable std::mutex lock_;
  QJsonValue serverStatus_;
  QByteArray data_;
  QJsonObject resultJSON_;

 public:
  HttpResult() = default;
  HttpResult(const HttpResult& other);
  HttpResult& operator=(const HttpResult& other);
};

}  // namespace api
