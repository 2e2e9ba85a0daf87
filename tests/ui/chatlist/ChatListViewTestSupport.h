#pragma once
// Fixture of the chat list view tests: a signed-in account whose database holds rooms, groups and
// messages written as plain rows, and a chat list view controller shown offscreen on it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "ChatRoomTestSupport.h"
#include "TestSupport.h"
#include "core/chatlist/ChatListLoader.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "ui/chatlist/ChatListEventTableView.h"
#include "ui/chatlist/ChatListModel.h"
#include "ui/chatlist/ChatListViewController.h"

namespace chatlistviewtest {

class ChatListViewTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    AccountPreferenceManager::instance().clearCacheForTesting();
    roomtest::ChatRoomTest::SetUp();
  }
  void TearDown() override {
    controller.reset();
    testsupport::spinFor(0);
    roomtest::ChatRoomTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
  }

  // A one-to-one room with a peer and one message at the time; unread messages of the peer
  // after it. Answers the room id.
  qint64 addChat(const QString& peer, double time, int unread = 0, bool favorite = false) {
    const qint64 contact = addContact(peer, favorite);
    const qint64 room = addRoom(contact, ChatRoom::kTypePerson);
    qint64 last = 0;
    for (int i = 0; i <= unread; ++i) {
      roomtest::Msg m;
      m.room = room;
      m.time = time + i;
      m.serverTime = time + i;
      m.owner = peer;
      m.readCount = i == 0 ? 1 : 0;
      m.text = QStringLiteral("{\"msg\":\"hello %1\"}").arg(i);
      last = addMessage(m);
    }
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ?, last_update_time = ? WHERE id = ?"),
                           {last, time + unread, room}));
    });
    return room;
  }
  // A joined group (type 0) or anonymous group (type 1) with one message at the time.
  void addGroup(qint64 groupId, const QString& name, double time, qint64 type = 0, int unread = 0) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = groupId;
    group->groupName = name;
    group->type = type;
    group->relation = 1;
    group->joinStaus = 1;
    group->lastReceiveMessageId = -1;
    group->lastReceiveAnnounceId = -1;
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(group->createNextReloadShowWithDB(db));
      qint64 last = 0;
      for (int i = 0; i <= unread; ++i) {
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("INSERT INTO GroupMessage (group_id, show, time, server_time, msg_type, tr_id, read_count, "
                           "owner, msg, status) VALUES (?, 1, ?, ?, 0, 5, ?, 'peer', '{\"msg\":\"hi\"}', 2)"),
            {groupId, time + i, time + i, i == 0 ? 1 : 0}));
        last = db.lastInsertRowId();
      }
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = ? WHERE id = ?"),
                           {last, time + unread, groupId}));
    });
  }
  // A contact tag with members (person account names, group ids).
  void addTag(int tagId, const QString& name, const QStringList& people, const QList<qint64>& groups = {}) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, ?, 1)"),
          {tagId, name, people.size() + groups.size()}));
      for (const QString& person : people) {
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type) VALUES (?, ?, 0, 1)"),
            {tagId, person}));
      }
      for (qint64 group : groups) {
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type) VALUES (?, '', ?, 2)"),
            {tagId, group}));
      }
    });
  }

  // A shown controller whose first loads have been applied.
  void makeController(const chatlist::ChatListOptions* options = nullptr) {
    controller = std::make_unique<ChatListViewController>();
    if (options) {
      controller->setOptions(*options);
      controller->getChatRoomData();
    }
    controller->resize(360, 640);
    controller->show();
    settle();
  }
  // Lets every load, entry rebuild and re-read asked for so far reach the table.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      controller->loader().queue()->sync([] {});
      ASSERT_TRUE(testsupport::spinUntil(
          [&] { return controller->appliedLoadGeneration() == controller->loader().loadGeneration(); }));
      ASSERT_TRUE(testsupport::drain());
    }
  }

  // The peer's account name of each shown row ("#<id>" for groups).
  QStringList shownNames() const {
    QStringList names;
    for (const chatlist::ChatListRow& row : controller->model()->rows()) names << nameOf(row);
    return names;
  }
  static QString nameOf(const chatlist::ChatListRow& row) {
    if (const auto room = chatlist::rowRoom(row)) return room->ownContact ? room->ownContact->accountName : QString();
    if (const auto group = chatlist::rowGroup(row)) return QStringLiteral("#%1").arg(group->groupId.value_or(0));
    if (const auto tag = chatlist::rowTag(row)) return QStringLiteral("tag %1").arg(tag->tag_id.value_or(0));
    return QStringLiteral("null");
  }
  // The middle of a shown row in the table's viewport.
  QPoint rowCenter(int row) const {
    return controller->tableView()->visualRect(controller->model()->index(row)).center();
  }
  void clickRow(int row) {
    QTest::mouseClick(controller->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCenter(row));
  }
  int selectedRow() const {
    const QModelIndexList rows = controller->tableView()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

  std::unique_ptr<ChatListViewController> controller;
};

}  // namespace chatlistviewtest
