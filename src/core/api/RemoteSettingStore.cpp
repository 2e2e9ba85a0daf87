// The store side of RemoteSettingManager: the cache file of the remote "function_config" and the
// built-in default document.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/api/RemoteSettingManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"

namespace api {

namespace {

const QString kCacheFileName = QStringLiteral("RemoteSetting.plist");
// Deployment setting holding the production default document (a JSON object).
const QString kDefaultDocumentKey = QStringLiteral("remoteSettingDefaultDocument");

// --- Property lists (XML form) ---

bool writeValue(QXmlStreamWriter& xml, const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Object: {
      xml.writeStartElement(QStringLiteral("dict"));
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it) {
        xml.writeTextElement(QStringLiteral("key"), it.key());
        if (!writeValue(xml, it.value())) return false;
      }
      xml.writeEndElement();
      return true;
    }
    case QJsonValue::Array: {
      xml.writeStartElement(QStringLiteral("array"));
      for (const QJsonValue& item : value.toArray()) {
        if (!writeValue(xml, item)) return false;
      }
      xml.writeEndElement();
      return true;
    }
    case QJsonValue::String: xml.writeTextElement(QStringLiteral("string"), value.toString()); return true;
    case QJsonValue::Bool: xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false")); return true;
    case QJsonValue::Double: {
      const double number = value.toDouble();
      const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
      if (whole != std::numeric_limits<qint64>::min() && static_cast<double>(whole) == number) {
        xml.writeTextElement(QStringLiteral("integer"), QString::number(whole));
      } else {
        xml.writeTextElement(QStringLiteral("real"), QString::number(number, 'g', 17));
      }
      return true;
    }
    default: return false;  // null and undefined have no property-list form
  }
}

// Reads the element the reader stands on (a start element) to its end.
std::optional<QJsonValue> readElement(QXmlStreamReader& xml) {
  const QString name = xml.name().toString();
  if (name == QStringLiteral("dict")) {
    QJsonObject object;
    while (xml.readNextStartElement()) {
      if (xml.name() != QStringLiteral("key")) return std::nullopt;
      const QString key = xml.readElementText();
      if (!xml.readNextStartElement()) return std::nullopt;
      const auto item = readElement(xml);
      if (!item) return std::nullopt;
      object.insert(key, *item);
    }
    return xml.hasError() ? std::nullopt : std::optional<QJsonValue>(object);
  }
  if (name == QStringLiteral("array")) {
    QJsonArray array;
    while (xml.readNextStartElement()) {
      const auto item = readElement(xml);
      if (!item) return std::nullopt;
      array.append(*item);
    }
    return xml.hasError() ? std::nullopt : std::optional<QJsonValue>(array);
  }
  if (name == QStringLiteral("string")) return QJsonValue(xml.readElementText());
  if (name == QStringLiteral("integer")) {
    bool ok = false;
    const qint64 number = xml.readElementText().toLongLong(&ok);
    return ok ? std::optional<QJsonValue>(QJsonValue(number)) : std::nullopt;
  }
  if (name == QStringLiteral("real")) {
    bool ok = false;
    const double number = xml.readElementText().toDouble(&ok);
    return ok ? std::optional<QJsonValue>(QJsonValue(number)) : std::nullopt;
  }
  if (name == QStringLiteral("true") || name == QStringLiteral("false")) {
    const bool flag = name == QStringLiteral("true");
    xml.skipCurrentElement();
    return QJsonValue(flag);
  }
  return std::nullopt;
}

std::optional<QJsonObject> readPropertyList(const QByteArray& bytes) {
  QXmlStreamReader xml(bytes);
  if (!xml.readNextStartElement() || xml.name() != QStringLiteral("plist")) return std::nullopt;
  if (!xml.readNextStartElement()) return std::nullopt;
  const auto value = readElement(xml);
  if (!value || !value->isObject()) return std::nullopt;
  return value->toObject();
}

std::optional<QByteArray> writePropertyList(const QJsonObject& object) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral(
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  xml.writeStartElement(QStringLiteral("plist"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  if (!writeValue(xml, object)) return std::nullopt;
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes;
}

}  // namespace

QString RemoteSettingManager::getRemoteSettingCachePath() {
  return platform::AppFolders::bundleSupport() + QLatin1Char('/') + kCacheFileName;
}

QJsonObject RemoteSettingManager::remoteFunctionConfig() {
  QFile file(getRemoteSettingCachePath());
  if (file.open(QIODevice::ReadOnly)) {
    if (const auto config = readPropertyList(file.readAll())) {
      DLogDebug("remoteFunctionConfig use last config");
      return *config;
    }
  }
  DLogDebug("remoteFunctionConfig use empty");
  return {};
}

QJsonValue RemoteSettingManager::getRemoteFunctionConfigByKey(const QString& key) {
  if (key.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  return remoteFunctionConfig().value(key);
}

bool RemoteSettingManager::setRemoteFunctionConfig(const QJsonObject& config) {
  bool written = false;
  if (const auto bytes = writePropertyList(config)) {
    const QString path = getRemoteSettingCachePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    written = file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit();
  }
  DLogInfo("%s %@", "setRemoteFunctionConfig", written ? QStringLiteral("success") : QStringLiteral("failed"));
  return written;
}

QString RemoteSettingManager::localRemoteBase64String() {
  if (platform::Bundle::stringForKey(QStringLiteral("DOMAIN_SET")) != QStringLiteral("Prod")) return {};
  const QVariant document = platform::Deployment::objectForKey(kDefaultDocumentKey);
  if (document.typeId() != QMetaType::QVariantMap) return {};
  const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(document.toMap())).toJson(QJsonDocument::Compact);
  return QString::fromLatin1(json.toBase64());
}

QJsonObject RemoteSettingManager::localFunctionConfig() {
  std::lock_guard lock(mutex_);
  if (!localFunctionConfig_) {
    QJsonObject config;
    const QString base64 = localRemoteBase64String();
    if (!base64.isNull()) {
      const QString text = QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
      const QJsonDocument document = MiscUtil::receiveJson(text);
      config = document.object().value(QStringLiteral("function_config")).toObject();
    }
    localFunctionConfig_ = config;
  }
  return *localFunctionConfig_;
}

QJsonValue RemoteSettingManager::getLocalFunctionConfigByKey(const QString& key) {
  if (key.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  return localFunctionConfig().value(key);
}

}  // namespace api
