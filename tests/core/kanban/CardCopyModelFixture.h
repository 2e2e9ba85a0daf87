#pragma once
// Alice signed in with her keyed database against the emulator, bob and carol as further
// accounts, kanbans seeded on the emulator, replies scripted from the copy-*.json and
// archive-*.json fixtures, and the title cache emptied. Shared by the copy and archive tests.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

namespace cardcopytest {

class KanbanModelTest : public enginetest::EngineTest {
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

  static qint64 userIdOf(const QString& account) {
    return AccountPreferenceManager::instance()
        .getAccountPreferenceByKey(QString::fromLatin1(AccountPreferenceManager::kAccountID), account)
        .toLongLong();
  }
  QString room(qint64 a, qint64 b) const { return QStringLiteral("%1-%2").arg(a).arg(b); }
  QString kanbanPath(const QString& tail) const {
    return QStringLiteral("/message/v2/kanban/%1%2").arg(aliceId).arg(tail);
  }

  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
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
  // A kanban on the emulator: {"owner", "roomId", "title", "boards", "cards", "viewers"} as
  // board.seed takes them; answers the ids made.
  QJsonObject seed(const QJsonObject& kanban) {
    return emulator->control(QStringLiteral("board.seed"), kanban).toObject();
  }
  static QJsonObject viewer(const QString& account, int editAuth = 1) {
    return {{"account", account}, {"editAuth", editAuth}};
  }
  // A fixture file, with each placeholder of `values` replaced by its text first.
  static QJsonDocument fixture(const QString& name, const QHash<QString, QString>& values = {}) {
    QFile file(testsupport::sourcePath(QStringLiteral("tests/core/kanban/fixtures/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    for (auto it = values.begin(); it != values.end(); ++it) text.replace(it.key(), it.value());
    return QJsonDocument::fromJson(text.toUtf8());
  }
  void script(const QString& method, const QString& path, const QJsonObject& json, int times = 1) {
    emulator->respond({{"method", method}, {"path", path}, {"json", json}, {"times", times}});
  }
  // Holds the next reply of a path until release() names it.
  void hold(const QString& method, const QString& path, const QString& name) {
    emulator->respond({{"method", method}, {"path", path}, {"hold", name}});
  }
  void release(const QString& name) { emulator->control(QStringLiteral("release"), {{"name", name}}); }
  void refuseNext(const QString& op, int status) {
    emulator->control(QStringLiteral("board.refuseNext"), {{"op", op}, {"status", status}});
  }
  // The emulator's cards.
  QJsonArray cards() {
    return emulator->control(QStringLiteral("board.state")).toObject().value(QStringLiteral("cards")).toArray();
  }
  QJsonObject cardById(qint64 cardId) {
    for (const QJsonValue& card : cards())
      if (card.toObject().value(QStringLiteral("cardId")).toInteger() == cardId) return card.toObject();
    return {};
  }
  QJsonArray cardsOfKanban(qint64 kanbanId) {
    QJsonArray out;
    for (const QJsonValue& card : cards())
      if (card.toObject().value(QStringLiteral("kanbanId")).toInteger() == kanbanId) out << card;
    return out;
  }
  static QList<qint64> ids(const QJsonValue& list) {
    QList<qint64> out;
    for (const QJsonValue& id : list.toArray()) out << id.toInteger();
    return out;
  }

  qint64 aliceId = 0;
  qint64 bobId = 0;
  qint64 carolId = 0;
};

}  // namespace cardcopytest
