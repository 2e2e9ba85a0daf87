#pragma once
// Group rows, message rows and album items written into the signed-in account's database for
// the lookup, count, queue and history tests of group messages.
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QVariant>
#include <functional>

#include "GroupTestSupport.h"
#include "MessageRows.h"

namespace groupqtest {

using grouptest::networkNow;

class QueriesTest : public grouptest::GroupChatTest {
 protected:
  static constexpr int kGroup = 11;
  static constexpr int kOtherGroup = 12;

  void TearDown() override {
    // File deletions finish and report here, so that their log lines do not reach the next test.
    drainMediaQueue();
    grouptest::GroupChatTest::TearDown();
  }

  void group(int id, int relation, int type, const QString& anonymousName = QString()) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT OR REPLACE INTO GroupInfo (id, relation, type, anonymous_name) VALUES (?, ?, ?, ?)"),
          {id, relation, type, anonymousName.isNull() ? QVariant() : QVariant(anonymousName)}));
    });
  }

  // By default the account's own shown, unread text of this device in kGroup, written now.
  GroupChatPtr row(const std::function<void(GroupChat&)>& setup = {}) {
    const GroupChatPtr chat = messagerows::group(kGroup)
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
  // A received message of member "peer".
  GroupChatPtr peerRow(const std::function<void(GroupChat&)>& setup = {}) {
    return row([&](GroupChat& c) {
      c.sender = QStringLiteral("peer");
      c.fromDevice = 0;
      c.fromUUID = QStringLiteral("peer-device");
      if (setup) setup(c);
    });
  }

  void albumItem(const QString& albumId, int roomId, int readCount, int show, int isGroup, int index = 0) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, "
                         "chatroom_id, is_group, status) VALUES (?, ?, 2, ?, 'peer', ?, ?, ?, 3)"),
          {albumId, index, show, readCount, roomId, isGroup}));
    });
  }

  // The first column of the first row of a test query.
  qint64 scalar(const QString& sql, const QVariantList& values = {}) {
    qint64 value = -1;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, values);
      if (rs.next()) value = rs.longLongIntForColumn(0);
      rs.close();
    });
    return value;
  }

  static QSet<qint64> idsOf(const QList<GroupChatPtr>& rows) {
    QSet<qint64> ids;
    for (const GroupChatPtr& r : rows) ids.insert(r->chatId().value_or(-1));
    return ids;
  }
  static QList<qint64> idListOf(const QList<GroupChatPtr>& rows) {
    QList<qint64> ids;
    for (const GroupChatPtr& r : rows) ids.append(r->chatId().value_or(-1));
    return ids;
  }
  static qint64 idOf(const GroupChatPtr& r) { return r ? r->chatId().value_or(-1) : -1; }
};

}  // namespace groupqtest
