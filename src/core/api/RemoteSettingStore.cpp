// The store side of RemoteSettingManager: the cache file of the remote "function_config" (a
// property list) and the built-in default document.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include "core/api/RemoteSettingManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/PropertyList.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Deployment.h"

namespace api {

namespace {

const QString kCacheFileName = QStringLiteral("RemoteSetting.plist");
// Deployment setting holding the production default document (a JSON object).
const QString kDefaultDocumentKey = QStringLiteral("remoteSettingDefaultDocument");

}  // namespace

QString RemoteSettingManager::getRemoteSettingCachePath() {
  return platform::AppFolders::bundleSupport() + QLatin1Char('/') + kCacheFileName;
}

QJsonObject RemoteSettingManager::remoteFunctionConfig() {
  QFile file(getRemoteSettingCachePath());
  if (file.open(QIODevice::ReadOnly)) {
    if (const auto config = foundation::plist::readPropertyList(file.readAll())) {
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
  if (const auto bytes = foundation::plist::binaryPropertyList(config)) {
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
