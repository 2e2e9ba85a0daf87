/*
 * Reads a group conversation from a keyed database and hands its rows to a BareMessageList, which
 * lays them out and paints them. open has to succeed first, because the reads step statements it
 * prepares. firstScreen loads the member names, turns down a group with unread messages, then
 * reads and paints the newest page; readOlder afterwards adds the rows before the oldest one
 * known. Both go through readRows, which joins each row with its sender's name and its decoded
 * picture. oldest_ and oldestId_ carry the position from one read to the next, and error_ holds
 * the message of a failure.
 */
#include "BareGroupList.h"

#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "../database/Statements.h"
#include "BareMediaList.h"
#include "core/database/Connection.h"

namespace bench {

namespace {

// GroupInfo::readByGroupID.
const char kGroupRow[] = "SELECT * FROM GroupInfo WHERE id = ?";
// GroupInfo::getFirstUnreadMessageWithDB: the first unread row, then the first unread album photo.
const char kFirstUnread[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND show = ? AND read_count = ? ORDER BY IFNULL(server_time, time) "
    "ASC, time DESC LIMIT 1";
const char kFirstUnreadAlbum[] =
    "SELECT * FROM AlbumMedia WHERE chatroom_id = ? AND is_group = ? AND show = ? AND read_count = ? ORDER BY "
    "server_time ASC LIMIT 1";
// GroupInfo::getLastUnreadMessageRowNum: the oldest unread row's time (with one, the rows at or
// after it are counted, which a group without unread rows never asks).
const char kOldestUnreadTime[] =
    "SELECT time FROM GroupMessage WHERE group_id = ? AND read_count = 0 AND show = 1 ORDER BY id ASC LIMIT 1";
// GroupInfo::loadChatsWithSender towards older rows: the window before an anchor, the anchor
// included, newest first.
const char kOlderWindow[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND show = 1 AND msg_type <> ? AND msg_type <> ? AND (server_time < "
    "? OR (server_time = ? AND time < ?) OR (server_time = ? AND time = ?) OR (server_time ISNULL AND time < ?)) ORDER "
    "BY IFNULL(server_time, time) DESC, time DESC LIMIT ?";

// The chat view's page of group rows.
constexpr int kPage = 25;

// The byte count comes from SQLite, so the text is not cut at an embedded NUL. A NULL column gives
// a null pointer and 0 bytes, which becomes an empty string.
QString textOf(sqlite3_stmt* s, int column) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                           sqlite3_column_bytes(s, column));
}

// Whether the statement has a row; leaves it reset either way.
bool hasRow(sqlite3_stmt* s, sqlite3* db, QString& error) {
  // One step is enough because the statements passed here end in LIMIT 1. The result code is kept
  // before the reset, and clearing the bindings leaves no value behind for the next use.
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc == SQLITE_ROW;
  error = QString::fromUtf8(sqlite3_errmsg(db));
  return false;
}

}  // namespace

// list_ is declared before account_, so it is built first and copies the account before the move
// empties the parameter. Swapping the two members would hand the list a moved-from string.
BareGroupList::BareGroupList(int width, int height, QString account, const std::vector<MediaAsset>& assets)
    : list_(width, height, account), account_(std::move(account)), assets_(assets) {
  // Builds the lookup that readRows uses to get from a payload to an asset. The prefix keeps the
  // kinds apart, so a sticker id equal to a file name cannot collide. With two assets under one
  // key the later index wins.
  for (size_t a = 0; a < assets_.size(); ++a) {
    const MediaAsset& asset = assets_[a];
    switch (asset.kind) {
      case MediaKind::Photo:
      case MediaKind::AnimatedPhoto:
        assetByKey_[QStringLiteral("thumb:") + asset.fileName] = static_cast<int>(a);
        break;
      case MediaKind::Gif:
        assetByKey_[QStringLiteral("gif:") + gifAddress(asset).toString()] = static_cast<int>(a);
        break;
      case MediaKind::Sticker:
      case MediaKind::LottieSticker:
      case MediaKind::GifSticker:
        assetByKey_[QStringLiteral("sticker:") + asset.stickerId] = static_cast<int>(a);
        break;
    }
  }
}

// Statements are finalized before their connection is closed. After an open that stopped halfway
// the remaining pointers are still null, which both SQLite calls accept as a no-op.
BareGroupList::~BareGroupList() {
  for (sqlite3_stmt* s :
       {group_, firstUnread_, firstUnreadAlbum_, oldestUnreadTime_, page_, pageWithUndecrypted_, older_})
    sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

// Keeps a message that is already there, so the first failure is the one reported. The constant
// false lets callers write return fail().
bool BareGroupList::fail() {
  if (error_.isEmpty()) error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("open failed");
  return false;
}

bool BareGroupList::open(const QString& path, const QByteArray& passPhrase) {
  const auto prepare = [this](const char* sql, sqlite3_stmt** s) {
    return sqlite3_prepare_v2(db_, sql, -1, s, nullptr) == SQLITE_OK;
  };
  // The order of the chain matters: the key has to be set before the first prepare, which reads
  // the schema from the encrypted file. The chain stops at the first failure, and the handles made
  // so far are left to the destructor.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, database::Connection::kOpenReadOnly, nullptr) != SQLITE_OK ||
      sqlite3_key(db_, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK ||
      !prepare(kGroupRow, &group_) || !prepare(kFirstUnread, &firstUnread_) ||
      !prepare(kFirstUnreadAlbum, &firstUnreadAlbum_) || !prepare(kOldestUnreadTime, &oldestUnreadTime_) ||
      !prepare(sql::kGroupPage, &page_) || !prepare(sql::kGroupPageWithUndecrypted, &pageWithUndecrypted_) ||
      !prepare(kOlderWindow, &older_))
    return fail();
  return true;
}

// Fills names_ from user name to display name, replacing those of an earlier group. A missing
// column or unreadable JSON leaves the map empty and still succeeds, as readRows then shows the
// owner id. Only a missing group row or an SQLite error fails.
bool BareGroupList::readMembers(qint64 groupId) {
  sqlite3_bind_int64(group_, 1, groupId);
  const int column = columnOf(group_, "member_list");
  names_.clear();
  const int rc = sqlite3_step(group_);
  if (rc == SQLITE_ROW && column >= 0) {
    const QJsonArray members = QJsonDocument::fromJson(textOf(group_, column).toUtf8()).array();
    for (const QJsonValue& m : members) {
      const QJsonObject member = m.toObject();
      names_.insert(member.value(QStringLiteral("userName")).toString(),
                    member.value(QStringLiteral("displayName")).toString());
    }
  }
  sqlite3_reset(group_);
  sqlite3_clear_bindings(group_);
  if (rc != SQLITE_ROW) {
    error_ = rc == SQLITE_DONE ? QStringLiteral("no group %1").arg(groupId) : QString::fromUtf8(sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

// Succeeds only for a group with nothing unread, and then leaves unreadRows at 0. It judges by
// error_ being empty, so a message left by an earlier failure makes it return false as well.
bool BareGroupList::readUnreadPosition(qint64 groupId, int& unreadRows) {
  unreadRows = 0;
  // Binds chatroom_id, is_group = 1, show = 1 and read_count = 0, in the order of the
  // placeholders. A group without unread rows calls it twice, so the whole check then steps four
  // queries.
  const auto firstAlbumPhoto = [this, groupId] {
    int i = 0;
    for (const qint64 v : {groupId, qint64(1), qint64(1), qint64(0)}) sqlite3_bind_int64(firstUnreadAlbum_, ++i, v);
    return hasRow(firstUnreadAlbum_, db_, error_);
  };
  // The first unread message: with one the view jumps there rather than reading a page, which
  // the benchmark's group (every message read) never does.
  sqlite3_bind_int64(firstUnread_, 1, groupId);
  sqlite3_bind_int(firstUnread_, 2, 1);
  sqlite3_bind_int(firstUnread_, 3, 0);
  if (hasRow(firstUnread_, db_, error_) || firstAlbumPhoto()) error_ = QStringLiteral("the group has unread messages");
  if (!error_.isEmpty()) return false;
  // The unread position the newest page's length adds: none here either.
  sqlite3_bind_int64(oldestUnreadTime_, 1, groupId);
  const bool oldestUnread = hasRow(oldestUnreadTime_, db_, error_);
  const bool albumUnread = error_.isEmpty() && firstAlbumPhoto();
  if (error_.isEmpty() && (oldestUnread || albumUnread)) error_ = QStringLiteral("the group has unread messages");
  return error_.isEmpty();
}

// Decodes a file on its first use and keeps the result by path. A null image from a failed read is
// kept too, so the file is not tried again. The returned QImage shares its pixels with the stored
// one.
QImage BareGroupList::pictureOf(const QString& path) {
  const auto it = pictures_.find(path);
  if (it != pictures_.end()) return it->second;
  QImageReader reader(path);
  QImage picture = reader.read();
  pictures_[path] = picture;
  return picture;
}

// Expects a statement that is already bound. rows and anchors grow together, so the same index
// means the same row in both; readPage and readOlder rely on that.
bool BareGroupList::readRows(sqlite3_stmt* s, std::vector<BarePageRow>& rows, std::vector<Anchor>& anchors) {
  const int idColumn = columnOf(s, "id"), ownerColumn = columnOf(s, "owner"), msgColumn = columnOf(s, "msg"),
            typeColumn = columnOf(s, "msg_type"), serverTimeColumn = columnOf(s, "server_time"),
            timeColumn = columnOf(s, "time");
  rows.clear();
  anchors.clear();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    BarePageRow row;
    row.id = sqlite3_column_int64(s, idColumn);
    row.owner = textOf(s, ownerColumn);
    // The account's own rows keep an empty name, for which layOut makes no name line. A sender
    // missing from the member list is shown by the owner value itself.
    if (row.owner != account_) row.name = names_.value(row.owner, row.owner);
    const QByteArray payload(reinterpret_cast<const char*>(sqlite3_column_blob(s, msgColumn)),
                             sqlite3_column_bytes(s, msgColumn));
    const QJsonObject o = QJsonDocument::fromJson(payload).object();
    // Stays empty for a text row, which skips the picture lookup below. The prefixes must match
    // those written in the constructor, or each picture row would end as an unknown picture.
    QString key;
    switch (sqlite3_column_int(s, typeColumn)) {
      case 2:
        key = QStringLiteral("thumb:") + o.value(QStringLiteral("thumb_path")).toString();
        break;
      case 7:
        key = QStringLiteral("gif:") + o.value(QStringLiteral("gif_url")).toString();
        break;
      case 33:
        key = QStringLiteral("sticker:") + o.value(QStringLiteral("stickerId")).toString();
        break;
      default:
        row.text = o.value(QStringLiteral("msg")).toString();
    }
    if (!key.isEmpty()) {
      const auto asset = assetByKey_.find(key);
      if (asset == assetByKey_.end()) {
        error_ = QStringLiteral("row %1 shows an unknown picture %2").arg(row.id).arg(key);
        // Leaving in the middle of the rows needs the reset here, since a statement still being
        // stepped would refuse the next binds.
        sqlite3_reset(s);
        return false;
      }
      const MediaAsset& a = assets_[static_cast<size_t>(asset->second)];
      row.picture = pictureOf(a.path);
      row.pictureSize = fallbackDrawnSize(a);
      if (row.picture.isNull()) {
        error_ = QStringLiteral("the picture %1 did not read").arg(a.path);
        sqlite3_reset(s);
        return false;
      }
    }
    anchors.push_back({sqlite3_column_double(s, serverTimeColumn), sqlite3_column_double(s, timeColumn)});
    rows.push_back(std::move(row));
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  // The loop also ends on an error, so only SQLITE_DONE proves that the page is complete.
  if (rc != SQLITE_DONE) return fail();
  return true;
}

// Rows come newest first, so the last one is the oldest. A non-empty page from offset 0 also
// becomes the starting point of the next readOlder; pages at other offsets leave that position
// alone.
bool BareGroupList::readPage(qint64 groupId, int offset, int count, bool withUndecrypted,
                             std::vector<BarePageRow>& rows) {
  sqlite3_stmt* s = withUndecrypted ? pageWithUndecrypted_ : page_;
  bindPageValues(s, groupId, offset, count, withUndecrypted);
  std::vector<Anchor> anchors;
  if (!readRows(s, rows, anchors)) return false;
  if (offset == 0 && !rows.empty()) {
    oldest_ = anchors.back();
    oldestId_ = rows.back().id;
  }
  return true;
}

// Meant for a list that is still empty: ids_ starts over, while the rows go above whatever list_
// already holds.
bool BareGroupList::firstScreen(qint64 groupId, bool withUndecrypted, QImage& screen) {
  int unreadRows = 0;
  std::vector<BarePageRow> page;
  // The names have to be read before the page, because readRows looks them up row by row.
  // unreadRows is 0 when the check succeeds, so the page asks for 0 + 25 = 25 rows.
  if (!readMembers(groupId) || !readUnreadPosition(groupId, unreadRows) ||
      !readPage(groupId, 0, unreadRows + kPage, withUndecrypted, page))
    return false;
  list_.addOlder(page);
  ids_.clear();
  // The page is newest first and ids_ oldest first, hence the walk from the back.
  for (auto it = page.rbegin(); it != page.rend(); ++it) ids_.push_back(it->id);
  list_.scrollToEnd();
  list_.paint(screen);
  return true;
}

bool BareGroupList::readOlder(qint64 groupId, int& added) {
  added = 0;
  // There is no position before the first page or once the oldest row has been reached. Both count
  // as success with nothing added.
  if (!oldest_) return true;
  int i = 0;
  sqlite3_bind_int64(older_, ++i, groupId);
  sqlite3_bind_int(older_, ++i, kBareTypePin);
  sqlite3_bind_int(older_, ++i, kBareTypeReaction);
  const Anchor a = *oldest_;
  // Fills the six time placeholders in the order of the SQL text. The last one takes the server
  // time, because rows without a server_time have their own time compared with the anchor's
  // server_time.
  for (const double v : {a.serverTime, a.serverTime, a.time, a.serverTime, a.time, a.serverTime})
    sqlite3_bind_double(older_, ++i, v);
  // The limit counts the anchor as well, so a full window of 25 brings 24 new rows.
  sqlite3_bind_int(older_, ++i, kPage);
  std::vector<BarePageRow> rows;
  std::vector<Anchor> anchors;
  if (!readRows(older_, rows, anchors)) return false;
  // The window holds the anchor, the oldest row already on screen.
  for (size_t r = 0; r < rows.size(); ++r) {
    // The anchor is found by id, since other rows may share its times. It is erased from both
    // vectors at the same index to keep them paired.
    if (rows[r].id != oldestId_) continue;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
    anchors.erase(anchors.begin() + static_cast<std::ptrdiff_t>(r));
    break;
  }
  // With nothing left besides the anchor the conversation is at its start. Dropping oldest_ makes
  // further calls return at once without a query.
  if (rows.empty()) {
    oldest_.reset();
    return true;
  }
  oldest_ = anchors.back();
  oldestId_ = rows.back().id;
  list_.addOlder(rows);
  // New ids go in front, oldest first, so that ids_ stays in step with the rows of list_.
  std::vector<qint64> ids;
  ids.reserve(rows.size() + ids_.size());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) ids.push_back(it->id);
  ids.insert(ids.end(), ids_.begin(), ids_.end());
  ids_ = std::move(ids);
  added = static_cast<int>(rows.size());
  return true;
}

}  // namespace bench
