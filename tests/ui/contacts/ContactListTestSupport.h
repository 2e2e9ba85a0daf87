/*
 * Gives contact list tests an account database in which they can plant contacts and groups
 * directly as table rows. A test fills a Person or Group with just the fields it cares about and
 * passes it to the fixture, which inserts it through inDB and returns the new row id. Nothing here
 * tells the list about the new rows, so a test adds them before opening the list or announces the
 * change itself.
 */
#pragma once
// Fixture of the contact list tests: the room tests' signed-in account with helpers that write
// contacts and groups as plain rows, with the columns the contact tab sorts them by.
#include <QDateTime>
#include <QVariant>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "ui/contacts/ContactListLater.h"

namespace contactlisttest {

// Fractional seconds, the unit of confirm_date, so now() - 60 is one minute ago.
inline double now() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

struct Person {
  QString name = QString();
  bool isFriend = true;
  bool favorite = false;
  bool block = false;
  QVariant confirmDate = QVariant();  // seconds since 1970; NULL when unset
  // Left null, this and the next two fields are stored as SQL NULL rather than as empty text.
  QString editName = QString();
  QString remark = QString();
  QString status = QString();
};

struct Group {
  QString name = QString();
  int relation = 1;
  int type = 0;
  int official = 0;
  qint64 lastMsg = -1;
  QVariant confirmDate = QVariant();
  bool favorite = false;
  int status = 1;
  int memberCount = 3;
  int newInvite = 0;
};

class ContactListTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    // Cleared before and after each test so that nothing set through it carries over into the next
    // one.
    contactlistlater::setLater({});
  }
  void TearDown() override {
    contactlistlater::setLater({});
    roomtest::ChatRoomTest::TearDown();
  }

  qint64 addPerson(const Person& p) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, favorite, block, confirm_date, "
                         "edit_display_name, remark, status_message) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {p.name, p.name + QStringLiteral("-display"), p.isFriend ? 1 : 0, p.favorite ? 1 : 0, p.block ? 1 : 0,
           p.confirmDate, p.editName.isNull() ? QVariant() : QVariant(p.editName),
           p.remark.isNull() ? QVariant() : QVariant(p.remark), p.status.isNull() ? QVariant() : QVariant(p.status)}));
      // Read right after the insert and on the same connection, since a later insert there would
      // replace the value.
      id = db.lastInsertRowId();
    });
    return id;
  }

  qint64 addGroup(const Group& g) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (group_name, relation, type, official_group, last_msg_id, "
                         "confirm_date, favorite, status, member_count, new_invite) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?)"),
          {g.name, g.relation, g.type, g.official, g.lastMsg, g.confirmDate, g.favorite ? 1 : 0, g.status,
           g.memberCount, g.newInvite}));
      id = db.lastInsertRowId();
    });
    return id;
  }
};

}  // namespace contactlisttest
