#include "core/api/calls/ProbeCalls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "core/api/ServiceAnswers.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"

namespace api {

namespace {

constexpr int kProbeTimeoutMs = 10000;

}  // namespace

void ProbeCalls::testWeb(const QString& url) {
  testWeb(url, DataCompletion());
}

void ProbeCalls::testWeb(const QString& url, DataCompletion completion) {
  DLogInfo("testWeb %@", url);
  UrlSession::shared().perform([url, completion](QNetworkAccessManager& manager) {
    QNetworkRequest request = UrlSession::makeRequest(QUrl(url));
    QNetworkReply* reply = manager.get(request);
    // Our own timer, so a time-out is told apart from other cancellations.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
      reply->setProperty("probeTimedOut", true);
      reply->abort();
    });
    timer->start(kProbeTimeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, completion] {
      reply->deleteLater();
      HttpResponse response;
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      std::optional<platform::Error> error;
      ReplyData data;
      if (reply->property("probeTimedOut").toBool()) {
        error = platform::Error(platform::urlerror::kDomain, platform::urlerror::kTimedOut,
                                QStringLiteral("The request timed out."));
      } else if (status.isValid()) {
        // Any HTTP answer is a response, whatever its status.
        response.statusCode = status.toInt();
        response.url = reply->url();
        response.headers = reply->rawHeaderPairs();
        data.bytes = reply->readAll();
        serviceanswers::replied(response.statusCode);
      } else {
        error = platform::Error(platform::urlerror::kDomain, UrlSession::urlErrorCode(reply->error()),
                                reply->errorString());
      }
      DLogInfo("testWeb %@ status:%ld error:%@", url, static_cast<qint64>(response.statusCode),
               error ? error->description() : QStringLiteral("(null)"));
      if (!completion) return;
      platform::DispatchQueue::global()->async(
          [completion, data, response, error] { completion(data, response, error); });
    });
  });
}

}  // namespace api
