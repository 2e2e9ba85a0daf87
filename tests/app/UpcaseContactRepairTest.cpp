// The start-up repair of contacts stored under names with capital letters, on a real keyed
// account database.
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "app/UpcaseContactRepair.h"
#include "core/database/ResultSet.h"
#include "core/rooms/Contact.h"

using database::Connection;

namespace {

struct ContactRow {
  QString name;
  bool isFriend = true;
  bool mute = false;
  bool favorite = false;
  QVariant remark = QVariant();
  QVariant bubble = QVariant();
};

qint64 addContact(Connection& db, const ContactRow& r) {
  EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, mute, "
                                              "favorite, remark, text_bubble_color) VALUES (?, 'd', ?, ?, ?, ?, ?)"),
                               {r.name, r.isFriend, r.mute, r.favorite, r.remark, r.bubble}));
  return db.lastInsertRowId();
}

qint64 addRoom(Connection& db, qint64 contactId, qint64 type, double lastUpdate) {
  EXPECT_TRUE(db.executeUpdate(
      QStringLiteral("INSERT INTO ChatRoom (type, contact_id, last_update_time, show) VALUES (?, ?, ?, 1)"),
      {type, contactId, lastUpdate}));
  return db.lastInsertRowId();
}

void addMessage(Connection& db, qint64 roomId, const QString& text) {
  EXPECT_TRUE(db.executeUpdate(
      QStringLiteral("INSERT INTO Message (chat_room_id, msg, owner, msg_type, show) VALUES (?, ?, 'me', 1, 1)"),
      {roomId, text}));
}

struct Found {
  qint64 id = -1;
  bool isFriend = false;
  bool mute = false;
  bool favorite = false;
  QString remark;
  qint64 bubble = 0;
};

// Every contact row with the name, compared exactly.
QList<Found> rowsNamed(Connection& db, const QString& name) {
  QList<Found> out;
  database::ResultSet rs = db.executeQuery(
      QStringLiteral(
          "SELECT id, friend, mute, favorite, remark, text_bubble_color FROM Contact WHERE account_name = ?"),
      {name});
  while (rs.next()) {
    out.append({rs.longLongIntForColumn(QStringLiteral("id")), rs.intForColumn(QStringLiteral("friend")) != 0,
                rs.intForColumn(QStringLiteral("mute")) != 0, rs.intForColumn(QStringLiteral("favorite")) != 0,
                rs.stringForColumn(QStringLiteral("remark")),
                rs.longLongIntForColumn(QStringLiteral("text_bubble_color"))});
  }
  return out;
}

qint64 scalar(Connection& db, const QString& sql, const QVariantList& args = {}) {
  database::ResultSet rs = db.executeQuery(sql, args);
  return rs.next() ? rs.longLongIntForColumn(0) : -1;
}

}  // namespace

class UpcaseContactRepairTest : public recordtest::SignedInTest {};

// A contact alone under its capitalised name keeps its row, rooms, messages and settings under
// the lower-case name, and the next launch finds nothing left to repair.
TEST_F(UpcaseContactRepairTest, RekeysALoneContactKeepingItsRoomsAndMessages) {
  qint64 contact = 0;
  qint64 room = 0;
  qint64 secret = 0;
  inDB([&](Connection& db) {
    contact = addContact(db, {QStringLiteral("Alice.W"), true, true, true, QStringLiteral("from work"), 7});
    room = addRoom(db, contact, 0, 100);
    secret = addRoom(db, contact, 1, 90);
    addMessage(db, room, QStringLiteral("hello"));
    addMessage(db, secret, QStringLiteral("quiet"));
  });

  app::fixUpcaseContactDBIssue();

  inDB([&](Connection& db) {
    EXPECT_TRUE(rowsNamed(db, QStringLiteral("Alice.W")).isEmpty());
    const QList<Found> rows = rowsNamed(db, QStringLiteral("alice.w"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, contact);
    EXPECT_TRUE(rows[0].isFriend);
    EXPECT_TRUE(rows[0].mute);
    EXPECT_TRUE(rows[0].favorite);
    EXPECT_EQ(rows[0].remark, QStringLiteral("from work"));
    EXPECT_EQ(rows[0].bubble, 7);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ChatRoom WHERE contact_id = ?"), {contact}), 2);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Message WHERE chat_room_id IN (?, ?)"), {room, secret}),
              2);
  });
  EXPECT_TRUE(Contact::listUpperContacts().isEmpty());

  // A second launch changes nothing.
  app::fixUpcaseContactDBIssue();
  inDB([&](Connection& db) {
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Contact")), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ChatRoom")), 2);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Message")), 2);
  });
}

// Beside an existing lower-case row, the two merge into that row: the lower-case row's rooms
// take the other's messages, a room only the capitalised row had moves over, and settings the
// lower-case row lacks come from the other.
TEST_F(UpcaseContactRepairTest, MergesIntoAnExistingLowerCaseRow) {
  qint64 lower = 0;
  qint64 lowerRoom = 0;
  qint64 upperSecret = 0;
  inDB([&](Connection& db) {
    const qint64 upper = addContact(db, {QStringLiteral("BOB"), true, true, false, QStringLiteral("old"), 3});
    lower = addContact(db, {QStringLiteral("bob"), false, false, true});
    const qint64 upperRoom = addRoom(db, upper, 0, 200);
    upperSecret = addRoom(db, upper, 1, 50);
    lowerRoom = addRoom(db, lower, 0, 100);
    addMessage(db, upperRoom, QStringLiteral("older history"));
    addMessage(db, upperSecret, QStringLiteral("secret"));
    addMessage(db, lowerRoom, QStringLiteral("newer"));
  });

  app::fixUpcaseContactDBIssue();

  inDB([&](Connection& db) {
    EXPECT_TRUE(rowsNamed(db, QStringLiteral("BOB")).isEmpty());
    const QList<Found> rows = rowsNamed(db, QStringLiteral("bob"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, lower);
    EXPECT_TRUE(rows[0].isFriend);
    EXPECT_TRUE(rows[0].mute);
    EXPECT_TRUE(rows[0].favorite);
    EXPECT_EQ(rows[0].remark, QStringLiteral("old"));
    EXPECT_EQ(rows[0].bubble, 3);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Contact")), 1);
    // One room of each type, all on the merged row.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ChatRoom")), 2);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT id FROM ChatRoom WHERE contact_id = ? AND type = 0"), {lower}),
              lowerRoom);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT id FROM ChatRoom WHERE contact_id = ? AND type = 1"), {lower}),
              upperSecret);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Message WHERE chat_room_id = ?"), {lowerRoom}), 2);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM Message WHERE chat_room_id = ?"), {upperSecret}), 1);
    // The merged room is as recent as the more recent of the two.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT last_update_time FROM ChatRoom WHERE id = ?"), {lowerRoom}), 200);
  });
}

// Nothing to repair leaves the database alone.
TEST_F(UpcaseContactRepairTest, LowerCaseContactsAreLeftAlone) {
  inDB([&](Connection& db) {
    const qint64 c = addContact(db, {QStringLiteral("carol")});
    addRoom(db, c, 0, 10);
  });
  app::fixUpcaseContactDBIssue();
  inDB([&](Connection& db) {
    EXPECT_EQ(rowsNamed(db, QStringLiteral("carol")).size(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ChatRoom")), 1);
  });
}
