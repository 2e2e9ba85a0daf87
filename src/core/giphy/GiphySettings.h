#pragma once
// Where the GIF service is and the key it is asked with: deployment settings, never written into
// code. The key is a secret of the deployment and never goes into a log line.
#include <QString>
#include <QUrl>

namespace giphy {

extern const QString kApiHostKey;  // "host" or "host:port"
extern const QString kApiKeyKey;

// "https://<host>" of the deployment's GIF API host; invalid when the setting is missing or is
// more than a host and an optional port.
QUrl apiBase();
// The API key; empty when missing.
QString apiKey();
// Whether the address is on the GIF API host itself (https, no user information, same host and
// port): the deployment's own GIF host serves its media there too.
bool isOnApiHost(const QUrl& url);

}  // namespace giphy
