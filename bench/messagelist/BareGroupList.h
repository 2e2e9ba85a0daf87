#pragma once
// The bare side of the group case: the group chat view's reads run with the sqlite3 C API on a
// connection of its own, keyed as the access layer keys it, with the record's own statements
// (the group row with its member list; the first unread message and unread position; the newest
// page; each older page as the window before the oldest row read), the senders' names taken from
// the member list, the pictures decoded once each with QImageReader, and the rows laid out and
// painted by the one-to-one case's bare list (BareMessageList.h). No records, models, items,
// cells or list.
#include <sqlite3.h>

#include <QHash>
#include <QImage>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "BareMessageList.h"
#include "MediaConversation.h"

namespace bench {

class BareGroupList {
 public:
  BareGroupList(int width, int height, QString account, const std::vector<MediaAsset>& assets);
  ~BareGroupList();
  BareGroupList(const BareGroupList&) = delete;
  BareGroupList& operator=(const BareGroupList&) = delete;

  // Opens and keys the connection and prepares the statements.
  bool open(const QString& path, const QByteArray& passPhrase);
  // The group row and its member names, the unread reads, the newest page laid out below
  // nothing, scrolled to its end and painted into `screen`.
  bool firstScreen(qint64 groupId, bool withUndecrypted, QImage& screen);
  // The page before the oldest row read, laid out above the rows (the anchor itself left out);
  // `added` the new rows (0 at the oldest message).
  bool readOlder(qint64 groupId, int& added);
  // The rows read on one page in the newest-first order of the page query, for the checks.
  bool readPage(qint64 groupId, int offset, int count, bool withUndecrypted, std::vector<BarePageRow>& rows);

  BareMessageList& list() { return list_; }
  // The ids of the rows, oldest first.
  const std::vector<qint64>& ids() const { return ids_; }
  const QString& error() const { return error_; }

 private:
  struct Anchor {
    double serverTime = 0;
    double time = 0;
  };
  bool fail();
  bool readMembers(qint64 groupId);
  bool readUnreadPosition(qint64 groupId, int& unreadRows);
  // Steps the statement's rows into `rows` (statement order), each with its name and picture.
  bool readRows(sqlite3_stmt* s, std::vector<BarePageRow>& rows, std::vector<Anchor>& anchors);
  QImage pictureOf(const QString& path);

  BareMessageList list_;
  QString account_;
  std::vector<MediaAsset> assets_;
  // The asset a payload names: photos by thumbnail file name, GIFs by address, stickers by id.
  std::map<QString, int> assetByKey_;
  std::map<QString, QImage> pictures_;
  QHash<QString, QString> names_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* group_ = nullptr;
  sqlite3_stmt* firstUnread_ = nullptr;
  sqlite3_stmt* firstUnreadAlbum_ = nullptr;
  sqlite3_stmt* oldestUnreadTime_ = nullptr;
  sqlite3_stmt* page_ = nullptr;
  sqlite3_stmt* pageWithUndecrypted_ = nullptr;
  sqlite3_stmt* older_ = nullptr;
  std::vector<qint64> ids_;
  std::optional<Anchor> oldest_;
  qint64 oldestId_ = 0;
  QString error_;
};

}  // namespace bench
