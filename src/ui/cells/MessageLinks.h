#pragma once
// The one way a message row opens an address: a text link, a link preview card or a location's
// map page. Only web pages (http, https) and mail addresses (mailto) open, the latter with only
// their addresses and the to, cc, bcc, subject and body fields; an address on the
// service's detect page (host + "/detect.html") opens only when it is the service's own short
// link: that very page, over https, with one query parameter named exactly "k". Everything else
// is refused and logged without its query or fragment (they may carry keys). Runs on the GUI
// thread; opening hands the address to the desktop and does not wait.
#include <QString>
#include <QUrl>
#include <functional>

namespace links {

enum class LinkVerdict { Open, Refused };

// Whether the address may be opened.
LinkVerdict checkLink(const QUrl& url);

// Whether the address is the detect page itself: https, its host, port and path, no user info.
bool isOnDetectPage(const QUrl& url);

// The key of the service's own short link (see above: the detect page, https, one parameter
// named exactly "k"); a null text for every other address.
QString shortLinkKey(const QUrl& url);

// The detect page addresses are checked against: the first entry of the remote function setting
// "detect_web_domain_list" when cached remote settings have one, else the deployment setting
// "defaultDetectPage" (host + "/detect.html", no scheme).
QString detectPage();

// Opens the address when checkLink allows it; answers whether it was handed on.
bool openLink(const QUrl& url);
// The same for a link's text (as the text item hands it over).
bool openLink(const QString& text);

// The map page of a coordinate, from the deployment setting "mapPageUrlTemplate" ("{lat}" and
// "{lon}" replaced by the numbers); an invalid URL for coordinates outside the earth's range.
QUrl mapPageUrl(double latitude, double longitude);

// Tests replace the desktop hand-over; an empty function restores it.
using LinkOpener = std::function<void(const QUrl&)>;
void setLinkOpenerForTesting(LinkOpener opener);

}  // namespace links
