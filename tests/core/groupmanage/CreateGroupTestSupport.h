#pragma once
// Fixture of the group-creation tests: alice signed in against the emulator with bob, carol and
// dave as accounts there and as her friends, and helpers for stored groups.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "EngineTestSupport.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

namespace creategrouptest {

class CreateGroupTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("carol"));
    addAccount(QStringLiteral("dave"));
    // Sub-groups and temporary groups are made with the v5 token.
    const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, QStringLiteral("alice")));
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Me")));
  }
  void TearDown() override {
    (void)LoginManager::instance().setLoginDisplayName(QString());
    enginetest::EngineTest::TearDown();
  }

  // A stored friend of alice.
  static ContactPtr addFriend(const QString& name, const QString& display, bool isDelete = false) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = display;
    contact->isFriend = true;
    contact->isDelete = isDelete;
    EXPECT_TRUE(contact->create());
    return contact;
  }
  static ContactPtr person(const QString& name, const QString& display = QString()) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = name;
    contact->displayName = display.isNull() ? name : display;
    return contact;
  }

  // A joined group of alice with these members (alice included by the caller).
  static GroupInfoPtr storeGroup(qint64 id, const QStringList& members, qint64 type = 0, qint64 disband = 0) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("group %1").arg(id);
    group->type = type;
    group->relation = 1;
    group->joinStaus = 1;
    group->disbandTimestamp = disband;
    group->lastReceiveMessageId = -1;
    QJsonArray list;
    for (const QString& name : members)
      list.append(QJsonObject{{"userName", name}, {"displayName", name}, {"position", 0}});
    group->memberList = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    group->memberCount = members.size();
    EXPECT_TRUE(group->create());
    return GroupInfo::readByGroupID(id);
  }

  // The last request of exactly this path.
  QJsonObject lastAt(const QString& path) {
    QJsonObject last;
    for (const QJsonValue& r : emulator->requests(path))
      if (r.toObject().value("path").toString() == path) last = r.toObject();
    return last;
  }
  qsizetype countAt(const QString& path) {
    qsizetype n = 0;
    for (const QJsonValue& r : emulator->requests(path)) n += r.toObject().value("path").toString() == path;
    return n;
  }
};

}  // namespace creategrouptest
