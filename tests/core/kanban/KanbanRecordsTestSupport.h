#pragma once
// Fixture of the kanban record tests: a signed-in account with its keyed database and user id,
// rows of groups and contacts, fixture replies, and a worker thread for the record builders,
// which block on the database as they do behind the service replies.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <future>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/kanban/KanbanData.h"
#include "core/settings/AccountPreferenceManager.h"

namespace kanbantest {

// A fixture file of tests/core/kanban/fixtures as JSON.
inline QJsonDocument fixture(const QString& name) {
  QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return QJsonDocument::fromJson(file.readAll());
}

// The block's result, computed on a thread of its own.
template <typename Block>
auto onWorker(Block block) {
  return std::async(std::launch::async, block).get();
}

class KanbanRecordsTest : public recordtest::SignedInTest {
 protected:
  void setMe(qint64 userId) { AccountPreferenceManager::instance().setAccountID(userId, accountName); }

  KanbanDataPtr build(const QJsonObject& data) {
    return onWorker([data] { return KanbanData::initWithData(data); });
  }
  void fill(KanbanData& kanban) {
    onWorker([&kanban] { KanbanData::fillDisplayTitle(kanban); });
  }
  bool canEdit(const KanbanData& kanban) {
    return onWorker([&kanban] { return kanban.kanbanCanEdit(); });
  }

  // A group row with members {"userName", "userId"}.
  void addGroup(qint64 id, const QString& name, const QJsonArray& members = {}, qint64 banExpiredTime = 0) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, member_count, relation, type, show, "
                         "last_msg_id, ban_expired_time) VALUES (?, ?, ?, ?, 1, 0, 1, -1, ?)"),
          {id, name, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)), members.size(),
           banExpiredTime}));
    });
  }
  void removeGroup(qint64 id) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo WHERE id = ?"), {id}));
    });
  }
  static QJsonObject member(const QString& name, qint64 userId) {
    return {{"userName", name}, {"userId", userId}, {"displayName", name + "-display"}};
  }
  // A friend's contact row.
  void addContact(const QString& name, qint64 userId, const QString& displayName) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, user_id) "
                                                  "VALUES (?, ?, 1, ?)"),
                                   {name, displayName, userId}));
    });
  }
  // Contact rows of that account name.
  int contactRows(const QString& name) {
    int rows = 0;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM Contact WHERE account_name = ?"), {name});
      if (rs.next()) rows = rs.intForColumn(QStringLiteral("n"));
    });
    return rows;
  }
  int allContactRows() {
    int rows = 0;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM Contact"));
      if (rs.next()) rows = rs.intForColumn(QStringLiteral("n"));
    });
    return rows;
  }
};

}  // namespace kanbantest
