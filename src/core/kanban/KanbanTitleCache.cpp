/*
 * Loads, saves and extends a per-account JSON file that maps room ids to titles with dates.
 * readTitleCache drops malformed entries one by one and keeps the rest, while a file that does not
 * parse to an object gives an empty cache. storeDefaultTitles chains the two others: it reads the
 * file, merges the new titles in and writes everything back.
 */
#include "core/kanban/KanbanTitleCache.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimeZone>

#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Numbers.h"

namespace kanban {

namespace {
constexpr const char* kTitleKey = "title";
constexpr const char* kDateKey = "date";

// The entry's date: an ISO text or milliseconds since 1970; false for any other type.
bool readDate(const QJsonValue& value, QDateTime& date) {
  // A missing date is accepted and leaves the date invalid, so the title is still usable. A date
  // that is present but unreadable returns false, and the caller then drops the whole entry.
  if (value.isUndefined() || value.isNull()) return true;
  if (value.isString()) {
    date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid();
  }
  if (value.isDouble()) {
    const std::optional<qint64> ms = platform::checkedInt64(value);
    if (!ms) return false;
    date = QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc());
    return date.isValid();
  }
  return false;
}
}  // namespace

TitleCache readTitleCache(const QString& accountName) {
  TitleCache cache;
  if (accountName.isEmpty()) return cache;
  const QString path = DNMRMediaFileManager::getKanbanTitleCachePathWithName(accountName);
  if (path.isEmpty()) return cache;
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return cache;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    DLogDebug("%s unreadable kanban title cache", "readTitleCache");
    return cache;
  }
  const QJsonObject entries = document.object();
  for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
    if (!it.value().isObject()) continue;
    const QJsonObject entry = it.value().toObject();
    const QJsonValue title = entry.value(QLatin1String(kTitleKey));
    if (!title.isString()) continue;
    TitleCacheEntry read;
    read.title = title.toString();
    if (!readDate(entry.value(QLatin1String(kDateKey)), read.date)) continue;
    cache.insert(it.key(), read);
  }
  return cache;
}

bool writeTitleCache(const QString& accountName, const TitleCache& cache) {
  if (accountName.isEmpty()) return false;
  const QString path = DNMRMediaFileManager::getKanbanTitleCachePathWithName(accountName);
  if (path.isEmpty()) return false;
  QJsonObject entries;
  for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
    QJsonObject entry;
    entry.insert(QLatin1String(kTitleKey), it->title);
    // An invalid date is left out, which readDate takes as absent, so such an entry survives a
    // write and a later read. Writing in UTC keeps the stored moment independent of the local time
    // zone.
    if (it->date.isValid()) entry.insert(QLatin1String(kDateKey), it->date.toUTC().toString(Qt::ISODateWithMs));
    entries.insert(it.key(), entry);
  }
  // QSaveFile collects the data in a temporary file and replaces the old cache only in commit(),
  // so a failed or short write leaves the previous file intact.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Compact);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

TitleCache storeDefaultTitles(const QString& accountName, const QJsonArray& titles) {
  TitleCache cache = readTitleCache(accountName);
  const QDateTime now = QDateTime::currentDateTime();
  for (const QJsonValue& value : titles) {
    // A value that is no object becomes an empty one here and is then skipped by the type checks
    // below.
    const QJsonObject entry = value.toObject();
    const QJsonValue roomId = entry.value(QLatin1String("roomId"));
    const QJsonValue title = entry.value(QLatin1String(kTitleKey));
    if (!roomId.isString() || !title.isString() || roomId.toString().isEmpty() || title.toString().isEmpty()) continue;
    // A new title replaces the stored one for the same room; if a reply names a room twice, the
    // later entry stays.
    cache.insert(roomId.toString(), TitleCacheEntry{title.toString(), now});
  }
  if (!writeTitleCache(accountName, cache)) DLogWarn("the kanban title cache could not be written; it stays in memory");
  return cache;
}

}  // namespace kanban
