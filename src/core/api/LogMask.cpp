#include "core/api/LogMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace api::logmask {

namespace {

// Parts of names whose values are credentials or key material.
const QStringList kSecretParts = {
    QStringLiteral("password"),  QStringLiteral("passwd"),   QStringLiteral("pwd"),
    QStringLiteral("token"),     QStringLiteral("jwt"),      QStringLiteral("key"),
    QStringLiteral("secret"),    QStringLiteral("code"),     QStringLiteral("captcha"),
    QStringLiteral("signature"), QStringLiteral("archive"),  QStringLiteral("authorization"),
    QStringLiteral("cookie"),    QStringLiteral("ticket"),   QStringLiteral("cipher"),
    QStringLiteral("otp"),       QStringLiteral("credential"), QStringLiteral("phone"),
    // what people wrote: message payloads, comments and notes stay out of the logs
    QStringLiteral("payload"),   QStringLiteral("content"),  QStringLiteral("comment"),  QStringLiteral("msg")};

bool looksLikeJwt(const QString& text) {
  static const QRegularExpression jwt(QStringLiteral("^[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}$"));
  return text.size() > 30 && jwt.match(text).hasMatch();
}

QJsonValue masked(const QJsonValue& value) {
  if (value.isObject()) {
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      out.insert(it.key(), isSecretName(it.key()) && !it.value().isNull() ? QJsonValue(kMask) : masked(it.value()));
    return out;
  }
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& item : value.toArray()) out.append(masked(item));
    return out;
  }
  if (value.isString() && looksLikeJwt(value.toString())) return kMask;
  return value;
}

QJsonValue fromVariant(const QVariant& value) {
  if (value.typeId() == QMetaType::QUrl) {
    const QUrl url = value.toUrl();
    return url.isLocalFile() ? QStringLiteral("<file %1>").arg(url.fileName()) : url.toString();
  }
  if (value.typeId() == QMetaType::QByteArray) return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
  if (value.typeId() == QMetaType::QVariantMap) {
    QJsonObject out;
    const QVariantMap map = value.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), fromVariant(it.value()));
    return out;
  }
  if (value.typeId() == QMetaType::QVariantList) {
    QJsonArray out;
    for (const QVariant& item : value.toList()) out.append(fromVariant(item));
    return out;
  }
  return QJsonValue::fromVariant(value);
}

QString maskedPairs(const QString& encoded) {
  QUrlQuery query(encoded);
  QStringList out;
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    const bool secret = isSecretName(key) || looksLikeJwt(value);
    out.append(key + QLatin1Char('=') + (secret ? kMask : value));
  }
  return out.join(QLatin1Char('&'));
}

}  // namespace

bool isSecretName(const QString& name) {
  const QString lower = name.toLower();
  for (const QString& part : kSecretParts)
    if (lower.contains(part)) return true;
  return false;
}

QString headers(const HeaderMap& headers) {
  QStringList lines;
  for (auto it = headers.begin(); it != headers.end(); ++it)
    lines.append(it.key() + QStringLiteral(": ") +
                 (isSecretName(it.key()) || looksLikeJwt(it.value()) ? kMask : it.value()));
  return lines.join(QStringLiteral(", "));
}

QString json(const QJsonValue& value) {
  const QJsonValue out = masked(value);
  if (out.isObject()) return QString::fromUtf8(QJsonDocument(out.toObject()).toJson(QJsonDocument::Compact));
  if (out.isArray()) return QString::fromUtf8(QJsonDocument(out.toArray()).toJson(QJsonDocument::Compact));
  if (out.isString()) return out.toString();
  if (out.isUndefined() || out.isNull()) return QStringLiteral("(null)");
  return QString::fromUtf8(QJsonDocument(QJsonArray{out}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString params(const QVariant& params) {
  if (!params.isValid()) return QStringLiteral("(null)");
  return json(fromVariant(params));
}

QString body(const QByteArray& body, int contentType) {
  if (body.isEmpty()) return QString();
  if (contentType == kContentForm || contentType == kContentText) return maskedPairs(QString::fromUtf8(body));
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error == QJsonParseError::NoError)
    return json(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
  return QStringLiteral("<%1 bytes>").arg(body.size());
}

QString url(const QString& text) {
  const qsizetype mark = text.indexOf(QLatin1Char('?'));
  if (mark < 0) return text;
  return text.left(mark + 1) + maskedPairs(text.mid(mark + 1));
}

}  // namespace api::logmask
