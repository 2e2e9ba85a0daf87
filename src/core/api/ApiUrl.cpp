#include "core/api/ApiUrl.h"

#include <QUrl>

#include "platform/Deployment.h"

namespace api::url {

namespace {

QString encoded(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString textOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      return number == static_cast<double>(static_cast<qint64>(number)) ? QString::number(static_cast<qint64>(number))
                                                                        : QString::number(number, 'g', 17);
    }
    default:
      return value.toString();
  }
}

void appendPairs(QStringList& pairs, const QString& key, const QVariant& value) {
  if (value.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it)
      appendPairs(pairs, key + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
    return;
  }
  if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
    for (const QVariant& item : value.toList()) appendPairs(pairs, key + QStringLiteral("[]"), item);
    return;
  }
  pairs.append(encoded(key) + QLatin1Char('=') + encoded(textOf(value)));
}

}  // namespace

QString pathSegment(const QString& value) {
  QString out = encoded(value);
  // A segment of dots only would climb the path once a server normalises it.
  if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size()) out.replace(QLatin1Char('.'), QStringLiteral("%2E"));
  return out;
}

QString queryValue(const QString& value) {
  return encoded(value);
}

QString queryString(const QVariantMap& params) {
  QStringList pairs;
  for (auto it = params.begin(); it != params.end(); ++it) appendPairs(pairs, it.key(), it.value());
  return pairs.join(QLatin1Char('&'));
}

QString servicePort() {
  const QString port = platform::Deployment::stringForKey(QStringLiteral("servicePort"));
  return port.isEmpty() ? QStringLiteral("443") : port;
}

namespace {
QString withPort(const char* scheme, const QString& host, const QString& path) {
  const QString port = servicePort();
  if (port == QLatin1String("443")) return QLatin1String(scheme) + host + path;
  return QLatin1String(scheme) + host + QLatin1Char(':') + port + path;
}
}  // namespace

QString httpsUrl(const QString& host, const QString& path) {
  return withPort("https://", host, path);
}

QString wssUrl(const QString& host, const QString& path) {
  return withPort("wss://", host, path);
}

}  // namespace api::url
