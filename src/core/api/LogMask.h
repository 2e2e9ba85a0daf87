#pragma once
// The one masking step every request and reply passes before it reaches a log line: values of
// headers and fields that carry passwords, tokens, keys, codes, captcha answers, archives,
// signatures, secrets, phone numbers or what people wrote (payloads, contents,
// comments) are replaced by a mask, and so is any value shaped like a JWT.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include "core/api/ApiTypes.h"

namespace api::logmask {

inline const QString kMask = QStringLiteral("<masked>");

// True for a header or field name whose value must never be logged.
bool isSecretName(const QString& name);
// "name: value" lines of the headers, masked.
QString headers(const HeaderMap& headers);
// Compact JSON of the value with secret fields masked (at any depth).
QString json(const QJsonValue& value);
// A parameter map (QVariantMap; file locations shown by file name), masked.
QString params(const QVariant& params);
// A request or reply body as sent or received: JSON and form bodies are masked field by field;
// anything else is shown only by its length.
QString body(const QByteArray& body, int contentType);
// A URL with secret query values masked.
QString url(const QString& url);

}  // namespace api::logmask
