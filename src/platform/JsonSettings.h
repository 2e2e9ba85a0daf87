#pragma once
// One JSON object of settings compiled in as a resource, replaceable by a file: named by an
// environment variable at first use, or given at run time (tests, other editions). The bundle
// configuration and the deployment settings are two of these. Reads and replacements are safe
// from any thread.
#include <QReadWriteLock>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <optional>

namespace platform {

class JsonSettings {
 public:
  // `label` names the settings in warnings ("Bundle", "Deployment").
  JsonSettings(QString label, QString compiledInPath, QString environmentVariable);

  // The value of a key; an invalid QVariant when missing.
  QVariant value(const QString& key);
  // The value as text; a null QString when missing (a present empty value is an empty, non-null text).
  QString text(const QString& key);
  // Every setting at once, and the generation they belong to, read together so that values
  // derived from several keys never mix two versions of the settings.
  QVariantMap all(quint64& generation);
  // Counts loads and replacements (0 before the first load). Read without a lock, so a reader
  // that keeps values derived from the settings can tell cheaply whether they are still current.
  quint64 generation() const { return generation_.load(std::memory_order_acquire); }
  // Replaces the settings with a JSON object file; an empty path goes back to the compiled-in
  // ones. False, keeping the current settings, when the file cannot be read or holds no object.
  bool replaceWithFile(const QString& path);

 private:
  std::optional<QVariantMap> read(const QString& path) const;
  QVariantMap compiledIn() const;
  // Loads the settings on first use; called with the write lock held.
  void loadLocked();

  const QString label_;
  const QString compiledInPath_;
  const QString environmentVariable_;
  QReadWriteLock lock_;
  bool loaded_ = false;
  QVariantMap values_;
  // Bumped under the write lock each time values_ is loaded or replaced.
  std::atomic<quint64> generation_{0};
};

}  // namespace platform
