#pragma once
// A small JSON Web Token encoder for the one kind of token the client makes: HS256, compact form
// (base64url without padding of the header's and the payload's JSON, and of the HMAC-SHA-256
// over both, joined by dots).
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace conference {

// Base64url without padding.
QByteArray base64Url(const QByteArray& bytes);

// The token of the exact header and payload bytes given; nullopt with the reason in `error` when
// the key is empty or the signature cannot be made.
std::optional<QByteArray> encodeHS256(const QByteArray& header, const QByteArray& payload, const QByteArray& key,
                                      QString* error);

// The token of a payload under the header {"alg":"HS256","typ":"JWT"}, both as compact JSON.
std::optional<QByteArray> encodeHS256(const QJsonObject& payload, const QByteArray& key, QString* error);

}  // namespace conference
