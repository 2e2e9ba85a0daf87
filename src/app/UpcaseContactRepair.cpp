/*
 * Takes the contacts that listUpperContacts returns and re-keys each to its lower-case account
 * name, merging it into a contact already stored under that name. In a merge, repairContact moves
 * the chat rooms first, then the settings, then the keys; in both cases it ends with the tables
 * that hold the name itself. Helpers report failure by returning false, which is passed up until
 * fixUpcaseContactDBIssue rolls that contact's transaction back.
 */
#include "app/UpcaseContactRepair.h"

#include <QList>
#include <optional>

#include "core/database/DataBaseManager.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"

using database::Connection;

namespace app {
namespace {

// Tables whose rows belong to a one-to-one room through its id.
struct RoomTable {
  const char* table;
  const char* column;
};
constexpr RoomTable kRoomTables[] = {
    {"Message", "chat_room_id"},
    {"FeedbackMessge", "chatroom_id"},
    {"ScheduleMessage", "chatroom_id"},
    {"ReminderMessage", "chatroom_id"},
};

std::optional<qint64> rowIdOf(Connection& db, const QString& sql, const QVariantList& args) {
  database::ResultSet rs = db.executeQuery(sql, args);
  if (!rs.next()) return std::nullopt;
  return rs.longLongIntForColumn(0);
}

// Moves every row of the room `from` into the room `into`, which becomes as recent as the more
// recent of the two, then removes `from`.
bool mergeRoom(Connection& db, qint64 from, qint64 into) {
  for (const RoomTable& t : kRoomTables) {
    // A table this database does not have is skipped instead of failing the merge.
    if (!db.tableExists(QString::fromLatin1(t.table))) continue;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                            .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.column));
    if (!db.executeUpdate(sql, {into, from})) return false;
  }
  // An UPDATE computes its new values from the old row, so last_msg_id is still chosen by the old
  // time. With times 200 in `from` and 100 in `into`, the room takes the message id of `from` and
  // time 200; at equal times it keeps its own. A room shown in either row stays shown.
  return db.executeUpdate(
             QStringLiteral("UPDATE ChatRoom SET last_msg_id = CASE WHEN IFNULL((SELECT last_update_time FROM ChatRoom "
                            "WHERE id = ?), 0) > IFNULL(last_update_time, 0) THEN (SELECT last_msg_id FROM ChatRoom "
                            "WHERE id = ?) ELSE last_msg_id END, last_update_time = MAX(IFNULL(last_update_time, 0), "
                            "IFNULL((SELECT last_update_time FROM ChatRoom WHERE id = ?), 0)), show = (IFNULL(show, 0) "
                            "OR IFNULL((SELECT show FROM ChatRoom WHERE id = ?), 0)) WHERE id = ?"),
             {from, from, from, from, into}) &&
         db.executeUpdate(QStringLiteral("DELETE FROM ChatRoom WHERE id = ?"), {from});
}

// The lower-case row keeps what it has and takes the capitalised row's choices where it has none.
bool mergeSettings(Connection& db, qint64 from, qint64 into) {
  static const char* const kFlags[] = {"friend", "favorite", "mute", "block", "burn_msg_switch", "have_key"};
  static const char* const kValues[] = {"edit_display_name",
                                        "remark",
                                        "customId",
                                        "bg_key",
                                        "dark_bg_key",
                                        "text_bubble_color",
                                        "msg_delete_time",
                                        "read_to_delete_second",
                                        "keep_mute_millisecond"};
  // Each SET expression holds one question mark, filled with `from`; the arguments must be
  // appended in the same order, with `into` last for the WHERE. That makes 6 + 9 times `from`,
  // then `into`.
  QStringList sets;
  QVariantList args;
  // Flags are joined with OR: a contact muted or blocked under either name stays so.
  for (const char* c : kFlags) {
    sets.append(QStringLiteral("%1 = (IFNULL(%1, 0) OR IFNULL((SELECT %1 FROM Contact WHERE id = ?), 0))")
                    .arg(QString::fromLatin1(c)));
    args.append(from);
  }
  // NULL, an empty text and 0 all count as no choice. A remark of '' takes the other row's remark,
  // while a msg_delete_time of 60 is kept even if the other row says 30.
  for (const char* c : kValues) {
    sets.append(QStringLiteral("%1 = CASE WHEN %1 IS NULL OR %1 = '' OR %1 = 0 THEN (SELECT %1 FROM Contact WHERE id "
                               "= ?) ELSE %1 END")
                    .arg(QString::fromLatin1(c)));
    args.append(from);
  }
  args.append(into);
  return db.executeUpdate(QStringLiteral("UPDATE Contact SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                          args);
}

// Re-keys one contact row to the lower-case name, merging into a row already under it.
bool repairContact(Connection& db, qint64 id, const QString& name) {
  const QString lower = name.toLower();
  // The contact's own id is excluded, so only another row can be the merge target; with several,
  // the lowest id is taken.
  const std::optional<qint64> existing = rowIdOf(
      db, QStringLiteral("SELECT id FROM Contact WHERE account_name = ? AND id <> ? ORDER BY id LIMIT 1"), {lower, id});
  if (!existing) {
    if (!db.executeUpdate(QStringLiteral("UPDATE Contact SET account_name = ? WHERE id = ?"), {lower, id}))
      return false;
  } else {
    const qint64 into = *existing;
    database::ResultSet rooms =
        db.executeQuery(QStringLiteral("SELECT id, type FROM ChatRoom WHERE contact_id = ? ORDER BY id"), {id});
    // Collected in full first, because the loop below updates and deletes rows of the table this
    // query reads.
    QList<std::pair<qint64, qint64>> moving;
    while (rooms.next()) {
      moving.append(
          {rooms.longLongIntForColumn(QStringLiteral("id")), rooms.longLongIntForColumn(QStringLiteral("type"))});
    }
    for (const auto& [room, type] : moving) {
      // Looked up anew for each room. If the target contact has no room of type 1 and this one has
      // two, the first is re-pointed and then serves as the target for the second.
      const std::optional<qint64> target =
          rowIdOf(db, QStringLiteral("SELECT id FROM ChatRoom WHERE contact_id = ? AND type = ? ORDER BY id LIMIT 1"),
                  {into, type});
      const bool ok =
          target ? mergeRoom(db, room, *target)
                 : db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET contact_id = ? WHERE id = ?"), {into, room});
      if (!ok) return false;
    }
    // Must run before the DELETE below, since its subqueries read the settings from the row with
    // this id.
    if (!mergeSettings(db, id, into)) return false;
    if (!db.executeUpdate(QStringLiteral("UPDATE ContactKey SET contact_id = ? WHERE contact_id = ?"), {into, id}) ||
        !db.executeUpdate(QStringLiteral("DELETE FROM Contact WHERE id = ?"), {id})) {
      return false;
    }
  }
  // Rows that name the account rather than point at the contact row; a post-quantum secret
  // already kept under the lower-case name is the current one.
  const bool pqExists =
      rowIdOf(db, QStringLiteral("SELECT id FROM ContactPQKey WHERE contact_name = ? LIMIT 1"), {lower}).has_value();
  const bool pqDone =
      pqExists ? db.executeUpdate(QStringLiteral("DELETE FROM ContactPQKey WHERE contact_name = ?"), {name})
               : db.executeUpdate(QStringLiteral("UPDATE ContactPQKey SET contact_name = ? WHERE contact_name = ?"),
                                  {lower, name});
  return pqDone &&
         db.executeUpdate(QStringLiteral("UPDATE TagContact SET user_name = ? WHERE user_name = ?"), {lower, name}) &&
         db.executeUpdate(QStringLiteral("UPDATE Message SET owner = ? WHERE owner = ?"), {lower, name});
}

}  // namespace

void fixUpcaseContactDBIssue() {
  const QList<ContactPtr> contacts = Contact::listUpperContacts();
  if (contacts.isEmpty()) return;
  std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return;
  for (const ContactPtr& contact : contacts) {
    if (!contact->contactId()) continue;
    DLogInfo("fix upcase user %@", contact->accountName);
    // One transaction per contact: a failure leaves that contact as it was.
    queue->inTransaction([&](Connection& db, bool& rollback) {
      // The loop goes on after a failure, so one contact that cannot be repaired does not hold up
      // the others.
      rollback = !repairContact(db, *contact->contactId(), contact->accountName);
      if (rollback) DLogError("fix upcase user failed %@", contact->accountName);
    });
  }
  // Set after the loop, also when some contacts were rolled back.
  DataBaseManager::instance().setContactDataUpdate(true);
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

}  // namespace app
