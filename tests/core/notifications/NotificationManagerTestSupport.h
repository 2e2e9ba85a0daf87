#pragma once
// Fixture of the desktop-notification tests: a signed-in account whose database holds a few
// contacts and groups, a fixed clock, and the notifications the manager delivers, recorded.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <mutex>
#include <optional>
#include <vector>

#include "RecordTestSupport.h"
#include "core/database/Connection.h"
#include "core/groups/GroupInfo.h"
#include "core/notifications/NotificationManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace notificationtest {

// One call of the manager, with the values the receive servicers pass.
struct Received {
  QString roomKey = QString();
  int msgType = 0;
  QString message = QString();  // null: the kind carries none
  QString sender = QStringLiteral("bob");
  double ageSeconds = 0;  // how long before "now" the server stored it; negative: in the future
  bool addReplied = false;
  bool skipDistrub = false;
  bool isPrivate = false;
};

class NotificationManagerTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    AccountPreferenceManager::instance().clearCacheForTesting();
    // Midday, far from a change of daylight saving, so that a day back is one calendar day.
    now = double(QDateTime(QDate(2026, 6, 17), QTime(12, 30, 30)).toSecsSinceEpoch());
    NotificationManager::setClockForTesting([this] { return now; });
    NotificationManager::setDelivererForTesting([this](const NotificationManager::UserNotification& n) {
      std::lock_guard lock(mutex_);
      delivered_.push_back(n);
    });
    NotificationManager::setApplicationActive(false);
    NotificationManager::setKanbanContentSource({});

    addContact(QStringLiteral("bob"), QStringLiteral("Bob Builder"), false);
    addContact(QStringLiteral("quiet"), QStringLiteral("Quiet Quinn"), true);
    const QJsonArray members{member(QStringLiteral("bob"), QStringLiteral("Bobby")),
                             QJsonObject{{"userName", "carol"}, {"position", 0}, {"userId", 9}}};
    addGroup(77, QStringLiteral("Builders"), members, 1, false);
    addGroup(78, QStringLiteral("Left behind"), members, 0, false);
    addGroup(79, QStringLiteral("Hushed"), members, 1, true);
  }

  void TearDown() override {
    NotificationManager::setDelivererForTesting({});
    NotificationManager::setClockForTesting({});
    NotificationManager::setKanbanContentSource({});
    NotificationManager::setApplicationActive(false);
    recordtest::SignedInTest::TearDown();
  }

  // The manager's decision for one message, inside the account's unit of work as the receive
  // servicers call it; the notification it delivered, if any.
  std::optional<NotificationManager::UserNotification> notify(const Received& r) {
    clearDelivered();
    inDB([&](database::Connection& db) {
      NotificationManager::instance().scheduleLocalNotificationByReceiveMessage(
          r.roomKey, r.isPrivate, r.msgType, r.message, r.sender, ++lastGlobalId_, now - r.ageSeconds, r.addReplied,
          r.skipDistrub, accountName, db);
    });
    const auto all = delivered();
    EXPECT_LE(all.size(), 1u);
    if (all.empty()) return std::nullopt;
    return all.front();
  }

  // The body for one message through the whole decision (preview mode 3 unless set otherwise).
  QString bodyOf(const Received& r) {
    const auto n = notify(r);
    return n ? n->informativeText : QStringLiteral("<nothing delivered>");
  }

  std::vector<NotificationManager::UserNotification> delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }
  // Every message told is another message of the service.
  qint64 lastGlobalId_ = 1233;
  void clearDelivered() {
    std::lock_guard lock(mutex_);
    delivered_.clear();
  }

  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }

  void addContact(const QString& name, const QString& displayName, bool mute) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, user_id, friend, "
                                                  "favorite, block, mute) VALUES (?, ?, 1, 1, 0, 0, ?)"),
                                   {name, displayName, mute ? 1 : 0}));
    });
  }
  void addGroup(qint64 id, const QString& name, const QJsonArray& members, int relation, bool mute) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, member_count, relation, type, show, "
                         "favorite, mute, last_msg_id) VALUES (?, ?, ?, ?, ?, 0, 1, 0, ?, -1)"),
          {id, name, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)), members.size(), relation,
           mute ? 1 : 0}));
    });
  }
  static QJsonObject member(const QString& name, const QString& displayName) {
    return {{"userName", name}, {"position", 0}, {"userId", 8}, {"displayName", displayName}};
  }

  double now = 0;

 private:
  std::mutex mutex_;
  std::vector<NotificationManager::UserNotification> delivered_;
};

}  // namespace notificationtest
