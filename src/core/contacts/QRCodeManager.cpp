/*
 * Writes a typed payload into a link and takes such a link apart again. Writing checks the
 * content, serialises it, and puts the remote page, or else the built-in one, in front of the
 * Base64. Reading works by elimination: known prefixes are cut out of the text until only Base64
 * should remain, and a strict decoder refuses whatever still holds a foreign character. Both
 * directions look up the remote page at the time of the call, so a link that depends on an earlier
 * remote page is read only if its prefix still matches a known host.
 */
#include "core/contacts/QRCodeManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

#include "core/api/RemoteSettingManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/shell/FeatureControl.h"
#include "platform/Deployment.h"

namespace {

const char kClassName[] = "QRCodeManager";
const QString kDetectDomainListKey = QStringLiteral("detect_web_domain_list");
const QString kDefaultDetectPageKey = QStringLiteral("defaultDetectPage");
const QString kOfficialWebDomainKey = QStringLiteral("officialWebDomain");
const QString kStagingPortalWebDomainKey = QStringLiteral("stagingPortalWebDomain");
const QString kDetectPath = QStringLiteral("/detect.html");
const QString kInfoMarker = QStringLiteral("/detect.html?info=");
const QString kShortMarker = QStringLiteral("detect.html?k=");

// NSJSONSerialization refuses what JSON cannot hold; QJsonDocument would quietly write null.
bool writableAsJson(const QJsonValue& value) {
  // The check goes down through arrays and objects, so one bad value at any depth refuses the
  // whole content: {"a":[1,NaN]} fails through object, array and number.
  switch (value.type()) {
    case QJsonValue::Undefined:
      return false;
    case QJsonValue::Double:
      return std::isfinite(value.toDouble());
    case QJsonValue::Array:
      for (const QJsonValue& item : value.toArray()) {
        if (!writableAsJson(item)) return false;
      }
      return true;
    case QJsonValue::Object: {
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it) {
        if (!writableAsJson(it.value())) return false;
      }
      return true;
    }
    default:
      return true;
  }
}

// Strict Base64: the standard alphabet, whole groups of four, "=" only as padding.
std::optional<QByteArray> strictBase64(const QString& text) {
  // An empty text passes every check here and decodes to empty bytes; a text of 7 characters fails
  // at once.
  if (text.size() % 4 != 0) return std::nullopt;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The characters are tested before toLatin1, which cannot represent characters beyond Latin-1.
    // The URL-safe "-" and "_" are refused too. The position of "=" is left to the decoder below.
    const bool ok =
        (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/' || u == '=';
    if (!ok) return std::nullopt;
  }
  // The abort option turns misplaced padding into a failure instead of skipping it, and the
  // result's status keeps a failure apart from an empty payload.
  const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

QString hostOfPage(const QString& page) {
  // "h/detect.html" gives "h" and "h/x/y" gives "h" as well, while "h/a/detect.html" keeps its
  // folder and gives "h/a".
  return page.endsWith(kDetectPath) ? page.chopped(kDetectPath.size()) : page.section(QLatin1Char('/'), 0, 0);
}

}  // namespace

QRCodeManager::QRCodeManager() {
  initializeQRCodeManager();
}

void QRCodeManager::initializeQRCodeManager() {
  QRCodeParseResult.reset();
}

QRCodeManager& QRCodeManager::sharedQRCodeManager() {
  static QRCodeManager instance;
  return instance;
}

// --- Detect page and hosts ---

QString QRCodeManager::getRemoteDetectDomain() {
  const QJsonValue list = api::RemoteSettingManager::instance().getRemoteFunctionConfigByKey(kDetectDomainListKey);
  if (!list.isArray() || list.toArray().isEmpty()) return QStringLiteral("");
  const QJsonValue first = list.toArray().first();
  // Only the first entry counts: when it is not text, later entries are not tried.
  return first.isString() ? first.toString() : QStringLiteral("");
}

QString QRCodeManager::defaultDetectPage() {
  const QString page = platform::Deployment::stringForKey(kDefaultDetectPageKey);
  return page.isNull() ? QStringLiteral("") : page;
}

QString QRCodeManager::primaryDetectHost() {
  return primaryDetectHost(FeatureControl::isTessalorne());
}

QString QRCodeManager::secondaryDetectHost() {
  return secondaryDetectHost(FeatureControl::isTessalorne());
}

QString QRCodeManager::primaryDetectHost(bool branded) {
  // Both hosts are then the same, so the second pass of the reader's loop finds nothing left to
  // remove.
  if (branded) return hostOfPage(defaultDetectPage());
  return platform::Deployment::stringForKey(kOfficialWebDomainKey);
}

QString QRCodeManager::secondaryDetectHost(bool branded) {
  if (branded) return hostOfPage(defaultDetectPage());
  return platform::Deployment::stringForKey(kStagingPortalWebDomainKey);
}

// --- Links ---

QString QRCodeManager::createQRCodeStringWithType(qint32 type, const QJsonValue& content) {
  // Checked before the document is built; a refused content leaves json empty and takes the same
  // way out as a failed serialisation.
  const bool writable = writableAsJson(content);
  const QByteArray json =
      writable ? QJsonDocument(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("content"), content}})
                     .toJson(QJsonDocument::Indented)
               : QByteArray();
  if (json.isEmpty()) {
    DLogDebug("%@ -- %@ -- jsonData %@ -- Error:%@", kClassName, "createQRCodeCIImageWithType", "not exist",
              "the content cannot be written as JSON");
    // A null text, not just an empty one: createQRCodeCIImageWithType tests for null to give no
    // image.
    return {};
  }
  QString page = getRemoteDetectDomain();
  if (page.isEmpty()) page = defaultDetectPage();
  // The page already includes its path, so only the query is added. The Base64 goes in unescaped,
  // with "+", "/" and "=", which is the form strictBase64 accepts.
  return QStringLiteral("https://%1?info=").arg(page) + QString::fromLatin1(json.toBase64());
}

QString QRCodeManager::getBase64(const QString& text, const QString& domain) {
  // Removes each match wherever it stands; a text of another domain comes back unchanged. The
  // domain must not be empty, or a bare "?info=" would be cut out, which is why the parser checks
  // first.
  QString result = text;
  result.remove(QStringLiteral("%1?info=").arg(domain));
  result.remove(QStringLiteral("%1?k=").arg(domain));
  return result;
}

// With "h" as a known host, "h/detect.html?info=QUJD" is cut down to "QUJD", which is then decoded
// and parsed. A failure at a later step gives an empty result, not an error.
std::optional<QJsonObject> QRCodeManager::parseQRCodeString(const QString& codeString) {
  // The text carries a join token: only its size is logged.
  DLogDebug("%@ -- %@ -- codeString of %ld characters", kClassName, "parseQRCodeString",
            static_cast<qint64>(codeString.size()));
  if (codeString.isNull()) return std::nullopt;

  QString text = codeString;
  const qsizetype scheme = text.indexOf(QStringLiteral("://"));
  if (scheme >= 0) text = text.mid(scheme + 3);

  QString pattern;
  if (text.contains(kInfoMarker)) {
    pattern = QStringLiteral("%1/detect.html?info=");
  } else if (text.contains(kShortMarker)) {
    pattern = QStringLiteral("%1/detect.html?k=");
  } else {
    // Without either marker nothing of the text reaches the decoder.
    text.clear();
  }
  if (!pattern.isEmpty()) {
    // An empty host would turn "%1/" into "/" and cut the payload itself.
    for (const QString& host : {primaryDetectHost(), secondaryDetectHost()}) {
      if (host.isEmpty()) continue;
      // The whole prefix must go before the bare host: removing "h/" first would leave
      // "detect.html?info=", which the pattern no longer matches.
      text.remove(pattern.arg(host));
      text.remove(host + QLatin1Char('/'));
    }
    // "#" is outside the Base64 alphabet, so one left in the text would make the strict decoder
    // refuse it.
    text.remove(QLatin1Char('#'));
  }
  const QString remote = getRemoteDetectDomain();
  // Catches a link whose remote page is on neither of the two hosts; after a match in the loop
  // above there is normally nothing left to cut.
  if (!remote.isEmpty()) text = getBase64(text, remote);

  std::optional<QJsonObject> result;
  if (const auto bytes = strictBase64(text)) {
    const QJsonDocument doc = MiscUtil::receiveJsonObject(QString::fromUtf8(*bytes));
    if (doc.isObject()) result = doc.object();
  }
  DLogDebug("%@ -- %@ -- qrInfo %@", kClassName, "parseQRCodeString", result ? "found" : "none");
  return result;
}
