#pragma once
// The kanban models' fixture: alice signed in with her keyed database against the emulator, bob
// and carol as further accounts, her kanban title cache emptied, contacts and groups of hers
// stored, and replies of the service scripted.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <functional>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

namespace kanbantest {

// The user id the service gave the account, as stored on this computer.
inline qint64 userIdOf(const QString& account) {
  return AccountPreferenceManager::instance()
      .getAccountPreferenceByKey(QString::fromLatin1(AccountPreferenceManager::kAccountID), account)
      .toLongLong();
}

class AliceKanbanTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("carol"));
    aliceId = userIdOf(QStringLiteral("alice"));
    bobId = userIdOf(QStringLiteral("bob"));
    carolId = userIdOf(QStringLiteral("carol"));
    ASSERT_TRUE(kanban::writeTitleCache(QStringLiteral("alice"), {}));
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }

  // The room id of a person room of two users.
  QString room(qint64 a, qint64 b) const { return QStringLiteral("%1-%2").arg(a).arg(b); }
  QString kanbanPath(const QString& tail) const {
    return QStringLiteral("/message/v2/kanban/%1%2").arg(aliceId).arg(tail);
  }

  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
  // A contact of alice's with the service's user id and a display name.
  void addContact(const QString& name, qint64 userId, const QString& displayName) {
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(name, userId, db);
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = ? WHERE account_name = ?"),
                                   {displayName, name}));
    });
  }
  void addGroup(qint64 groupId, const QString& name) {
    inDB([&](database::Connection& db) {
      GroupInfo group;
      group.groupId = groupId;
      group.groupName = name;
      ASSERT_TRUE(group.createWithDB(db));
    });
  }
  // The next replies of a path, scripted.
  void script(const QString& method, const QString& path, const QJsonObject& json, int times = 1) {
    emulator->respond({{"method", method}, {"path", path}, {"json", json}, {"times", times}});
  }

  qint64 aliceId = 0;
  qint64 bobId = 0;
  qint64 carolId = 0;
};

}  // namespace kanbantest
