// The GIF service's two requests: built over HTTPS with the deployment's key, sent on the shared
// URL session without any of the messaging service's headers, answered on a background queue.
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include "core/api/ApiTypes.h"
#include "core/api/ApiUrl.h"
#include "core/api/UrlSession.h"
#include "core/foundation/Log.h"
#include "core/giphy/DNMR_AXCGiphy.h"
#include "core/giphy/GiphySettings.h"
#include "platform/DispatchQueue.h"

namespace {

const QString kBasePath = QStringLiteral("/v1/gifs");
const QString kSearchEndPoint = QStringLiteral("/search");

platform::Error badURL() {
  return platform::Error(platform::urlerror::kDomain, -1000, QStringLiteral("bad URL"));
}

// The parsed reply or the failure. The reply's text is never kept in an error: Qt's own error
// texts name the whole address, key included.
using Reply = std::function<void(const QJsonValue& results, const std::optional<platform::Error>& error)>;

void get(const QUrl& url, Reply done) {
  auto finish = [done](QJsonValue results, std::optional<platform::Error> error) {
    platform::DispatchQueue::global()->async([done, results, error] { done(results, error); });
  };
  if (!url.isValid()) {
    DLogWarn("GIF request not sent: the GIF host or key is not set");
    finish({}, badURL());
    return;
  }
  api::UrlSession::shared().perform([url, finish](QNetworkAccessManager& manager) {
    QNetworkReply* reply = manager.get(api::UrlSession::makeRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, finish] {
      reply->deleteLater();
      // The HTTP status is not looked at: a body of the service says what happened.
      const bool isHttp = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
      if (!isHttp && reply->error() != QNetworkReply::NoError) {
        const qint64 code = api::UrlSession::urlErrorCode(reply->error());
        DLogWarn("GIF request failed (%lld)", code);
        finish({}, platform::Error(platform::urlerror::kDomain, code, QStringLiteral("GIF request failed")));
        return;
      }
      QJsonParseError parseError;
      const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
      if (parseError.error != QJsonParseError::NoError) {
        DLogWarn("GIF reply is no JSON");
        finish({},
               platform::Error(api::kJsonDecodingErrorDomain, api::kJsonDecodingErrorCode, parseError.errorString()));
        return;
      }
      finish(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), std::nullopt);
    });
  });
}

}  // namespace

bool DNMR_AXCGiphy::isPlainGifID(const QString& gifID) {
  // Anchored as a whole: "$" alone would let a final line break through.
  static const QRegularExpression plainID(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]+")));
  return plainID.match(gifID).hasMatch();
}

QUrl DNMR_AXCGiphy::requestForEndPoint(const QString& endPoint, const QVariantMap& params) {
  const QUrl base = giphy::apiBase();
  const QString key = giphy::apiKey();
  if (!base.isValid() || key.isEmpty()) return {};
  QUrl url(base.toString() + kBasePath + endPoint, QUrl::StrictMode);
  if (!url.isValid()) return {};
  QVariantMap query = params;
  query.insert(QStringLiteral("api_key"), key);
  url.setQuery(api::url::queryString(query), QUrl::StrictMode);
  return url;
}

void DNMR_AXCGiphy::searchGiphyWithTerm(const QString& term, quint64 limit, quint64 offset,
                                        SearchCompletion completion) {
  const QVariantMap params{{QStringLiteral("q"), term},
                           {QStringLiteral("limit"), QString::number(limit)},
                           {QStringLiteral("offset"), QString::number(offset)}};
  get(requestForEndPoint(kSearchEndPoint, params),
      [completion](const QJsonValue& results, const std::optional<platform::Error>& error) {
        if (!completion) return;
        if (error) return completion(std::nullopt, error);
        if (const std::optional<platform::Error> empty = customErrorFromResults(results))
          return completion(std::nullopt, empty);
        const QJsonValue data = results.toObject().value(QLatin1String("data"));
        // A single object where a list belongs is no result either.
        if (!data.isArray()) return completion(std::nullopt, noResultsError());
        List gifs;
        for (const QJsonValue& item : data.toArray()) gifs.push_back(initWithDictionary(item.toObject()));
        completion(gifs, std::nullopt);
      });
}

void DNMR_AXCGiphy::gifForID(const QString& gifID, GifCompletion completion) {
  // The id comes from a peer's message: it names a GIF only as a plain id, so it can never change
  // the path or query asked of the GIF host.
  if (!isPlainGifID(gifID)) {
    DLogWarn("GIF look-up refused: the id is not letters and digits");
    platform::DispatchQueue::global()->async([completion] {
      if (completion) completion(nullptr, badURL());
    });
    return;
  }
  get(requestForEndPoint(QStringLiteral("/") + gifID),
      [completion](const QJsonValue& results, const std::optional<platform::Error>& error) {
        if (!completion) return;
        if (error) return completion(nullptr, error);
        if (const std::optional<platform::Error> empty = customErrorFromResults(results))
          return completion(nullptr, empty);
        const QJsonValue data = results.toObject().value(QLatin1String("data"));
        if (!data.isObject()) return completion(nullptr, noResultsError());
        completion(initWithDictionary(data.toObject()), std::nullopt);
      });
}
