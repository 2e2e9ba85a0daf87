#pragma once
// The application bundle: its configuration values (identifier, versions, "DOMAIN_SET",
// "LANGUAGE_SET", "K_KEYCHAIN_NAME"), compiled in from config/bundle.json, and its resources,
// compiled in under ":/" from resources/. Tests may replace the configuration with a file.
#include <QString>
#include <QVariant>

namespace platform {

class Bundle {
 public:
  // The configuration value of a key (like an Info.plist value); an invalid QVariant when missing.
  static QVariant objectForInfoDictionaryKey(const QString& key);
  // The value as text; a null QString when missing (a present empty value is an empty, non-null text).
  static QString stringForKey(const QString& key);

  static QString identifier();    // "CFBundleIdentifier"
  static QString displayName();   // "CFBundleDisplayName"
  static QString shortVersion();  // "CFBundleShortVersionString"
  static QString version();       // "CFBundleVersion"

  // Path of a bundle resource ("name.type" under ":/", or under ":/<directory>/"); a null
  // QString when the bundle has no such resource.
  static QString pathForResource(const QString& name, const QString& type, const QString& directory = QString());

  // Replaces the configuration with a JSON file (tests, other editions); an empty path goes
  // back to the compiled-in one. Answers false, keeping the current configuration, when the
  // file cannot be read or holds no JSON object. The variable DNMR_BUNDLE_CONFIG names such a
  // file at first use. Reads and replacements are safe from any thread.
  static bool overrideConfigurationFile(const QString& path);
  // Counts the configuration's loads and replacements (0 before the first load), read without a
  // lock: a value derived from the configuration is still current while this stays the same.
  static quint64 configurationGeneration();
};

}  // namespace platform
