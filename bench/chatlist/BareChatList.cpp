/*
 * Turns the tables of a keyed SQLite account file into sorted chat rows and draws them as text.
 * Control runs open, load, paint: open keys the connection, load runs every query inside one
 * transaction, and the static paint needs only the finished rows. Inside load, small lambdas share
 * the unread counts gathered first, so the count queries must come before the lambdas that build
 * rows. Each lambda fills its own list, and the lists are merged and sorted only after all of them
 * succeeded. Prepared statements stay cached between loads until close, so every user rebinds a
 * shared statement and resets it after reading.
 */
#include "BareChatList.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <map>
#include <variant>

#include "Statements.h"
#include "core/database/Connection.h"
#include "core/groups/GroupChat.h"

namespace bench {

using Value = std::variant<qint64, double, QString, std::monostate>;  // monostate: NULL

// One prepared statement: bound by position, columns found by name once (the first column of
// that name, as a join of two tables lists them).
class BareChatList::Statement {
 public:
  // Takes over the prepared statement, which the destructor finalizes. Names are stored in lower
  // case, so "RoomID" and "roomid" find the same column.
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
      columns_.emplace(QByteArray(sqlite3_column_name(stmt, i)).toLower().toStdString(), i);
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  // Gives -1 for a name the result does not have. isNull treats a negative index as NULL, so the
  // readers below then return their default instead of asking SQLite for a bad column.
  int column(const char* name) const {
    const auto it = columns_.find(QByteArray(name).toLower().toStdString());
    return it == columns_.end() ? -1 : it->second;
  }
  // Must come before each run: SQLite refuses to bind a statement that has been stepped and not
  // reset, and old bindings would otherwise survive. A list whose length differs from the number
  // of parameters is refused, but a wrong order is not noticed. Positions count from 1, hence the
  // increment before use.
  bool bind(const std::vector<Value>& values) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(stmt_)) return false;
    int index = 0;
    for (const Value& v : values) {
      ++index;
      int rc;
      if (std::holds_alternative<std::monostate>(v)) {
        rc = sqlite3_bind_null(stmt_, index);
      } else if (const auto* n = std::get_if<qint64>(&v)) {
        rc = sqlite3_bind_int64(stmt_, index, *n);
      } else if (const auto* d = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
      } else {
        const QByteArray bytes = std::get<QString>(v).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text now, because the UTF-8 bytes are destroyed
        // at the end of this pass, before the statement is stepped.
        rc = sqlite3_bind_text(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) return false;
    }
    return true;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(stmt_); }
  void reset() { sqlite3_reset(stmt_); }

  bool isNull(int c) const { return c < 0 || sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  qint64 integer(int c, qint64 otherwise = 0) const { return isNull(c) ? otherwise : sqlite3_column_int64(stmt_, c); }
  std::optional<qint64> optionalInteger(int c) const {
    return isNull(c) ? std::nullopt : std::optional<qint64>(sqlite3_column_int64(stmt_, c));
  }
  std::optional<double> real(int c) const {
    return isNull(c) ? std::nullopt : std::optional<double>(sqlite3_column_double(stmt_, c));
  }
  QString text(int c) const {
    if (isNull(c)) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)),
                             sqlite3_column_bytes(stmt_, c));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::map<std::string, int> columns_;
};

namespace {

namespace sql = chatlistsql;

// A draft is held while the stored JSON has a non-empty "text".
bool holdsDraft(const QString& inputText) {
  // Text that is not a JSON object also counts as no draft, since parsing then yields an empty
  // object. {"text":"hi"} holds a draft; {"text":""} and {} do not.
  if (inputText.isEmpty()) return false;
  return !QJsonDocument::fromJson(inputText.toUtf8()).object().value(QStringLiteral("text")).toString().isEmpty();
}

// Unwraps messages stored as JSON: {"msg":"hi"} shows as hi. Plain text, or JSON without a string
// under "msg", is shown exactly as stored.
QString shownText(const QString& msg) {
  const QJsonValue value = QJsonDocument::fromJson(msg.toUtf8()).object().value(QStringLiteral("msg"));
  return value.isString() ? value.toString() : msg;
}

double nowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Negative when a belongs before b. Times 5 and 3 give -1, a present time against a missing one
// also gives -1, and two missing times give 0, so the next sort key decides.
int compareDescending(const std::optional<double>& a, const std::optional<double>& b) {
  if (a && b) return *a > *b ? -1 : (*a < *b ? 1 : 0);
  return a ? -1 : (b ? 1 : 0);
}

}  // namespace

BareChatList::BareChatList() = default;

BareChatList::~BareChatList() {
  close();
}

// Copies SQLite's message at once, as a later call on the connection may replace it. The result is
// false on every path, so callers can return it directly.
bool BareChatList::fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "not open");
  return false;
}

bool BareChatList::open(const QString& path, const QByteArray& passPhrase) {
  close();
  sqlite3* db = nullptr;
  // The key has to be given before anything reads the database. A failed open can still hand back
  // a handle that carries the error text, so the message is taken first and the handle closed
  // after it; closing a null handle does nothing.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, database::Connection::kOpenReadWrite, nullptr) != SQLITE_OK ||
      sqlite3_key(db, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK) {
    error_ = db ? sqlite3_errmsg(db) : "open failed";
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, database::Connection::kBusyTimeoutMs);
  // The page cache the program gives the write connection, on which it loads the list.
  const std::string cacheSize =
      "PRAGMA cache_size = -" +
      std::to_string(database::Connection::cacheKiBForFlags(database::Connection::kOpenReadWrite));
  // A negative cache_size is a size in KiB rather than a number of pages: -2000 would ask for 2000
  // KiB whatever the page size.
  if (sqlite3_exec(db, cacheSize.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db);
    sqlite3_close(db);
    return false;
  }
  // Stored before the first read so that fail and close work on this connection. sqlite3_key
  // itself does not report a wrong pass phrase; it shows as an error from the read below.
  db_ = db;
  // Keying takes effect at the first read.
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail("first read");
    close();
    return false;
  }
  return true;
}

// Statements are finalized before the connection goes, since sqlite3_close_v2 would keep it alive
// until the last of them is gone. Calling this again, or with nothing open, is harmless: the cache
// is empty and the handle null.
void BareChatList::close() {
  for (auto& [key, statement] : cache_) delete statement;
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Looks statements up by the address of the text, not its characters, so callers must pass a
// pointer that stays valid and unchanged for as long as the cache lives. The cache keeps
// ownership: callers reset the result and never delete it. A failed prepare is not cached and puts
// the SQL into the error.
BareChatList::Statement* BareChatList::prepare(const char* text) {
  const auto it = cache_.find(text);
  if (it != cache_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (!db_ || sqlite3_prepare_v2(db_, text, static_cast<int>(std::strlen(text)), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    fail(text);
    return nullptr;
  }
  return cache_.emplace(text, new Statement(db_, stmt)).first->second;
}

bool BareChatList::load(const QString& account, const BareOptions& options, std::vector<BareRow>& rows) {
  // Rows are added only after the last query succeeded, so a failed load leaves the caller's
  // vector empty rather than half filled.
  rows.clear();
  const QString login = account.toLower();
  // One read transaction, as the program loads the list in one.
  if (!db_ || sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
  // Ends the transaction on every way out, including the many early returns. It is created only
  // once BEGIN has succeeded.
  struct Commit {
    sqlite3* db;
    ~Commit() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
  } commit{db_};

  // Unread per room and per group, album items added.
  const auto countsInto = [&](const char* text, const std::vector<Value>& values, QHash<qint64, qint64>& counts) {
    // Adds to the counts already there instead of replacing them, so two queries can feed one
    // table: 3 unread messages and 2 unread album items for a room give 5.
    Statement* s = prepare(text);
    if (!s || !s->bind(values)) return fail("unread counts");
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) counts[s->integer(0)] += s->integer(1);
    s->reset();
    return rc == SQLITE_DONE || fail(text);
  };
  QHash<qint64, qint64> roomUnread, groupUnread;
  // The bound 0 or 1 of the album query selects rooms or groups, and each result goes into the
  // matching table. Room and group ids are kept apart because the same number can occur in both.
  if (!countsInto(options.withUndecrypted ? sql::kUnreadByRoomWithUndecrypted : sql::kUnreadByRoom, {}, roomUnread) ||
      !countsInto(sql::kAlbumUnreadByRoom, {qint64{0}}, roomUnread) ||
      !countsInto(options.withUndecrypted ? sql::kUnreadByGroupWithUndecrypted : sql::kUnreadByGroup, {},
                  groupUnread) ||
      !countsInto(sql::kAlbumUnreadByRoom, {qint64{1}}, groupUnread))
    return false;

  // The shown last message of a room or group: its time and text, when it belongs there. The data
  // keeps every stored last-message id right, so the records' repair of a wrong one (a query for
  // the newest message) has no counterpart here.
  const auto lastChat = [&](BareRow& row, qint64 messageId, bool group) {
    // Fills time and preview only if the message names this row's room or group as its owner.
    // Otherwise, or when no message is found, the row keeps its stored time and hasLastMessage
    // stays false, which later decides whether some chats are listed.
    Statement* s = prepare(group ? sql::kReadGroupChat : sql::kReadChat);
    if (!s || !s->bind({messageId})) return fail("last message");
    if (s->step() == SQLITE_ROW) {
      const qint64 owner = s->column(group ? "group_id" : "chat_room_id");
      if (s->integer(owner) == row.id) {
        const std::optional<double> server = s->real(s->column("server_time"));
        // The server's time wins over the local one. If both are NULL, the row loses the stored
        // time it had.
        row.lastTime = server ? server : s->real(s->column("time"));
        row.preview = shownText(s->text(s->column("msg")));
        row.hasLastMessage = true;
        if (group) {
          // The sender's name for the group's preview line.
          const QString sender = s->text(s->column("owner"));
          s->reset();
          Statement* c = prepare(sql::kContactByName);
          if (!c || !c->bind({sender.toLower()})) return fail("sender");
          QString name = sender;
          if (c->step() == SQLITE_ROW) {
            const QString edited = c->text(c->column("edit_display_name"));
            name = edited.isEmpty() ? c->text(c->column("display_name")) : edited;
          }
          c->reset();
          row.preview = name + QStringLiteral(": ") + row.preview;
        }
      }
    }
    s->reset();
    return true;
  };

  // The shown messages of many ids, as the room lists read them: a batch of ids to a statement.
  static const std::string readChats = [] {
    // Built once and kept in a static string, because the cache finds the statement by this text's
    // address; a string built per call would have a new address each time.
    std::string text = sql::kReadChatsHead;
    for (int i = 0; i < sql::kReadChatsBatch; ++i) text += i == 0 ? "?" : ", ?";
    return text + sql::kReadChatsTail;
  }();
  struct Shown {
    qint64 room = 0;
    std::optional<double> time;
    QString preview;
  };
  const auto readShown = [&](const std::vector<qint64>& ids, QHash<qint64, Shown>& out) {
    // The last batch is filled up with NULLs, which equal no id, so a single statement serves
    // every length. One id more than the batch size makes two runs, the second with one real id
    // and NULLs for the rest. An empty list runs nothing.
    for (size_t at = 0; at < ids.size(); at += sql::kReadChatsBatch) {
      std::vector<Value> values;
      for (size_t i = at; i < at + sql::kReadChatsBatch; ++i) {
        if (i < ids.size())
          values.emplace_back(ids[i]);
        else
          values.emplace_back(std::monostate{});
      }
      Statement* s = prepare(readChats.c_str());
      if (!s || !s->bind(values)) return fail("last messages");
      const int cId = s->column("id"), cRoom = s->column("chat_room_id"), cServer = s->column("server_time"),
                cTime = s->column("time"), cMsg = s->column("msg");
      int rc;
      while ((rc = s->step()) == SQLITE_ROW) {
        const std::optional<double> server = s->real(cServer);
        out.insert(s->integer(cId), {s->integer(cRoom), server ? server : s->real(cTime), shownText(s->text(cMsg))});
      }
      s->reset();
      if (rc != SQLITE_DONE) return fail("last messages");
    }
    return true;
  };

  // Rooms of a join of Contact and ChatRoom (the draft list and the rooms with messages).
  const auto joinedRooms = [&](const char* text, bool avoidFavorite, std::vector<BareRow>& out) {
    Statement* s = prepare(text);
    if (!s || !s->bind({})) return fail("rooms");
    const int cRoom = s->column("RoomID"), cLast = s->column("last_msg_id"), cType = s->column("type"),
              cTime = s->column("last_update_time"), cInput = s->column("input_text"),
              cDraft = s->column("draft_server_time"), cContact = s->column("contact_id"),
              cFavorite = s->column("favorite"), cName = s->column("account_name"),
              cDisplay = s->column("display_name"), cEdited = s->column("edit_display_name");
    struct Pending {
      BareRow row;
      qint64 last;
      qint64 type;
    };
    std::vector<Pending> pending;
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
      if (s->isNull(cContact)) continue;
      Pending p;
      p.row.kind = 0;
      p.row.id = s->integer(cRoom);
      p.row.favorite = s->integer(cFavorite) != 0;
      p.row.lastTime = s->real(cTime);
      // A draft without a stored time counts as written now and so sorts among the newest drafts.
      // Groups take 0.0 in the same case and sort behind every draft with a positive time.
      if (holdsDraft(s->text(cInput))) p.row.draftTime = s->real(cDraft).value_or(nowSeconds());
      const QString edited = s->text(cEdited);
      p.row.name = edited.isEmpty() ? s->text(cDisplay) : edited;
      p.last = s->integer(cLast);
      p.type = s->integer(cType);
      if (avoidFavorite && p.row.favorite) continue;
      // These are the two type values that the favourite rooms are looked up with further down: 3
      // for account names starting with '@', 0 for others.
      if (p.type != 0 && p.type != 3) continue;
      if (s->text(cName).compare(login, Qt::CaseInsensitive) == 0) continue;
      pending.push_back(std::move(p));
    }
    s->reset();
    if (rc != SQLITE_DONE) return fail(text);
    // The message ids are collected after the row loop so that they can be read in batches instead
    // of one query per room. An id of -1 is left out and the row keeps its stored time.
    std::vector<qint64> lastIds;
    for (const Pending& p : pending)
      if (p.last != -1) lastIds.push_back(p.last);
    QHash<qint64, Shown> shown;
    if (!readShown(lastIds, shown)) return false;
    for (Pending& p : pending) {
      const auto it = p.last != -1 ? shown.constFind(p.last) : shown.constEnd();
      // A message that belongs to another room is ignored, as in lastChat.
      if (it != shown.constEnd() && it->room == p.row.id) {
        p.row.lastTime = it->time;
        p.row.preview = it->preview;
        p.row.hasLastMessage = true;
      }
      p.row.badge = roomUnread.value(p.row.id, 0);
      out.push_back(std::move(p.row));
    }
    return true;
  };

  // The favourite contacts' rooms, with their own badges.
  const auto favoriteRooms = [&](std::vector<BareRow>& out) {
    Statement* s = prepare(sql::kFavoriteContacts);
    if (!s || !s->bind({qint64{1}})) return fail("favourite contacts");
    struct Favorite {
      qint64 contactId;
      QString accountName;
      QString name;
    };
    std::vector<Favorite> favorites;
    const int cId = s->column("id"), cName = s->column("account_name"), cFriend = s->column("friend"),
              cDisplay = s->column("display_name"), cEdited = s->column("edit_display_name");
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
      const QString name = s->text(cName);
      // Contacts that are not friends are dropped unless their account name starts with '#'.
      if (s->integer(cFriend) == 0 && !name.startsWith(QLatin1Char('#'))) continue;
      if (name.compare(login, Qt::CaseInsensitive) == 0) continue;
      const QString edited = s->text(cEdited);
      favorites.push_back({s->integer(cId), name, edited.isEmpty() ? s->text(cDisplay) : edited});
    }
    s->reset();
    if (rc != SQLITE_DONE) return fail("favourite contacts");
    const char* unreadOne = options.withUndecrypted ? sql::kUnreadOneRoomWithUndecrypted : sql::kUnreadOneRoom;
    const char* albumOne = options.withUndecrypted ? sql::kAlbumUnreadOneRoomWithUndecrypted : sql::kAlbumUnreadOneRoom;
    for (const Favorite& f : favorites) {
      Statement* r = prepare(sql::kRoomByContact);
      const qint64 type = f.accountName.startsWith(QLatin1Char('@')) ? 3 : 0;
      if (!r || !r->bind({f.contactId, type})) return fail("favourite room");
      if (r->step() != SQLITE_ROW) {
        r->reset();
        error_ = "a favourite contact has no room";
        return false;
      }
      BareRow row;
      row.kind = 0;
      row.id = r->integer(r->column("id"));
      row.favorite = true;
      row.name = f.name;
      row.lastTime = r->real(r->column("last_update_time"));
      if (holdsDraft(r->text(r->column("input_text"))))
        row.draftTime = r->real(r->column("draft_server_time")).value_or(nowSeconds());
      const qint64 last = r->integer(r->column("last_msg_id"), -1);
      r->reset();
      if (last != -1 && !lastChat(row, last, false)) return false;
      if (!row.lastTime) row.lastTime = 0.0;
      for (const char* text : {unreadOne, albumOne}) {
        Statement* c = prepare(text);
        // The album statement takes two values, the room marker 0 and the id; the other takes the
        // id alone. Comparing the pointers tells which of the two is running.
        const std::vector<Value> values =
            text == albumOne ? std::vector<Value>{qint64{0}, row.id} : std::vector<Value>{row.id};
        if (!c || !c->bind(values)) return fail("favourite badge");
        if (c->step() == SQLITE_ROW) row.badge += c->integer(0);
        c->reset();
      }
      out.push_back(std::move(row));
    }
    return true;
  };

  // Groups: favourites and drafts (time default 0, named, joined and finished), with messages
  // (named, not favourite, joined, with a last message or the show mark), or not joined.
  enum class GroupList { FavoriteOrDraft, WithMessages, Unjoined };
  const auto groups = [&](const char* text, const std::vector<Value>& values, GroupList list,
                          std::vector<BareRow>& out) {
    Statement* s = prepare(text);
    if (!s || !s->bind(values)) return fail("groups");
    const int cId = s->column("id"), cLast = s->column("last_msg_id"), cTime = s->column("last_update_time"),
              cInput = s->column("input_text"), cDraft = s->column("draft_server_time"),
              cName = s->column("group_name"), cFavorite = s->column("favorite"), cShow = s->column("show"),
              cRelation = s->column("relation");
    struct Pending {
      BareRow row;
      std::optional<qint64> last;
      qint64 relation;
      bool show;
      bool named;
    };
    std::vector<Pending> pending;
    int rc;
    while ((rc = s->step()) == SQLITE_ROW) {
      Pending p;
      p.row.kind = 1;
      p.row.id = s->integer(cId);
      p.row.favorite = s->integer(cFavorite) != 0;
      p.row.lastTime = s->real(cTime);
      if (holdsDraft(s->text(cInput))) p.row.draftTime = s->real(cDraft).value_or(0.0);
      p.row.name = s->text(cName);
      p.named = !s->isNull(cName);
      p.last = s->optionalInteger(cLast);
      p.relation = s->integer(cRelation);
      p.show = s->integer(cShow) != 0;
      pending.push_back(std::move(p));
    }
    s->reset();
    if (rc != SQLITE_DONE) return fail(text);
    const double sendingExpiredBefore = nowSeconds() - GroupChat::kSendingGraceSeconds;
    for (Pending& p : pending) {
      // A NULL relation reads as 0 and therefore counts as not joined, just like -1.
      const bool joined = p.relation != -1 && p.relation != 0;
      // Groups not joined leave here before the name, badge and message steps, so even one without
      // a name is listed.
      if (list == GroupList::Unjoined) {
        out.push_back(std::move(p.row));
        continue;
      }
      if (list == GroupList::FavoriteOrDraft && !p.row.lastTime) p.row.lastTime = 0.0;
      if (!p.named || (list == GroupList::WithMessages && p.row.favorite)) continue;
      p.row.badge = groupUnread.value(p.row.id, 0);
      // Only the low 32 bits decide the sign: -1 and -2 are skipped, and so would 4294967295 be,
      // which becomes -1.
      if (p.last && static_cast<qint32>(*p.last) >= 0 && !lastChat(p.row, *p.last, true)) return false;
      if (list == GroupList::WithMessages) {
        Statement* e = prepare(sql::kGroupExpired);
        const std::vector<Value> values = {p.row.id,
                                           login,
                                           qint64{1},
                                           qint64{1},
                                           qint64{GroupChat::kTypeText},
                                           qint64{3},
                                           qint64{GroupChat::kTypeImage},
                                           qint64{2},
                                           qint64{GroupChat::kTypeVoice},
                                           qint64{4},
                                           qint64{GroupChat::kStatusUploadCancelled},
                                           qint64{GroupChat::kTypeVideo},
                                           qint64{2},
                                           qint64{GroupChat::kStatusUploadCancelled},
                                           qint64{GroupChat::kTypeFile},
                                           qint64{-1},
                                           qint64{GroupChat::kTypeGif},
                                           qint64{0},
                                           qint64{GroupChat::kTypeSticker},
                                           sendingExpiredBefore};
        if (!e || !e->bind(values)) return fail("expired check");
        const int expired = e->step();
        e->reset();
        // Finding a row or none makes no difference to the list; only an error stops the load.
        if (expired != SQLITE_ROW && expired != SQLITE_DONE) return fail("expired check");
      }
      if (!joined || (list == GroupList::FavoriteOrDraft && p.last && *p.last == -2)) continue;
      if (list == GroupList::WithMessages && !p.row.hasLastMessage && !p.show) continue;
      out.push_back(std::move(p.row));
    }
    return true;
  };

  std::vector<BareRow> draftGroups, draftRooms, favorRooms, favorGroups, groupRows, roomRows, unjoined;
  if (!options.disableDraftSync) {
    if (!groups(sql::kDraftGroups, {qint64{1}}, GroupList::FavoriteOrDraft, draftGroups) ||
        !joinedRooms(sql::kDraftRooms, false, draftRooms))
      return false;
  }
  if (!favoriteRooms(favorRooms) ||
      !groups(sql::kFavoriteGroups, {qint64{1}, qint64{1}}, GroupList::FavoriteOrDraft, favorGroups) ||
      !groups(sql::kGroupsAvoidFavorite, {}, GroupList::WithMessages, groupRows) ||
      !joinedRooms(sql::kRoomsAvoidFavorite, true, roomRows) ||
      !groups(sql::kUnjoinedGroups, {qint64{1}}, GroupList::Unjoined, unjoined))
    return false;

  // Not-joined groups, favourite rooms, favourite groups, groups, rooms; then the chats that
  // only hold a draft.
  QSet<qint64> roomIds, groupIds;
  const auto add = [&](BareRow& row) {
    (row.kind == 0 ? roomIds : groupIds).insert(row.id);
    rows.push_back(std::move(row));
  };
  for (auto* list : {&unjoined, &favorRooms, &favorGroups, &groupRows, &roomRows})
    for (BareRow& row : *list) add(row);
  // A draft chat is added only if it has no shown last message and its id is not listed yet, which
  // keeps each chat from appearing twice.
  for (BareRow& row : draftGroups)
    if (!row.hasLastMessage && !groupIds.contains(row.id)) add(row);
  for (BareRow& row : draftRooms)
    if (!row.hasLastMessage && !roomIds.contains(row.id)) add(row);

  // Chats equal in every key keep the order in which they were added. With drafts on, a chat with
  // a draft and last time 10 precedes one without a draft and last time 90; with disableDraftSync
  // the second comes first.
  std::stable_sort(rows.begin(), rows.end(), [&](const BareRow& a, const BareRow& b) {
    if (a.favorite != b.favorite) return a.favorite;
    if (!options.disableDraftSync) {
      const int d = compareDescending(a.draftTime, b.draftTime);
      if (d != 0) return d < 0;
    }
    return compareDescending(a.lastTime, b.lastTime) < 0;
  });
  return true;
}

void BareChatList::paint(const std::vector<BareRow>& rows, int count, QImage& image) {
  constexpr int kRow = 64;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont nameFont;
  nameFont.setPixelSize(15);
  QFont lineFont;
  lineFont.setPixelSize(13);
  const int width = image.width();
  // Stops at the shorter of count and the rows there are. Row 3 starts at 192; in an image 360
  // wide its name spans 66 to 286 and its time 290 to 350, so the two do not overlap.
  for (int i = 0; i < count && i < static_cast<int>(rows.size()); ++i) {
    const BareRow& row = rows[static_cast<size_t>(i)];
    const int top = i * kRow;
    // Set again for every row, because the previous one left the pen dark grey and the smaller
    // font selected.
    painter.setPen(Qt::black);
    painter.setFont(nameFont);
    painter.drawText(QRect(66, top + 10, width - 140, 20), Qt::AlignLeft | Qt::AlignVCenter, row.name);
    painter.setFont(lineFont);
    if (row.lastTime)
      painter.drawText(
          QRect(width - 70, top + 10, 60, 20), Qt::AlignRight | Qt::AlignVCenter,
          QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*row.lastTime)).toString(QStringLiteral("HH:mm")));
    painter.setPen(Qt::darkGray);
    painter.drawText(QRect(66, top + 34, width - 120, 20), Qt::AlignLeft | Qt::AlignVCenter, row.preview);
    if (row.badge > 0)
      painter.drawText(QRect(width - 50, top + 34, 40, 20), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(row.badge));
  }
}

}  // namespace bench
