#pragma once
// A stand-in for an account's user web socket: it records every call it is asked to carry and
// answers like the socket does, by relaying the call to the emulator (as the socket's server
// relays it to the service) and turning the reply into the socket's results: data on 200/201
// with a JSON object or list, else a "ws.http.proxy" error with the status, "…formated.error"
// -1999 for other data and "ws.http.proxy.timeout" -1001 after 10 s.
#include <QDateTime>
#include <QMutex>
#include <QUuid>
#include <vector>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/HttpHelper.h"
#include "core/api/SocketTunnel.h"

namespace apitest {

class ForwardingTunnel : public api::SocketTunnel {
 public:
  struct Call {
    QString path;
    QVariant body;
    api::HeaderMap header;
    int method = 0;
  };

  explicit ForwardingTunnel(QString account) : account_(std::move(account)) {}
  const QString& account() const { return account_; }

  // Socket session connected (status 2).
  void setConnected(bool connected) {
    QMutexLocker locker(&lock_);
    connected_ = connected;
  }
  // The moment the last send on the socket failed.
  void setLastFailure(const QDateTime& when) {
    QMutexLocker locker(&lock_);
    lastFailure_ = when;
  }
  std::vector<Call> calls() const {
    QMutexLocker locker(&lock_);
    return calls_;
  }

  bool canUseWSSocket() const override {
    QMutexLocker locker(&lock_);
    if (lastFailure_.isValid() && lastFailure_.msecsTo(QDateTime::currentDateTimeUtc()) < 3000) return false;
    return connected_;
  }

  void requestHTTPRequest(const QString& path, const QVariant& body, const api::HeaderMap& header, int method,
                          api::DataCompletion completion) override {
    if (path.isEmpty() || method < api::kHttpGet || method > api::kHttpDelete) return;
    {
      QMutexLocker locker(&lock_);
      calls_.push_back({path, body, header, method});
    }
    QString fullPath = path;
    QVariant sentBody = body;
    if ((method == api::kHttpGet || method == api::kHttpDelete) && body.typeId() == QMetaType::QVariantMap) {
      const QString query = api::url::queryString(body.toMap());
      if (!query.isEmpty()) {
        fullPath += QLatin1Char('?') + query;
        sentBody = QVariant();
      }
    }
    api::HeaderMap headers = header;
    headers.insert(QStringLiteral("user_name"), account_);
    auto task = api::HttpHelper::createDataTaskWithMethod(
        method, api::AccountSysAPI::buildAccSysURLWithAPIName(fullPath), headers, sentBody, api::kContentJson,
        api::kReplyJson, api::kLogNever, 10.0,
        [path, completion](const api::ReplyData& data, const api::HttpResponse& response,
                           const std::optional<platform::Error>& error) {
          if (!completion) return;
          if (error && error->code == platform::urlerror::kTimedOut) {
            completion({}, {}, platform::Error(QStringLiteral("ws.http.proxy.timeout"), -1001));
            return;
          }
          const int status = response.statusCode;
          if (status != 200 && status != 201) {
            completion({}, {}, platform::Error(QStringLiteral("ws.http.proxy"), status));
            return;
          }
          if (error || !(data.json.isObject() || data.json.isArray())) {
            completion({}, {}, platform::Error(QStringLiteral("ws.http.proxy.formated.error"), -1999));
            return;
          }
          api::HttpResponse tunnelled;
          tunnelled.statusCode = status;
          tunnelled.url = QUrl(path);
          completion(data, tunnelled, std::nullopt);
        });
    task->resume();
  }

 private:
  mutable QMutex lock_;
  QString account_;
  bool connected_ = true;
  QDateTime lastFailure_;
  std::vector<Call> calls_;
};

}  // namespace apitest
