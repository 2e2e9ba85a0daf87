#include "platform/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QReadWriteLock>
#include <QtGlobal>
#include <optional>

namespace platform {

namespace {

const QString kCompiledInConfiguration = QStringLiteral(":/config/bundle.json");

// Reads a JSON object file; nothing when it cannot be read or is not one object.
std::optional<QVariantMap> readConfiguration(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Bundle: cannot read configuration %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    qWarning("Bundle: configuration %s is not JSON: %s", qPrintable(path), qPrintable(error.errorString()));
    return std::nullopt;
  }
  if (!document.isObject()) {
    qWarning("Bundle: configuration %s is not a JSON object", qPrintable(path));
    return std::nullopt;
  }
  return document.object().toVariantMap();
}

struct Configuration {
  QReadWriteLock lock;
  bool loaded = false;
  QVariantMap values;
};

Configuration& configuration() {
  static Configuration instance;
  return instance;
}

QVariantMap compiledIn() {
  std::optional<QVariantMap> values = readConfiguration(kCompiledInConfiguration);
  if (!values) qCritical("Bundle: the compiled-in configuration is missing");
  return values.value_or(QVariantMap());
}

// Called with the write lock held.
void loadAtFirstUse(Configuration& config) {
  if (config.loaded) return;
  const QString fromEnvironment = qEnvironmentVariable("DNMR_BUNDLE_CONFIG");
  std::optional<QVariantMap> values;
  if (!fromEnvironment.isEmpty()) {
    values = readConfiguration(fromEnvironment);
    if (!values) qWarning("Bundle: DNMR_BUNDLE_CONFIG is unusable, using the compiled-in configuration");
  }
  config.values = values ? *values : compiledIn();
  config.loaded = true;
}

}  // namespace

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) {
  Configuration& config = configuration();
  {
    QReadLocker reader(&config.lock);
    if (config.loaded) return config.values.value(key);
  }
  QWriteLocker writer(&config.lock);
  loadAtFirstUse(config);
  return config.values.value(key);
}

QString Bundle::stringForKey(const QString& key) {
  const QVariant value = objectForInfoDictionaryKey(key);
  if (!value.isValid() || value.isNull()) return QString();
  QString text = value.toString();
  // A present key keeps an empty text distinct from a missing one.
  return text.isNull() ? QStringLiteral("") : text;
}

QString Bundle::identifier() {
  return stringForKey(QStringLiteral("CFBundleIdentifier"));
}

QString Bundle::displayName() {
  return stringForKey(QStringLiteral("CFBundleDisplayName"));
}

QString Bundle::shortVersion() {
  return stringForKey(QStringLiteral("CFBundleShortVersionString"));
}

QString Bundle::version() {
  return stringForKey(QStringLiteral("CFBundleVersion"));
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& directory) {
  if (name.isEmpty()) return QString();
  QString path = QStringLiteral(":/");
  if (!directory.isEmpty()) path += directory + QLatin1Char('/');
  path += name;
  if (!type.isEmpty()) path += QLatin1Char('.') + type;
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) return QString();
  return path;
}

bool Bundle::overrideConfigurationFile(const QString& path) {
  std::optional<QVariantMap> values =
      path.isEmpty() ? std::optional<QVariantMap>(compiledIn()) : readConfiguration(path);
  if (!values) return false;
  Configuration& config = configuration();
  QWriteLocker writer(&config.lock);
  config.values = *values;
  config.loaded = true;
  return true;
}

}  // namespace platform
