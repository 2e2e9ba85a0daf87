#pragma once
// Which GIF addresses the client loads: only https addresses on the GIF provider's media hosts.
// A payload's address that fails the rule is not fetched; its row looks the GIF up by its key.
// The one list of hosts, used by the row builders and by the cell before any fetch.
#include <QStringList>
#include <QUrl>

namespace cells {

// "media.giphy.com", "i.giphy.com" and "media0.giphy.com" to "media4.giphy.com".
const QStringList& gifMediaHosts();
// An https address without user information or port other than 443, on one of the hosts; or an
// https address on the deployment's GIF API host and port ("giphyApiHost").
bool isAllowedGifAddress(const QUrl& url);

}  // namespace cells
