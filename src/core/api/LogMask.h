#pragma once
// The one masking step every request and reply passes before it reaches a log line: values of
// headers and fields that carry passwords, tokens, keys, codes, captcha answers, archives,
// signatures, secrets, phone numbers or what people wrote (payloads, contents,
// comments) are replaced by a mask, and so is any value shaped like a JWT. Texts are read for
// what they may hold: JSON inside a string, name/value pairs ({"name": "password", "value": ...}),
// URLs (user info, credential segments such as "/reset/<token>", query and fragment),
// "a=b; token=c" lists and "key: value" or "key=value" lines. Booleans are never masked.
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include "core/api/ApiTypes.h"

namespace api::logmask {

extern const QString kMask;
// A local file in parameters: neither its name nor its folder is shown.
extern const QString kFileMask;

// True for a header or field name whose value must never be logged: it contains one of the
// secret parts ("password", "token", "key", ...) or has "pass", "pin" or "auth" as a word.
bool isSecretName(const QString& name);
// "name: value" lines of the headers, masked.
QString headers(const HeaderMap& headers);
// Compact JSON of the value with secret fields masked (at any depth).
QString json(const QJsonValue& value);
// A parameter map (QVariantMap), masked; local files (file URLs, absolute paths, values under
// names such as "filePath") show as kFileMask.
QString params(const QVariant& params);
// A request or reply body as sent or received: JSON and form bodies are masked field by field,
// plain text pair by pair; anything else is shown only by its length.
QString body(const QByteArray& body, int contentType);
// A URL with the user info's password, credential path segments and secret query and
// fragment values masked (query and fragment shown decoded).
QString url(const QString& url);

}  // namespace api::logmask
