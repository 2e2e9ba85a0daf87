/*
 * Reads TURN records out of a JSON reply and turns the usable ones into an rtc configuration.
 * Parsing keeps incomplete records with absent fields; createRTCConfigurationWithTurnServers() is
 * where they are dropped.
 */
#include "core/calls/TurnServerModel.h"

#include <QJsonDocument>

#include "core/calls/BVRTCUtil.h"

namespace calls {

TurnServerModel::TurnServerModel(const QJsonObject& json) {
  const QJsonValue urlValue = json.value(QStringLiteral("url"));
  if (urlValue.isString()) url = urlValue.toString();
  const QJsonValue credentialValue = json.value(QStringLiteral("credential"));
  if (credentialValue.isObject()) credential = credentialValue.toObject();
}

std::optional<QList<TurnServerModel>> turnServerListFrom(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  QList<TurnServerModel> models;
  for (const QJsonValue& entry : value.toArray()) {
    // One element that is not an object discards the whole list: [{}, 5] gives none, while []
    // gives an empty list and [{}] one model without fields.
    if (!entry.isObject()) return std::nullopt;
    models.append(TurnServerModel(entry.toObject()));
  }
  return models;
}

ResponseDataModel::ResponseDataModel(const QJsonObject& json) {
  const QJsonValue data = json.value(QStringLiteral("data"));
  if (data.isObject()) turnServerList = turnServerListFrom(data.toObject().value(QStringLiteral("turnServerList")));
}

ResponseDataModel ResponseDataModel::fromJSONString(const QString& json) {
  // Text that does not parse gives a null document, whose object() is empty, so turnServerList
  // stays absent.
  return ResponseDataModel(QJsonDocument::fromJson(json.toUtf8()).object());
}

rtc::Configuration createRTCConfigurationWithTurnServers(const QList<TurnServerModel>& turnServers) {
  QList<rtc::IceServer> entries;
  for (const TurnServerModel& model : turnServers) {
    // Skips just this record; the rest still become servers. If none is left, BVRTCUtil gets an
    // empty list.
    if (!model.url || !model.credential || model.credential->isEmpty()) continue;
    const QJsonValue username = model.credential->value(QStringLiteral("username"));
    const QJsonValue password = model.credential->value(QStringLiteral("password"));
    // Empty texts pass this test; only a missing value or another JSON type drops the record.
    if (!username.isString() || !password.isString()) continue;
    rtc::IceServer server;
    server.urls = {*model.url};
    server.username = username.toString();
    server.credential = password.toString();
    server.secureTlsPolicy = true;
    entries.append(server);
  }
  return BVRTCUtil::configurationWithServers(entries);
}

}  // namespace calls
