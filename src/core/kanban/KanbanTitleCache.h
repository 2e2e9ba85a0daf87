#pragma once
// The signed-in account's cache of kanban titles the service gave for rooms the local database
// cannot name: room id -> {title, date}. Kept as plain JSON in the account's title cache file;
// every entry's types are checked when it is read, and an unreadable file reads as empty.
// File work: never on the GUI thread.
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QString>

namespace kanban {

struct TitleCacheEntry {
  QString title;
  QDateTime date;  // when the service gave the title
};

using TitleCache = QHash<QString, TitleCacheEntry>;

// The cache of `accountName` (empty for no account or no file).
TitleCache readTitleCache(const QString& accountName);
// Writes the whole cache atomically; false when it could not be written.
bool writeTitleCache(const QString& accountName, const TitleCache& cache);
// Keeps the default titles of a service reply ({"roomId", "title"} entries; others skipped),
// dated now, in the cache as it is on disk, so that titles another model wrote stay, and writes
// it; answers the cache (also when it could not be written, which is logged).
TitleCache storeDefaultTitles(const QString& accountName, const QJsonArray& titles);

}  // namespace kanban
