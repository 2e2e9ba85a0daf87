#include "platform/Deployment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QReadWriteLock>
#include <QtGlobal>
#include <optional>

namespace platform {

namespace {

const QString kCompiledInSettings = QStringLiteral(":/config/deployment.json");

// Reads a JSON object file; nothing when it cannot be read or is not one object.
std::optional<QVariantMap> readSettings(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Deployment: cannot read settings %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    qWarning("Deployment: settings %s are not JSON: %s", qPrintable(path), qPrintable(error.errorString()));
    return std::nullopt;
  }
  if (!document.isObject()) {
    qWarning("Deployment: settings %s are not a JSON object", qPrintable(path));
    return std::nullopt;
  }
  return document.object().toVariantMap();
}

struct Settings {
  QReadWriteLock lock;
  bool loaded = false;
  QVariantMap values;
};

Settings& settings() {
  static Settings instance;
  return instance;
}

QVariantMap compiledIn() {
  std::optional<QVariantMap> values = readSettings(kCompiledInSettings);
  if (!values) qCritical("Deployment: the compiled-in settings are missing");
  return values.value_or(QVariantMap());
}

// Called with the write lock held.
void loadAtFirstUse(Settings& current) {
  if (current.loaded) return;
  const QString fromEnvironment = qEnvironmentVariable("DNMR_DEPLOYMENT_CONFIG");
  std::optional<QVariantMap> values;
  if (!fromEnvironment.isEmpty()) {
    values = readSettings(fromEnvironment);
    if (!values) qWarning("Deployment: DNMR_DEPLOYMENT_CONFIG is unusable, using the compiled-in settings");
  }
  current.values = values ? *values : compiledIn();
  current.loaded = true;
}

}  // namespace

QVariant Deployment::objectForKey(const QString& key) {
  Settings& current = settings();
  {
    QReadLocker reader(&current.lock);
    if (current.loaded) return current.values.value(key);
  }
  QWriteLocker writer(&current.lock);
  loadAtFirstUse(current);
  return current.values.value(key);
}

QString Deployment::stringForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  if (!value.isValid() || value.isNull()) return QString();
  QString text = value.toString();
  // A present key keeps an empty text distinct from a missing one.
  return text.isNull() ? QStringLiteral("") : text;
}

bool Deployment::overrideConfigurationFile(const QString& path) {
  std::optional<QVariantMap> values = path.isEmpty() ? std::optional<QVariantMap>(compiledIn()) : readSettings(path);
  if (!values) return false;
  Settings& current = settings();
  QWriteLocker writer(&current.lock);
  current.values = *values;
  current.loaded = true;
  return true;
}

}  // namespace platform
