#pragma once
// Fixture of the notification-list tests: the signed-in account "alice" with contacts, groups,
// messages and list rows written as plain rows of her database.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/notifications/NotificationMessage.h"
#include "ui/notifications/NotificationListCell.h"
#include "ui/notifications/NotificationListModel.h"
#include "ui/notifications/NotificationListServices.h"

namespace notiflisttest {

struct Member {
  QString userName;
  QString displayName;
  qint64 userId = 0;
};

inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class NotificationListFixture : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    if (HasFatalFailure()) return;
    notificationlist::setServices({});
    NotificationListCell::resetReactionGifNamesForTesting();
    now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  }
  void TearDown() override {
    notificationlist::setServices({});
    testsupport::drain();
    enginetest::EngineTest::TearDown();
  }

  void inDB(const std::function<void(database::Connection&)>& block) {
    ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"))->inDatabase(block));
  }
  QString self() const { return LoginManager::instance().loginAccountName(); }

  void addContact(const QString& name, const QString& display, qint64 userId, bool isFriend = true,
                  const QString& photoKey = QString()) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, user_id, "
                                                  "photo_key, block) VALUES (?, ?, ?, ?, ?, 0)"),
                                   {name, display, isFriend ? 1 : 0, userId, photoKey}));
    });
  }
  void addGroup(qint64 id, const QString& name, const QList<Member>& members, qint64 type = 0,
                const QString& anonymousName = QString()) {
    QJsonArray list;
    for (const Member& m : members) {
      list.append(QJsonObject{{"userName", m.userName}, {"displayName", m.displayName}, {"userId", m.userId}});
    }
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, type, "
                                                  "anonymous_name, show, relation) VALUES (?, ?, ?, ?, ?, 1, 1)"),
                                   {id, name, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)),
                                    type, anonymousName.isNull() ? QVariant() : QVariant(anonymousName)}));
    });
  }
  void addChat(qint64 globalId, const QString& owner, const QString& text = QStringLiteral("hello there")) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, status, owner, "
                         "global_id, msg, read_count) VALUES (1, 0, 1, ?, ?, 2, ?, ?, ?, 1)"),
          {now - 100, now - 100, owner, globalId, json({{"msg", text}})}));
    });
  }
  void addGroupChat(qint64 globalId, qint64 groupId, const QString& owner,
                    const QString& text = QStringLiteral("group hello")) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, status, owner, "
                         "global_id, msg, read_count) VALUES (?, 0, 1, ?, ?, 2, ?, ?, ?, 1)"),
          {groupId, now - 100, now - 100, owner, globalId, json({{"msg", text}})}));
    });
  }
  void addRow(int type, const QString& sender, qint64 globalId, qint64 groupId, const QString& content = QString(),
              double age = 60) {
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(NotificationMessage::createNotificaionMessage(type, sender, globalId, groupId, now - age, content, db,
                                                                QStringLiteral("alice")));
    });
  }
  QList<NotificationInfoPtr> assemble(NotificationListModel& model) {
    QList<NotificationInfoPtr> entries;
    const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(QStringLiteral("alice"));
    EXPECT_TRUE(pool);
    if (pool) pool->inDatabase([&](database::Connection& db) { entries = model.assemble(db); });
    return entries;
  }
  // The listed entries' senders, newest first.
  QStringList listedSenders(NotificationListModel& model) {
    QStringList senders;
    for (const NotificationInfoPtr& info : assemble(model)) senders << info->notificationMessage->sender;
    return senders;
  }

  double now = 0;
};

}  // namespace notiflisttest
