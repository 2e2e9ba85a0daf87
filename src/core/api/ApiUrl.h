#pragma once
// Building service URLs safely: outside values (names, ids, tokens, keys) are percent-encoded
// before they become part of a path or a query, so they can never change what is asked for.
#include <QString>
#include <QVariantMap>

namespace api::url {

// A value placed as one path segment: everything but the unreserved characters is encoded
// ("/", "?", "#", "%" and "." sequences included).
QString pathSegment(const QString& value);
// A value placed after "=" in a query string.
QString queryValue(const QString& value);
// "k1=v1&k2=v2" of a parameter map, keys in order, each value as text (numbers in decimal,
// booleans as "1"/"0"; lists repeat the key with "[]", maps nest as "key[sub]"), percent-encoded.
QString queryString(const QVariantMap& params);

// The service's HTTPS port, a deployment setting ("servicePort", "443" in production).
QString servicePort();
// "https://<host>[:<port>]<path>" for the URLs that name no port: the port is added only when the
// deployment's service port is not 443.
QString httpsUrl(const QString& host, const QString& path);
// The same for the web socket: "wss://<host>[:<port>]<path>".
QString wssUrl(const QString& host, const QString& path);

}  // namespace api::url
