/*
 * Loads a JSON object on first use and serves its values to several threads from a map in memory.
 * value and all try the read lock first and take the write lock only when nothing is loaded yet;
 * text builds on value. loadLocked and replaceWithFile both swap the whole map and raise the
 * generation under the write lock.
 */
#include "platform/JsonSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtGlobal>
#include <optional>

namespace platform {

JsonSettings::JsonSettings(QString label, QString compiledInPath, QString environmentVariable)
    : label_(std::move(label)),
      compiledInPath_(std::move(compiledInPath)),
      environmentVariable_(std::move(environmentVariable)) {}

// Works without the lock, as it uses only the const label and its argument. An empty object is a
// valid result, distinct from the nullopt that each failure gives.
std::optional<QVariantMap> JsonSettings::read(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("%s: cannot read settings %s: %s", qPrintable(label_), qPrintable(path), qPrintable(file.errorString()));
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    qWarning("%s: settings %s are not JSON: %s", qPrintable(label_), qPrintable(path), qPrintable(error.errorString()));
    return std::nullopt;
  }
  if (!document.isObject()) {
    qWarning("%s: settings %s are not a JSON object", qPrintable(label_), qPrintable(path));
    return std::nullopt;
  }
  return document.object().toVariantMap();
}

QVariantMap JsonSettings::compiledIn() const {
  std::optional<QVariantMap> values = read(compiledInPath_);
  if (!values) qCritical("%s: the compiled-in settings are missing", qPrintable(label_));
  return values.value_or(QVariantMap());
}

void JsonSettings::loadLocked() {
  // Another thread may have loaded the settings between the caller's release of the read lock and
  // its taking of the write lock.
  if (loaded_) return;
  const QString fromEnvironment = qEnvironmentVariable(environmentVariable_.toLatin1().constData());
  std::optional<QVariantMap> values;
  if (!fromEnvironment.isEmpty()) {
    values = read(fromEnvironment);
    if (!values)
      qWarning("%s: %s is unusable, using the compiled-in settings", qPrintable(label_),
               qPrintable(environmentVariable_));
  }
  values_ = values ? *values : compiledIn();
  loaded_ = true;
  generation_.fetch_add(1, std::memory_order_acq_rel);
}

QVariant JsonSettings::value(const QString& key) {
  {
    // The inner scope ends the read lock before the write lock is requested; QReadWriteLock cannot
    // upgrade, so holding both would deadlock.
    QReadLocker reader(&lock_);
    if (loaded_) return values_.value(key);
  }
  QWriteLocker writer(&lock_);
  loadLocked();
  return values_.value(key);
}

QVariantMap JsonSettings::all(quint64& generation) {
  {
    QReadLocker reader(&lock_);
    if (loaded_) {
      generation = generation_.load(std::memory_order_acquire);
      return values_;
    }
  }
  QWriteLocker writer(&lock_);
  loadLocked();
  generation = generation_.load(std::memory_order_acquire);
  return values_;
}

QString JsonSettings::text(const QString& key) {
  const QVariant found = value(key);
  // A JSON null counts as missing here, like an absent key.
  if (!found.isValid() || found.isNull()) return QString();
  QString result = found.toString();
  // A present key keeps an empty text distinct from a missing one.
  return result.isNull() ? QStringLiteral("") : result;
}

bool JsonSettings::replaceWithFile(const QString& path) {
  // The file is read before locking, so readers never wait for it and a failure leaves the current
  // map untouched.
  std::optional<QVariantMap> values = path.isEmpty() ? std::optional<QVariantMap>(compiledIn()) : read(path);
  if (!values) return false;
  QWriteLocker writer(&lock_);
  values_ = *values;
  // Also set when nothing was loaded before, so a later first read does not overwrite the
  // replacement from the environment or the resource.
  loaded_ = true;
  generation_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace platform
