/*
 * Decides whether an address may be opened and hands the allowed ones on. openLink asks checkLink
 * first; checkLink judges by scheme and host and sends paths ending in "/detect.html" through
 * shortLinkKey, which needs isOnDetectPage to match the configured page. That page is read from
 * the settings again on each check, so a changed setting counts from the next link on. The state
 * kept here is the replaceable opener, which stands in for the desktop while it is set.
 */
#include "ui/cells/MessageLinks.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QStringList>
#include <QUrlQuery>
#include <cmath>

#include "core/api/RemoteSettingManager.h"
#include "core/foundation/Log.h"
#include "platform/Deployment.h"

namespace links {
namespace {

const char kDetectDomainListKey[] = "detect_web_domain_list";
const char kDefaultDetectPageKey[] = "defaultDetectPage";
const char kMapPageTemplateKey[] = "mapPageUrlTemplate";
const char kDefaultMapPageTemplate[] = "https://www.openstreetmap.org/?mlat={lat}&mlon={lon}#map=16/{lat}/{lon}";

LinkOpener& opener() {
  static LinkOpener o;
  return o;
}

// What may be logged of an address: scheme, host and path, never query or fragment.
QString loggable(const QUrl& url) {
  return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

// A mail link as handed to the mail program: its addresses and the fields that only fill in the
// new message. Others (attach, attachment and whatever a mail program may make of them) can
// name local files to send along, so they and the fragment are left out.
QUrl plainMailLink(const QUrl& url) {
  static const QStringList kept{QStringLiteral("to"), QStringLiteral("cc"), QStringLiteral("bcc"),
                                QStringLiteral("subject"), QStringLiteral("body")};
  QUrl out;
  out.setScheme(QStringLiteral("mailto"));
  // Taken encoded and set in tolerant mode, so an escaped "%3F" in an address stays escaped and
  // does not begin a query.
  out.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
  QUrlQuery query;
  // With "?Subject=Hi&attach=x" only "Subject=Hi" goes on: names match in any case and keep their
  // spelling, and a repeated field is kept each time.
  for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded))
    if (kept.contains(name, Qt::CaseInsensitive)) query.addQueryItem(name, value);
  if (!query.isEmpty()) out.setQuery(query);
  return out;
}

// Wider than isOnDetectPage on purpose of the check in checkLink: the host does not matter and
// "/a/Detect.html" matches too, so a page that merely resembles the detect page is refused instead
// of opening as an ordinary web page.
bool isDetectPagePath(const QUrl& url) {
  return url.path().endsWith(QStringLiteral("/detect.html"), Qt::CaseInsensitive);
}

}  // namespace

bool isOnDetectPage(const QUrl& url) {
  const QString page = detectPage();
  if (!url.isValid() || page.isEmpty() || url.scheme() != QStringLiteral("https")) return false;
  const QUrl expected(QStringLiteral("https://") + page);
  if (!expected.isValid() || url.host().compare(expected.host(), Qt::CaseInsensitive) != 0) return false;
  // A missing port counts as 443 on both sides, so an explicit ":443" still matches. The path must
  // match in case as well.
  return url.port(443) == expected.port(443) && url.path() == expected.path() && url.userInfo().isEmpty();
}

QString shortLinkKey(const QUrl& url) {
  if (!isOnDetectPage(url)) return {};
  const QUrlQuery query(url);
  const auto items = query.queryItems(QUrl::FullyDecoded);
  // Two "k" parameters, or "k" beside another one, give a null text, as does an empty value;
  // checkLink relies on that null to refuse.
  if (items.size() != 1 || items.first().first != QStringLiteral("k") || items.first().second.isEmpty()) return {};
  return items.first().second;
}

QString detectPage() {
  const QJsonValue remote =
      api::RemoteSettingManager::instance().getRemoteFunctionConfigByKey(QString::fromLatin1(kDetectDomainListKey));
  if (remote.isArray()) {
    // An empty array gives an undefined first value, which fails isString and falls through to the
    // deployment setting. Later entries are not tried when the first is unusable.
    const QJsonValue first = remote.toArray().first();
    if (first.isString() && !first.toString().isEmpty()) return first.toString();
  }
  return platform::Deployment::stringForKey(QString::fromLatin1(kDefaultDetectPageKey));
}

LinkVerdict checkLink(const QUrl& url) {
  if (!url.isValid()) return LinkVerdict::Refused;
  const QString scheme = url.scheme().toLower();
  if (scheme == QStringLiteral("mailto")) {
    // The address has to stand in the path: a mail link that names its receiver only in a "to"
    // field is refused.
    return url.path().contains(QLatin1Char('@')) ? LinkVerdict::Open : LinkVerdict::Refused;
  }
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return LinkVerdict::Refused;
  if (url.host().isEmpty()) return LinkVerdict::Refused;
  if (isDetectPagePath(url)) return shortLinkKey(url).isNull() ? LinkVerdict::Refused : LinkVerdict::Open;
  return LinkVerdict::Open;
}

bool openLink(const QUrl& url) {
  if (checkLink(url) != LinkVerdict::Open) {
    DLogWarn("refused to open the link %@", loggable(url));
    return false;
  }
  const QUrl target =
      url.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) == 0 ? plainMailLink(url) : url;
  if (opener()) {
    opener()(target);
    return true;
  }
  if (!QDesktopServices::openUrl(target)) DLogWarn("the desktop did not open the link %@", loggable(target));
  // True means handed on, not opened: a failure of the desktop is only logged.
  return true;
}

bool openLink(const QString& text) {
  // Strict parsing turns malformed text into an invalid URL, which checkLink refuses, instead of
  // repairing it into some other address.
  return openLink(QUrl(text.trimmed(), QUrl::StrictMode));
}

QUrl mapPageUrl(double latitude, double longitude) {
  // NaN compares false with every limit, so the range tests alone would let it through.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180) {
    return {};
  }
  QString pattern = platform::Deployment::stringForKey(QString::fromLatin1(kMapPageTemplateKey));
  if (pattern.isEmpty()) pattern = QString::fromLatin1(kDefaultMapPageTemplate);
  // The number is written with a dot whatever the user's locale, 48.2 as "48.20000". Each
  // occurrence is replaced; the default template has both placeholders twice.
  pattern.replace(QStringLiteral("{lat}"), QString::number(latitude, 'f', 5));
  pattern.replace(QStringLiteral("{lon}"), QString::number(longitude, 'f', 5));
  return QUrl(pattern, QUrl::StrictMode);
}

void setLinkOpenerForTesting(LinkOpener o) {
  opener() = std::move(o);
}

}  // namespace links
