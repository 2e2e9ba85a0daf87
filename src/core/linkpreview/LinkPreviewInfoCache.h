#pragma once
// The link previews of an account: kept in the account's encrypted database (table
// LinkPreview), keyed by a digest of the link, never by the message's text, and in memory while
// the application runs (where a preview also keeps its picture). The rows go with the account's
// database and its wipes. Memory is safe from any thread; the database forms block and run on
// worker threads only.
#include <QCache>
#include <QMutex>
#include <QString>
#include <QUrl>

#include "core/linkpreview/LinkPreviewInfo.h"

namespace database {
class Connection;
}

class LinkPreviewInfoCache {
 public:
  static constexpr char kReplaceSQL[] =
      "INSERT OR REPLACE INTO LinkPreview (url_hash, webDescription, title, imageURL, canonicalUrl, finalUrl, "
      "update_time) VALUES (?, ?, ?, ?, ?, ?, ?)";
  static constexpr char kSelectSQL[] =
      "SELECT webDescription, title, imageURL, canonicalUrl, finalUrl FROM LinkPreview WHERE url_hash = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM LinkPreview WHERE url_hash = ?";

  static LinkPreviewInfoCache& instance();

  // The key of a link: the SHA-256 of its encoded form, in hex.
  static QString keyForUrl(const QUrl& url);

  // The preview in memory for the account; null when none (or no key).
  LinkPreviewInfoPtr getLinkPreviewInfoFromCache(const QString& accountName, const QString& key);
  // Memory first, then the account's database (a row found is kept in memory). Blocking.
  LinkPreviewInfoPtr readLinkPreviewInfo(const QString& accountName, const QString& key);
  // Stores the preview under the key in memory and in the database, replacing an older one; no
  // preview removes the key from both; no key does nothing. Blocking. False when the database
  // could not be written (memory holds the change all the same).
  bool setLinkPreviewInfoToCache(const QString& accountName, const LinkPreviewInfoPtr& info, const QString& key);

  // The stored form on a caller's handle.
  static bool writeRow(database::Connection& db, const LinkPreviewInfo& info, const QString& key);
  static LinkPreviewInfoPtr readRow(database::Connection& db, const QString& key);

  // Forgets everything kept in memory (the account's rows stay in its database).
  void clearMemory();

 private:
  LinkPreviewInfoCache();
  QMutex mutex_;
  QCache<QString, LinkPreviewInfoPtr> memory_;
};
