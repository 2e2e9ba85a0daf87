#pragma once
// Rooms, message rows and album photos written straight into the signed-in account's database
// for the queue, count and read-state tests.
#include <QFileInfo>
#include <QVariant>
#include <algorithm>
#include <functional>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace chatqtest {

inline double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

class QueriesTest : public chattest::ChatTest {
 protected:
  static constexpr int kPersonRoom = 7;
  static constexpr int kBotRoom = 8;
  static constexpr int kAnnounceRoom = 9;
  static constexpr int kHiddenPersonRoom = 10;
  static constexpr int kPeerRoom2 = 11;

  void SetUp() override {
    chattest::ChatTest::SetUp();
    room(kPersonRoom, 0);
    room(kBotRoom, 3);
    room(kAnnounceRoom, 2);
    room(kHiddenPersonRoom, 1);
    room(kPeerRoom2, 0);
  }

  void TearDown() override {
    // File deletions finish and report here, so that their log lines do not reach the next test.
    drainMediaQueue();
    chattest::ChatTest::TearDown();
  }

  void room(int id, int type, qint64 lastMsgId = -1, std::optional<double> lastUpdate = std::nullopt) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT OR REPLACE INTO ChatRoom (id, type, last_msg_id, last_update_time, show) "
                         "VALUES (?, ?, ?, ?, 1)"),
          {id, type, lastMsgId, lastUpdate ? QVariant(*lastUpdate) : QVariant()}));
    });
  }

  // A stored message: by default the account's own shown, unread text of this device in the
  // person room, written now; `setup` changes what the test needs.
  ChatPtr row(const std::function<void(Chat&)>& setup = {}) {
    const ChatPtr chat = messagerows::chat(kPersonRoom)
                             .sender(accountName)
                             .readCount(0)
                             .fromDevice(1)
                             .fromUUID(QStringLiteral("device-A"))
                             .time(networkNow())
                             .readToDeleteTime(0)
                             .text(QStringLiteral("{\"msg\":\"hi\"}"))
                             .build();
    if (setup) setup(*chat);
    EXPECT_TRUE(chat->create());
    return chat;
  }
  ChatPtr peerRow(const std::function<void(Chat&)>& setup = {}) {
    return row([&](Chat& c) {
      c.sender = QStringLiteral("peer");
      c.fromUUID = QStringLiteral("peer-device");
      if (setup) setup(c);
    });
  }

  void albumPhoto(const QString& albumId, int roomId, int readCount, int show, int isGroup, int index = 0) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, "
                         "chatroom_id, is_group, status) VALUES (?, ?, 2, ?, 'peer', ?, ?, ?, 3)"),
          {albumId, index, show, readCount, roomId, isGroup}));
    });
  }

  // One column of the stored row (invalid when the row or value is missing).
  QVariant column(const ChatPtr& chat, const char* name) {
    QVariant value;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" AS c FROM Message WHERE id=?"),
          {*chat->chatId()});
      if (rs.next()) value = rs.objectForColumn(QStringLiteral("c"));
    });
    return value;
  }
  QVariant roomColumn(int roomId, const char* name) {
    QVariant value;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(
          QStringLiteral("SELECT ") + QLatin1String(name) + QStringLiteral(" AS c FROM ChatRoom WHERE id=?"), {roomId});
      if (rs.next()) value = rs.objectForColumn(QStringLiteral("c"));
    });
    return value;
  }

  void clearMessages() {
    inDB([](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM Message"))); });
  }

  // Row ids, sorted, for comparing result sets whose order is not promised.
  static QList<qint64> ids(const QList<ChatPtr>& rows) {
    QList<qint64> list;
    for (const ChatPtr& r : rows) list.append(r->chatId().value_or(-1));
    std::sort(list.begin(), list.end());
    return list;
  }
  static QList<qint64> ids(std::initializer_list<ChatPtr> rows) { return ids(QList<ChatPtr>(rows)); }
};

}  // namespace chatqtest
