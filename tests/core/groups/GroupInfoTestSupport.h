#pragma once
// Fixture of the group record tests: a signed-in account with its database and media folder,
// the fake message hub, and helpers that store and read GroupInfo rows directly.
#include <QString>
#include <QVariantMap>
#include <memory>
#include <mutex>

#include "ChatTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupInfo.h"
#include "platform/NotificationCenter.h"

namespace groupinfotest {

// A joined, named group with an id, not yet stored.
inline GroupInfoPtr group(qint64 id, const QString& name = QStringLiteral("Group")) {
  auto g = std::make_shared<GroupInfo>();
  g->groupId = id;
  g->groupName = name;
  g->relation = 1;
  g->joinStaus = 1;
  g->lastReceiveMessageId = -1;
  g->lastReceiveAnnounceId = -1;
  return g;
}

// The row's columns (NULL columns left out); empty when there is no row.
inline QVariantMap row(database::Connection& db, const QString& table, qint64 id) {
  database::ResultSet rs =
      db.executeQuery(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
  QVariantMap values;
  if (rs.next()) values = rs.resultDictionary();
  rs.close();
  return values;
}

// Counts the notifications of one name while it lives.
struct NotificationRecorder {
  explicit NotificationRecorder(const QString& name) {
    token = platform::NotificationCenter::defaultCenter().addObserver(name, {}, nullptr,
                                                                      [this](const platform::Notification&) {
                                                                        std::lock_guard lock(mutex);
                                                                        ++count;
                                                                      });
  }
  ~NotificationRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
  int received() {
    std::lock_guard lock(mutex);
    return count;
  }
  platform::NotificationCenter::ObserverToken token;
  std::mutex mutex;
  int count = 0;
};

inline void clearReloadFlags() {
  DataBaseManager& m = DataBaseManager::instance();
  m.setChatRoomDataUpdate(false);
  m.setContactDataUpdate(false);
  m.setFavoriteContactDataUpdate(false);
}

struct ReloadFlags {
  bool chatList, contacts, favorites;
  static ReloadFlags now() {
    DataBaseManager& m = DataBaseManager::instance();
    return {m.chatRoomDataUpdate(), m.contactDataUpdate(), m.favoriteContactDataUpdate()};
  }
};

class GroupInfoTest : public chattest::ChatTest {
 protected:
  void store(const GroupInfoPtr& g) {
    inDB([&](database::Connection& db) { ASSERT_TRUE(g->createNextReloadShowWithDB(db)); });
  }
  QVariantMap groupRow(qint64 id) {
    QVariantMap values;
    inDB([&](database::Connection& db) { values = row(db, QStringLiteral("GroupInfo"), id); });
    return values;
  }
  // A GroupMessage row of the group; its row id.
  qint64 storeMessage(qint64 groupId, int show, double time, int readCount = 1) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupMessage (group_id, show, time, msg_type, tr_id, read_count, owner, msg) "
                         "VALUES (?, ?, ?, 0, 5, ?, 'peer', '')"),
          {groupId, show, time, readCount}));
      id = db.lastInsertRowId();
    });
    return id;
  }
  void exec(const QString& sql, const QVariantList& args = {}) {
    inDB([&](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString(); });
  }
};

}  // namespace groupinfotest
