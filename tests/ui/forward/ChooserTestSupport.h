/*
 * Supplies two ways to feed the chooser's code. Rule tests build records in memory with person,
 * group and room, and compare lists as the plain strings that names returns. Database tests derive
 * from ChooserDatabaseTest, insert rows through inDB and then call loadedChooser. Rows belong
 * before that call, because it starts the load and returns once a load has been counted.
 */
#pragma once
// Fixture of the chooser tests: the signed-in account with contacts, groups and chats written as
// plain rows, in-memory records for the rule tests, and a chooser that has finished loading.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/forward/ChooseContactViewController.h"

namespace choosertest {

inline ContactPtr person(const QString& name, const QString& display = QString()) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = name;
  // Only a null display falls back to the account name. person("blank", "") keeps an empty
  // displayName, which is how tests get a contact without a name.
  contact->displayName = display.isNull() ? name : display;
  return contact;
}

inline GroupInfoPtr group(qint64 id, const QString& name, qint64 type = 0, double lastUpdate = 0) {
  auto info = std::make_shared<GroupInfo>();
  info->groupId = id;
  info->groupName = name;
  info->type = type;
  info->lastUpdateTime = lastUpdate;
  return info;
}

inline ChatRoomPtr room(const ContactPtr& contact, double lastUpdate) {
  auto chat = std::make_shared<ChatRoom>();
  chat->ownContact = contact;
  chat->lastUpdateTime = lastUpdate;
  return chat;
}

// The account names or group ids of entries, in order ("g5" for group 5).
inline QStringList names(const QList<choose::Entry>& entries) {
  QStringList out;
  for (const choose::Entry& entry : entries) {
    if (const auto contact = choose::contactOf(entry)) out << contact->accountName;
    // A group without an id comes out as "g0". An entry that yields neither a contact nor a group
    // adds nothing, so the result can be shorter than entries.
    if (const auto info = choose::groupOf(entry)) out << QStringLiteral("g%1").arg(info->groupId.value_or(0));
  }
  return out;
}

class ChooserDatabaseTest : public roomtest::ChatRoomTest {
 protected:
  qint64 addPerson(const QString& name, const QString& display = QString(), bool favorite = false,
                   bool deleted = false) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      // Unlike person, an empty display is replaced by the account name here too, so
      // addPerson("bob", "") stores "bob" twice.
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, "
                                                  "favorite, block, isDelete) VALUES (?, ?, 1, ?, 0, ?)"),
                                   {name, display.isEmpty() ? name : display, favorite ? 1 : 0, deleted ? 1 : 0}));
      // Read inside the same closure, straight after the insert, while the connection's last row
      // id is still this contact's.
      id = db.lastInsertRowId();
    });
    return id;
  }
  void addGroupRow(qint64 id, const QString& name, int type = 0, bool favorite = false,
                   double lastUpdate = 1600000000) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, member_count, relation, type, show, "
                         "favorite, status, mute, last_msg_id, last_update_time) VALUES (?, ?, '[]', 0, 1, ?, 1, ?, "
                         "1, 0, -1, ?)"),
          {id, name, type, favorite ? 1 : 0, lastUpdate}));
    });
  }
  // A one-to-one room with one shown message, last updated at `lastUpdate`.
  void addChat(qint64 contactId, double lastUpdate) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, show, "
                                                  "last_update_time) VALUES (?, 0, -1, 1, ?)"),
                                   {contactId, lastUpdate}));
      // Taken before the next insert, since the Message row would replace the connection's last
      // row id.
      const qint64 roomId = db.lastInsertRowId();
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, "
                                                  "read_count, status, owner, msg) VALUES (?, 0, 1, 1, 1, 2, 'x', "
                                                  "'{}')"),
                                   {roomId}));
    });
  }
  // Adds one shown message and nothing else; the group's own row and its update time come from
  // addGroupRow.
  void addGroupChat(qint64 groupId) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, "
                                                  "read_count, status, owner, msg) VALUES (?, 0, 1, 1, 1, 2, 'x', "
                                                  "'{}')"),
                                   {groupId}));
    });
  }

  // A chooser of that type whose load has arrived; `configure` sets options before the load.
  std::unique_ptr<ChooseContactViewController> loadedChooser(
      int chooseType, const std::function<void(ChooseContactViewController&)>& configure = {}) {
    auto chooser = std::make_unique<ChooseContactViewController>();
    chooser->chooseType = chooseType;
    // Runs after chooseType is set, so it may override it. The check is needed because calling an
    // empty std::function throws.
    if (configure) configure(*chooser);
    chooser->reloadDataSource();
    ChooseContactViewController* raw = chooser.get();
    // ASSERT macros need a void function, so a load that never arrives is recorded as a failure
    // and the chooser is still returned, unloaded.
    EXPECT_TRUE(testsupport::spinUntil([raw] { return raw->loadCount() > 0; }));
    testsupport::drain();
    return chooser;
  }
};

}  // namespace choosertest
