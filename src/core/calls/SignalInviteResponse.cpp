/*
 * Reads the signalling service's JSON reply into plain values. The reply's constructor works in
 * stages and stops at the first that fails: no body, a code other than success, no server list;
 * the fields of later stages then keep their defaults. Its own failures go into the same `code`
 * and `msg` as the service's, so callers have one place to look. Server entries can also be turned
 * into a variant map and back.
 */
#include "core/calls/SignalInviteResponse.h"

#include <QJsonArray>

#include "core/foundation/Log.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace calls {

namespace {

QString textOf(const QJsonValue& value) {
  return value.isString() ? value.toString() : QString();
}

QList<SignalICEServer> serversOf(const QJsonArray& array) {
  QList<SignalICEServer> servers;
  // An entry that is not an object still takes a place in the list, as a server with null fields.
  for (const QJsonValue& entry : array) servers.append(SignalICEServer(entry.toObject()));
  return servers;
}

std::optional<double> numberOf(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toDouble();
}

}  // namespace

// The presence of "urls" decides, not its type: if it is there but not text, `url` is null and
// "url" is not tried.
SignalICEServer::SignalICEServer(const QJsonObject& dict)
    : url(dict.contains(QStringLiteral("urls")) ? textOf(dict.value(QStringLiteral("urls")))
                                                : textOf(dict.value(QStringLiteral("url")))),
      value(textOf(dict.value(QStringLiteral("value")))) {
  const QJsonValue credential = dict.value(QStringLiteral("credential"));
  if (credential.isObject()) {
    username = textOf(credential.toObject().value(QStringLiteral("username")));
    password = textOf(credential.toObject().value(QStringLiteral("password")));
  }
}

QString SignalICEServer::getIP() const {
  const QStringList parts = url.split(QLatin1Char(':'));
  return parts.size() >= 2 ? parts.at(1) : QStringLiteral("");
}

QVariantMap SignalICEServer::encodeWithCoder() const {
  QVariantMap archive{{QStringLiteral("username"), username},
                      {QStringLiteral("password"), password},
                      {QStringLiteral("url"), url},
                      {QStringLiteral("value"), value}};
  // Left out when unset, so that initWithCoder() reads it back as none.
  if (pingMs) archive.insert(QStringLiteral("pingMs"), *pingMs);
  if (timestemp) archive.insert(QStringLiteral("timestemp"), *timestemp);
  return archive;
}

SignalICEServer SignalICEServer::initWithCoder(const QVariantMap& archive) {
  SignalICEServer server;
  server.username = archive.value(QStringLiteral("username")).toString();
  server.password = archive.value(QStringLiteral("password")).toString();
  server.url = archive.value(QStringLiteral("url")).toString();
  server.value = archive.value(QStringLiteral("value")).toString();
  server.pingMs = numberOf(archive.value(QStringLiteral("pingMs")));
  server.timestemp = numberOf(archive.value(QStringLiteral("timestemp")));
  return server;
}

SignalInviteResponse::SignalInviteResponse(const std::optional<QJsonObject>& dict, qint64 httpStatusCode)
    : httpStatusCode(httpStatusCode) {
  if (!dict) {
    msg = QString::fromLatin1(kNoReplyText);
    code = kNoReplyCode;
    DLogInfo("%@", msg);
    return;
  }
  // A missing or unreadable code becomes 0, which is not the success code, so parsing stops below
  // with `msg` kept for the caller.
  code = platform::checkedInt64(dict->value(QStringLiteral("code"))).value_or(0);
  msg = textOf(dict->value(QStringLiteral("msg")));
  if (code != kReplySuccess) return;
  // On success `msg` is the room id: "anna-ben" gives caller "anna" and callee "ben". Without a
  // hyphen both stay null.
  const QStringList room = msg.split(QLatin1Char('-'));
  if (room.size() >= 2) {
    caller = room.at(0);
    callee = room.at(1);
  }
  const QJsonValue servers = dict->value(QStringLiteral("iceServers"));
  // A success without a server array is turned into a failure, and the room id in `msg` is
  // overwritten. An empty array passes.
  if (!servers.isArray()) {
    msg = QString::fromLatin1(kNoIceServersText);
    code = kNoIceServersCode;
    return;
  }
  iceServers = serversOf(servers.toArray());
  const QJsonValue backup = dict->value(QStringLiteral("iceServers2"));
  if (backup.isArray() && !backup.toArray().isEmpty()) iceServers2 = serversOf(backup.toArray());
  const qint64 startTime = platform::checkedInt64(dict->value(QStringLiteral("startTime"))).value_or(0);
  // A start of 1700000000500 ms becomes 1700000000.5 s. A missing start counts as 0, so `callTime`
  // is then 0.0, not none.
  callTime = static_cast<double>(startTime) / 1000.0;
  signalDataKey = platform::stringWithFormat("%@-%lld", msg, startTime);
  callType = textOf(dict->value(QStringLiteral("callType")));
}

// Caller, callee, call time, data key, backup servers and HTTP status stay at their defaults; use
// plain C++ copying to keep them.
SignalInviteResponse SignalInviteResponse::copy() const {
  SignalInviteResponse copied;
  copied.msg = msg;
  copied.iceServers = iceServers;
  copied.code = code;
  copied.callType = callType;
  return copied;
}

}  // namespace calls
