/*
 * Fills an empty account database with contacts, rooms, groups and messages, and works out the
 * order in which a chat list should show them. writeAccountData() opens the keyed file and runs a
 * Writer inside one transaction; the Writer sends its rows through prepared Insert statements and
 * notes each listed chat in AccountData as its row succeeds. expectedOrder() later sorts those
 * notes without touching the database. Everything written derives from the sizes and loop
 * counters, so equal sizes give equal data. buildSearchIndex() is a separate step that goes
 * through the DataBaseManager.
 */
#include "AccountData.h"

#include <QElapsedTimer>
#include "../common/BareSql.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageSearchIndexer.h"

namespace bench {

// Gives 40 messages to each room (20000 / 500) and 50 to each group. With draftEvery at 37, rooms
// 5, 42, 79 and so on carry drafts, 14 in all, but among 20 groups only group 2 does.
ListSizes shortListSizes() {
  ListSizes s;
  s.rooms = 500;
  s.messages = 20000;
  s.groups = 20;
  s.groupMessages = 1000;
  s.favoriteRooms = 10;
  s.favoriteGroups = 2;
  s.draftEvery = 37;
  s.draftOnlyRooms = 3;
  s.draftOnlyGroups = 1;
  s.unjoinedGroups = 2;
  s.anonymousEvery = 5;
  return s;
}

// Gives 100 messages to each room and to each group. The draft step of 97 yields 104 rooms with
// drafts and three groups: 2, 99 and 196.
ListSizes fullListSizes() {
  ListSizes s;
  s.rooms = 10000;
  s.messages = 1000000;
  s.groups = 200;
  s.groupMessages = 20000;
  s.favoriteRooms = 25;
  s.favoriteGroups = 5;
  s.draftEvery = 97;
  s.draftOnlyRooms = 10;
  s.draftOnlyGroups = 2;
  s.unjoinedGroups = 5;
  s.anonymousEvery = 10;
  return s;
}

namespace {

constexpr double kBaseTime = 1765000000.0;
// Added to a message's time to give its server_time. The last times of rooms and groups with
// messages include it too, so they equal the server_time of the newest message.
constexpr double kServerDelay = 0.25;

// One prepared insert, reset after each row.
class Insert {
 public:
  // A failed prepare leaves the statement null; ok() must be checked before any value is bound.
  Insert(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Insert() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement twice.
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;
  bool ok() const { return stmt_ != nullptr; }

  Insert& integer(qint64 v) {
    // Values go in by position, so a chain must follow the order of the SQL's placeholders.
    // Results are OR-ed together, which lets run() check the whole chain at once; the mixed code
    // is good only for comparing with SQLITE_OK.
    rc_ |= sqlite3_bind_int64(stmt_, ++index_, v);
    return *this;
  }
  Insert& real(double v) {
    rc_ |= sqlite3_bind_double(stmt_, ++index_, v);
    return *this;
  }
  Insert& real(const std::optional<double>& v) {
    // A missing value binds NULL but still takes its position, so the values after it do not
    // shift.
    rc_ |= v ? sqlite3_bind_double(stmt_, ++index_, *v) : sqlite3_bind_null(stmt_, ++index_);
    return *this;
  }
  Insert& text(const QString& v) {
    // Only a null string becomes NULL; an empty one that is not null is stored as empty text. The
    // writers pass QString() for "no draft".
    if (v.isNull()) {
      rc_ |= sqlite3_bind_null(stmt_, ++index_);
    } else {
      const QByteArray bytes = v.toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `bytes` is gone
      // before run() steps the statement.
      rc_ |= sqlite3_bind_text(stmt_, ++index_, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    return *this;
  }
  // Runs the row; false (with the reason in `error`) when it failed.
  bool run(QString& error) {
    // SQLite would insert NULL for a placeholder left unbound, so a chain that is too short is
    // refused here instead of writing a wrong row.
    const bool bound = rc_ == SQLITE_OK && index_ == sqlite3_bind_parameter_count(stmt_);
    const bool done = bound && sqlite3_step(stmt_) == SQLITE_DONE;
    if (!done) error = bound ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("the values did not bind");
    // Done after failures too, so the next chain starts at the first placeholder with no old
    // values. The error text is read before this.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    index_ = 0;
    rc_ = SQLITE_OK;
    return done;
  }
  // The id belongs to the connection, not to this statement: read it before another Insert runs.
  qint64 lastId() const { return sqlite3_last_insert_rowid(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int index_ = 0;
  int rc_ = SQLITE_OK;
};

QString draftJson(const QString& chat) {
  return QStringLiteral("{\"type\":0,\"text\":\"A draft long enough to be kept, for %1\"}").arg(chat);
}

QString messageJson(int i, const QString& chat) {
  return QStringLiteral("{\"msg\":\"Message %1 in %2, a line of ordinary chat text\"}").arg(i).arg(chat);
}

// A permutation of 0..n-1 (the multiplier shares no factor with the sizes used), so that the
// chats' last times do not follow their ids.
int spread(int i, int n, int multiplier) {
  // With n = 500 and multiplier 7919, i = 1 gives 419 and i = 2 gives 338. The product is taken in
  // 64 bits so that larger sizes do not overflow.
  return static_cast<int>((static_cast<qint64>(i) * multiplier) % n);
}

int share(int total, int parts, int part) {
  // The first total % parts parts get one more: 7 over 3 gives 3, 2, 2. The parts always add up to
  // the total; `parts` must not be zero.
  return total / parts + (part < total % parts ? 1 : 0);
}

const char kInsertContact[] =
    "INSERT INTO Contact (id, account_name, display_name, favorite, friend, block) VALUES(?, ?, ?, ?, ?, 0)";
const char kInsertRoom[] =
    "INSERT INTO ChatRoom (id, last_update_time, input_text, last_msg_id, type, contact_id, draft_server_time, show) "
    "VALUES(?, ?, ?, ?, 0, ?, ?, 0)";
const char kInsertMessage[] =
    "INSERT INTO Message (status, read_count, msg, owner, chat_room_id, time, msg_type, show, server_time, global_id, "
    "from_device, hash_type, unique_id, send_time) VALUES(?, ?, ?, ?, ?, ?, 0, 1, ?, ?, ?, 1, ?, ?)";
const char kInsertGroup[] =
    "INSERT INTO GroupInfo (id, last_update_time, input_text, last_msg_id, group_name, favorite, show, status, "
    "relation, type, draft_server_time, member_count) VALUES(?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 40)";
const char kInsertGroupMessage[] =
    "INSERT INTO GroupMessage (status, read_count, msg, owner, group_id, time, msg_type, show, server_time, global_id, "
    "from_device, hash_type, receiver, unique_id, send_time) VALUES(?, ?, ?, ?, ?, ?, 0, 1, ?, ?, ?, 1, '*', ?, ?)";

// Built by aggregate initialization: the first five members come from the caller, in this order,
// and the statements are prepared from `db`, which must therefore stay declared before them. The
// references mean that a Writer must not outlive the arguments it was given.
struct Writer {
  sqlite3* db;
  const QString& account;
  const ListSizes& sizes;
  AccountData& data;
  QString& error;
  Insert contact{db, kInsertContact};
  Insert room{db, kInsertRoom};
  Insert message{db, kInsertMessage};
  Insert group{db, kInsertGroup};
  Insert groupMessage{db, kInsertGroupMessage};
  // One counter for room and group messages alike, so no global id repeats across the two tables.
  // It is raised before use; the first id is 1000001.
  qint64 globalId = 1000000;

  bool prepared() {
    for (const Insert* i : {&contact, &room, &message, &group, &groupMessage}) {
      if (!i->ok()) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
      }
    }
    return true;
  }

  // A room's messages: every third one the account's own, the last `unread` the peer's, unread.
  // Answers the last row's id.
  std::optional<qint64> writeMessages(qint64 roomId, const QString& peer, int count, int unread, double offset) {
    const QString chat = QStringLiteral("room %1").arg(roomId);
    for (int i = 0; i < count; ++i) {
      // With count 40 and unread 5, messages 35 to 39 are unread. Being unread rules out being the
      // account's own, so 1, 4, 7 and on to 34 are its own.
      const bool isUnread = i >= count - unread;
      const bool own = !isUnread && i % 3 == 1;
      const double time = kBaseTime + i * 60.0 + offset;
      message.integer(own ? 2 : 0)
          .integer(isUnread ? 0 : 1)
          .text(messageJson(i, chat))
          .text(own ? account : peer)
          .integer(roomId)
          .real(time)
          .real(time + kServerDelay)
          .integer(++globalId)
          .integer(own ? 1 : 0)
          .text(QStringLiteral("c-%1-%2").arg(roomId).arg(i))
          .real(time - 0.5);
      if (!message.run(error)) return std::nullopt;
    }
    data.messages += count;
    data.unread += unread;
    return message.lastId();
  }

  bool writeRooms() {
    // Spaces the favorites evenly: 500 rooms with 10 favorites give a step of 50, so rooms 3, 53
    // and on to 453 are chosen. A step of 3 or less would choose none, as the remainder could
    // never be 3.
    const int step = std::max(1, sizes.rooms / std::max(1, sizes.favoriteRooms));
    for (int r = 0; r < sizes.rooms; ++r) {
      const qint64 id = 1 + r;
      const QString peer = QStringLiteral("peer%1").arg(r, 5, 10, QLatin1Char('0'));
      const bool favorite = r % step == 3 && r / step < sizes.favoriteRooms;
      contact.integer(id).text(peer).text(QStringLiteral("Peer %1").arg(r)).integer(favorite ? 1 : 0).integer(1);
      if (!contact.run(error)) return false;
      const int count = share(sizes.messages, sizes.rooms, r);
      // Every fifth room may have unread messages, in varying number: room 5 has 5, room 10 has 1,
      // and rooms 0 and 45 have none. The count of messages is the cap.
      const int unread = r % 5 == 0 ? std::min(count, r % 9) : 0;
      // Chats with more messages end later; within that, the spread decides (under 60 s).
      const double offset = spread(r, sizes.rooms, 7919) * 0.001;
      // Messages go in before their room, because the room's row stores the id of the last one.
      const std::optional<qint64> last = writeMessages(id, peer, count, unread, offset);
      if (!last) return false;
      const double lastTime = kBaseTime + (count - 1) * 60.0 + offset + kServerDelay;
      const bool draft = sizes.draftEvery > 0 && r % sizes.draftEvery == 5;
      // Lies far beyond the message times of the sizes above, so a draft's time cannot be mistaken
      // for a message's. Later rooms have later drafts.
      const std::optional<double> draftTime = draft ? std::optional<double>(kBaseTime + 1e6 + r * 0.001) : std::nullopt;
      room.integer(id)
          .real(lastTime)
          .text(draft ? draftJson(peer) : QString())
          .integer(*last)
          .integer(id)
          .real(draftTime);
      if (!room.run(error)) return false;
      data.chats.push_back({0, id, favorite, draftTime, lastTime, unread, false});
    }
    for (int d = 0; d < sizes.draftOnlyRooms; ++d) {
      const qint64 id = 1 + sizes.rooms + d;
      const QString peer = QStringLiteral("draftpeer%1").arg(d);
      contact.integer(id).text(peer).text(QStringLiteral("Draft Peer %1").arg(d)).integer(0).integer(1);
      if (!contact.run(error)) return false;
      // Earlier than any message, while the draft time is later than that of every room with
      // messages: the place in the list depends on whether drafts count.
      const double lastTime = kBaseTime - 300000.0 + d;
      const double draftTime = kBaseTime + 2e6 + d;
      room.integer(id).real(lastTime).text(draftJson(peer)).integer(-1).integer(id).real(draftTime);
      if (!room.run(error)) return false;
      data.chats.push_back({0, id, false, draftTime, lastTime, 0, true});
    }
    // The account's own room: it has messages, and the list leaves it out.
    const qint64 self = 1 + sizes.rooms + sizes.draftOnlyRooms;
    contact.integer(self).text(account).text(QStringLiteral("Me")).integer(0).integer(0);
    if (!contact.run(error)) return false;
    // The account is its own peer here, so it owns all five messages. They are added to
    // data.messages, which ends up five above sizes.messages, but the room is not noted in
    // data.chats.
    const std::optional<qint64> last = writeMessages(self, account, 5, 0, 0.0005);
    if (!last) return false;
    room.integer(self).real(kBaseTime + 4 * 60.0).text(QString()).integer(*last).integer(self).real(std::nullopt);
    return room.run(error);
  }

  bool writeGroups() {
    const int step = std::max(1, sizes.groups / std::max(1, sizes.favoriteGroups));
    for (int g = 0; g < sizes.groups; ++g) {
      const qint64 id = 1 + g;
      const QString name = QStringLiteral("Group %1").arg(g, 4, 10, QLatin1Char('0'));
      const int count = share(sizes.groupMessages, sizes.groups, g);
      // Group 0 has 1 unread, group 3 has 4, group 6 has 3 and group 9 has 2.
      const int unread = g % 3 == 0 ? std::min(count, 1 + g % 4) : 0;
      // Room offsets are whole thousandths; the extra 0.0003 keeps a group from tying with a room.
      const double offset = spread(g, sizes.groups, 31) * 0.001 + 0.0003;
      for (int i = 0; i < count; ++i) {
        const bool isUnread = i >= count - unread;
        const bool own = !isUnread && i % 4 == 1;
        const double time = kBaseTime + i * 60.0 + offset;
        groupMessage.integer(own ? 2 : 0)
            .integer(isUnread ? 0 : 1)
            .text(messageJson(i, name))
            .text(own ? account : QStringLiteral("member%1").arg((i * 7 + g) % 40))
            .integer(id)
            .real(time)
            .real(time + kServerDelay)
            .integer(++globalId)
            .integer(own ? 1 : 0)
            .text(QStringLiteral("g-%1-%2").arg(id).arg(i))
            .real(time - 0.5);
        if (!groupMessage.run(error)) return false;
      }
      data.groupMessages += count;
      data.unread += unread;
      // A group without messages must not take lastId(), which would be the id of some other row;
      // it stores -1.
      const std::optional<qint64> last = count > 0 ? std::optional<qint64>(groupMessage.lastId()) : std::nullopt;
      const double lastTime = kBaseTime + (count - 1) * 60.0 + offset + kServerDelay;
      const bool favorite = g % step == 1 && g / step < sizes.favoriteGroups;
      const bool draft = sizes.draftEvery > 0 && g % sizes.draftEvery == 2;
      const std::optional<double> draftTime = draft ? std::optional<double>(kBaseTime + 1e6 + 0.5 + g) : std::nullopt;
      const bool anonymous = sizes.anonymousEvery > 0 && g % sizes.anonymousEvery == 4;
      group.integer(id)
          .real(lastTime)
          .text(draft ? draftJson(name) : QString())
          .integer(last.value_or(-1))
          .text(name)
          .integer(favorite ? 1 : 0)
          .integer(1)
          .integer(1)
          .integer(anonymous ? 1 : 0)
          .real(draftTime);
      if (!group.run(error)) return false;
      data.chats.push_back({1, id, favorite, draftTime, lastTime, unread, false});
    }
    // These have neither messages nor a draft, yet are noted with draftOnly false, so
    // expectedOrder() keeps them under both settings. Their times put them behind the groups with
    // messages.
    for (int u = 0; u < sizes.unjoinedGroups; ++u) {
      const qint64 id = 1 + sizes.groups + u;
      const double lastTime = kBaseTime - 100000.0 + u;
      group.integer(id)
          .real(lastTime)
          .text(QString())
          .integer(-1)
          .text(QStringLiteral("Invitation %1").arg(u))
          .integer(0)
          .integer(0)
          .integer(0)
          .integer(u % 2)
          .real(std::nullopt);
      if (!group.run(error)) return false;
      data.chats.push_back({1, id, false, std::nullopt, lastTime, 0, false});
    }
    for (int d = 0; d < sizes.draftOnlyGroups; ++d) {
      const qint64 id = 1 + sizes.groups + sizes.unjoinedGroups + d;
      const QString name = QStringLiteral("Draft Group %1").arg(d);
      const double lastTime = kBaseTime - 200000.0 + d;
      // The extra 100 sets these drafts apart from those of the draft-only rooms, which start at
      // the same 2e6.
      const double draftTime = kBaseTime + 2e6 + 100.0 + d;
      group.integer(id)
          .real(lastTime)
          .text(draftJson(name))
          .integer(-1)
          .text(name)
          .integer(0)
          .integer(1)
          .integer(1)
          .integer(0)
          .real(draftTime);
      if (!group.run(error)) return false;
      data.chats.push_back({1, id, false, draftTime, lastTime, 0, true});
    }
    return true;
  }
};

}  // namespace

bool writeAccountData(const QString& path, const QByteArray& passPhrase, const QString& account, const ListSizes& sizes,
                      AccountData& data, QString& error) {
  sqlite3* db = sqlOpenKeyed(path, passPhrase, error);
  if (!db) return false;
  bool ok = false;
  {
    // The inner block ends the Writer, and so finalizes its statements, before the connection is
    // closed.
    Writer w{db, account, sizes, data, error};
    // A large page cache keeps the many message indexes in memory while they grow; this writer's
    // own durability does not matter (the file is the run's scratch).
    ok = sqlExec(db, "PRAGMA cache_size = -131072", error) && sqlExec(db, "PRAGMA synchronous = OFF", error);
    // The ids written start at 1 and data.chats must describe the whole list, so existing rows
    // would clash or go unnoted.
    if (ok &&
        (sqlScalar(db, "SELECT count(*) FROM Contact") != 0 || sqlScalar(db, "SELECT count(*) FROM ChatRoom") != 0 ||
         sqlScalar(db, "SELECT count(*) FROM GroupInfo") != 0)) {
      error = QStringLiteral("the fresh account already holds contacts, rooms or groups");
      ok = false;
    }
    ok = ok && w.prepared() && sqlExec(db, "BEGIN", error);
    ok = ok && w.writeRooms() && w.writeGroups();
    ok = ok && sqlExec(db, "COMMIT", error);
    // The result is ignored, so the first reason stays in `error` and a rollback without an open
    // transaction does no harm. The totals and chats already added to `data` are not undone; after
    // false they do not match the file.
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  return ok;
}

std::vector<ExpectedChat> expectedOrder(const AccountData& data, bool disableDraftSync) {
  std::vector<ExpectedChat> chats;
  for (const ExpectedChat& c : data.chats)
    if (!(disableDraftSync && c.draftOnly)) chats.push_back(c);
  // Compares for newest first: negative puts `a` ahead, and a value goes before none.
  const auto descending = [](const std::optional<double>& a, const std::optional<double>& b) {
    if (a && b) return *a > *b ? -1 : (*a < *b ? 1 : 0);
    return a ? -1 : (b ? 1 : 0);
  };
  // Favorites lead; then, unless draft sync is disabled, chats with drafts by draft time; then the
  // last time. A draft thus lifts an old chat above one with newer messages. Full ties keep the
  // order of writing, rooms before groups.
  std::stable_sort(chats.begin(), chats.end(), [&](const ExpectedChat& a, const ExpectedChat& b) {
    if (a.favorite != b.favorite) return a.favorite;
    if (!disableDraftSync) {
      const int d = descending(a.draftTime, b.draftTime);
      if (d != 0) return d < 0;
    }
    return descending(a.lastTime, b.lastTime) < 0;
  });
  return chats;
}

// The time covers opening the account's database as well as draining the indexer. `seconds` is set
// only on success.
bool buildSearchIndex(const QString& account, double& seconds, QString& error) {
  QElapsedTimer timer;
  timer.start();
  DataBaseManager& manager = DataBaseManager::instance();
  if (!manager.getDBQueueWithAccountName(account)) {
    error = QStringLiteral("the account database did not open");
    return false;
  }
  const auto indexer = manager.searchIndexerWithAccountName(account);
  if (!indexer || !indexer->drain()) {
    error = QStringLiteral("the search index of the account was not built");
    return false;
  }
  seconds = timer.nsecsElapsed() / 1e9;
  return true;
}

}  // namespace bench
