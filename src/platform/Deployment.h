#pragma once
// The deployment settings: the values a deployment chooses for itself (host lists, signing key,
// tables and texts the client shares with its service), compiled in from config/deployment.json.
// Tests and other deployments may replace them with a file.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

class Deployment {
 public:
  // The setting of a key; an invalid QVariant when missing.
  static QVariant objectForKey(const QString& key);
  // The setting as text; a null QString when missing (a present empty value is an empty, non-null text).
  static QString stringForKey(const QString& key);
  // Every setting and the generation they belong to, read together.
  static QVariantMap allSettings(quint64& generation);
  // Changes whenever the settings are loaded or replaced; cheap and lock-free, for code that
  // keeps values parsed from the settings and must rebuild them after a replacement.
  static quint64 generation();

  // Replaces the settings with a JSON file; an empty path goes back to the compiled-in ones.
  // Answers false, keeping the current settings, when the file cannot be read or holds no JSON
  // object. The variable DNMR_DEPLOYMENT_CONFIG names such a file at first use. Reads and
  // replacements are safe from any thread.
  static bool overrideConfigurationFile(const QString& path);
};

}  // namespace platform
