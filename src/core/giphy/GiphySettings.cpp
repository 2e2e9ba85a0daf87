#include "core/giphy/GiphySettings.h"

#include "platform/Deployment.h"

namespace giphy {

QUrl apiBase() {
  const QString host = platform::Deployment::stringForKey(kApiHostKey).trimmed();
  if (host.isEmpty()) return {};
  const QUrl base(QStringLiteral("https://") + host, QUrl::StrictMode);
  // Anything beyond host and port (a path, a query, credentials) would change what is asked for.
  if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty() || !base.path().isEmpty() ||
      base.hasQuery() || base.hasFragment())
    return {};
  return base;
}

QString apiKey() {
  return platform::Deployment::stringForKey(kApiKeyKey);
}

bool isOnApiHost(const QUrl& url) {
  const QUrl base = apiBase();
  if (!base.isValid() || !url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
    return false;
  return url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && url.port(443) == base.port(443);
}

}  // namespace giphy

namespace giphy {

[[gnu::init_priority(101)]] const QString kApiKeyKey = QStringLiteral("giphyApiKey");

}  // namespace giphy

namespace giphy {

[[gnu::init_priority(101)]] const QString kApiHostKey = QStringLiteral("giphyApiHost");

}  // namespace giphy
