#include "ui/cells/GifAddress.h"

#include "core/giphy/GiphySettings.h"

namespace cells {

const QStringList& gifMediaHosts() {
  static const QStringList hosts = {
      QStringLiteral("media.giphy.com"),  QStringLiteral("i.giphy.com"),      QStringLiteral("media0.giphy.com"),
      QStringLiteral("media1.giphy.com"), QStringLiteral("media2.giphy.com"), QStringLiteral("media3.giphy.com"),
      QStringLiteral("media4.giphy.com"),
  };
  return hosts;
}

bool isAllowedGifAddress(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
  // Credentials or an odd port would make a look-alike address point elsewhere.
  if (!url.userInfo().isEmpty()) return false;
  // The deployment's own GIF API host (host and port as the deployment names them) serves media
  // too; the emulator's does on loopback.
  if (giphy::isOnApiHost(url)) return true;
  if (url.port() != -1 && url.port() != 443) return false;
  return gifMediaHosts().contains(url.host().toLower());
}

}  // namespace cells
