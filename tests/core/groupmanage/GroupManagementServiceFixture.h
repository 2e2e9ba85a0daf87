/*
 * Starts an emulator for each test, points the app's service address at it and signs the account
 * in with a token both sides know. A test then calls makeGroup, which creates the same group on
 * the service and in the local database; from there the two can differ, and tests compare them by
 * asking the service for its state and reading the row afresh. The address is looked up again
 * after the emulator starts and after it is gone, so that order must be kept.
 */
#pragma once
// A signed-in account that owns group 100 on the service emulator (bob is a member), with the
// group stored locally. Shared by the management model and window tests.
#include <QJsonArray>
#include <memory>

#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/AccountPreferenceManager.h"

namespace managetest {

inline const QString kToken = QStringLiteral("manage-login-token");
constexpr qint64 kUserId = 4101;
constexpr qint64 kGroup = 100;

class ServiceGroupTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // A failed assertion in the base only leaves that function, so it has to be checked here
    // before going on.
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    emulator->addAccount(QStringLiteral("bob"), QStringLiteral("bob-token"), 4102);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
  }
  void TearDown() override {
    group.reset();
    emulator.reset();
    api::DomainConfig::instance().updateWebDomain();
    recordtest::SignedInTest::TearDown();
  }

  // Group 100 on the service, owned by `root`, and its local record.
  GroupInfoPtr makeGroup(const QString& root, qint64 adminLevel = 0, bool anonymous = false) {
    // Whoever does not own the group becomes its member, so the account belongs to it either way
    // and only its rights change.
    const QString other = root == accountName ? QStringLiteral("bob") : accountName;
    emulator->control("groups.create", {{"id", kGroup},
                                        {"title", "Team"},
                                        {"root", root},
                                        {"members", QJsonArray{other}},
                                        {"adminLevel", adminLevel},
                                        {"anonymous", anonymous}});
    auto record = std::make_shared<GroupInfo>();
    record->groupId = kGroup;
    record->groupName = QStringLiteral("Team");
    record->type = anonymous ? 1 : 0;
    record->relation = 1;
    // Starts as true so that a ban is visible as a change.
    record->switchChat = true;
    record->member_admin_level = adminLevel;
    inDB([&](database::Connection& db) { EXPECT_TRUE(record->createWithDB(db)); });
    group = record;
    return record;
  }
  QJsonObject serviceGroup() { return emulator->control("groups.state", {{"id", kGroup}}).toObject(); }
  static GroupInfoPtr stored() { return GroupInfo::readByGroupID(kGroup); }

  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  GroupInfoPtr group;
};

}  // namespace managetest
