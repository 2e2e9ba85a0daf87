/*
 * Answers for the application bundle from two sources: one shared JsonSettings holds the
 * configuration behind the keyed getters, and Qt's resource tree is probed directly for files.
 * Replacing the configuration reaches every getter, since none keeps a value of its own.
 */
#include "platform/Bundle.h"

#include <QFileInfo>

#include "platform/JsonSettings.h"

namespace platform {

namespace {

// Built on the first call, which C++ guarantees happens once even when threads race for it.
JsonSettings& configuration() {
  static JsonSettings settings(QStringLiteral("Bundle"), QStringLiteral(":/config/bundle.json"),
                               QStringLiteral("DNMR_BUNDLE_CONFIG"));
  return settings;
}

}  // namespace

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) {
  return configuration().value(key);
}

QString Bundle::stringForKey(const QString& key) {
  return configuration().text(key);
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

// Example: "icon", "png" and "img" give ":/img/icon.png"; an empty directory or type is left out
// with its slash or dot.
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
  return configuration().replaceWithFile(path);
}

quint64 Bundle::configurationGeneration() {
  return configuration().generation();
}

}  // namespace platform
