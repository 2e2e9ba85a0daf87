// Reminders on a message of the group chat view as the application wires them, against the
// service emulator: who may remind the others, a refused member sends nothing, a reminder goes
// under the group's topic, and the service's refusal of an unknown group leaves the chooser open.
#include "../ui/group/GroupInputTestSupport.h"
#include "OpenAlerts.h"
#include "ServiceEmulator.h"
#include "app/ReminderWiring.h"
#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/BaseMessageReminders.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/reminders/ReminderSelectionViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

constexpr qint64 kUserId = 6161;
const QString kToken = QStringLiteral("group-reminder-token");

class GroupReminderWiring : public groupinputtest::GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
    app::installReminderServices();
  }
  void TearDown() override {
    testsupport::drain();
    GroupIMViewController::setLater({});
    ChatMessageMenu::setLater({});
    emulator.reset();
    GroupInputTest::TearDown();
  }
  // The account's position in the group (9 an admin, none a plain member) and the group's
  // permission bits.
  void setRights(std::optional<int> position, qint64 adminLevel) {
    GroupInfoPtr g = view->roomInfo_;
    QJsonObject me{{QStringLiteral("userName"), accountName}, {QStringLiteral("userId"), 1}};
    if (position) me.insert(QStringLiteral("position"), *position);
    g->memberList = QString::fromUtf8(QJsonDocument(QJsonArray{me}).toJson(QJsonDocument::Compact));
    g->memberListDict.reset();
    g->member_admin_level = adminLevel;
  }
  ChatMessageSubject subject() {
    GroupChatPtr chat = addMessage(QStringLiteral("alice"), 1);
    auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("alice"), QString(), chat->time.value_or(0));
    row->tag = chat;
    return ChatMessageSubject{row, nullptr};
  }
  bool chooserShown() { return view->reminderSelectionWC && view->reminderSelectionWC->isVisible(); }
  QString answered() {
    if (!testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }, 20000)) return {};
    const QString shown = testsupport::confirmText(view.get());
    testsupport::answerConfirm(view.get(), 0);
    testsupport::spinUntil([&] { return view->alertWindowController() == nullptr; });
    return shown;
  }
  std::unique_ptr<testsupport::ServiceEmulator> emulator;
};

TEST_F(GroupReminderWiring, OnlyAdminsOrMembersTheGroupLetsRemindTheOthers) {
  addGroup();
  shownInput();
  if (FeatureControl::instance().disableRemindOthers()) GTEST_SKIP() << "this edition never reminds others";
  struct Case {
    std::optional<int> position;
    qint64 adminLevel;
    bool may;
  };
  const Case cases[] = {
      {std::nullopt, 0, false}, {std::nullopt, 256, true}, {9, 0, true}, {9, 256, true}, {std::nullopt, 255, false}};
  for (const Case& c : cases) {
    setRights(c.position, c.adminLevel);
    EXPECT_EQ(view->canRemindOther(), c.may) << c.position.value_or(0) << " " << c.adminLevel;
  }
}

TEST_F(GroupReminderWiring, APlainMemberIsRefusedWithoutARequest) {
  addGroup();
  shownInput();
  setRights(std::nullopt, 0);
  ChatMessageMenu::later().remindOthers(*view, subject());
  EXPECT_EQ(answered(), foundation::localized(QStringLiteral("Only group admin and creator have permissions")));
  EXPECT_FALSE(view->reminderSelectionVC);
  testsupport::drain();
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/reminder/")).isEmpty());
}

TEST_F(GroupReminderWiring, RemindMeGoesUnderTheGroupsTopic) {
  addGroup();
  shownInput();
  ChatMessageMenu::later().remindMe(*view, subject());
  ASSERT_TRUE(view->reminderSelectionVC);
  EXPECT_EQ(view->reminderSelectionVC->type(), ReminderSelectionViewController::kRemindMe);
  view->reminderSelectionVC->setRemindMeIndex(1);
  view->reminderSelectionVC->doneBtn()->click();
  EXPECT_FALSE(answered().isEmpty());
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/message/reminder/")).value("json").toObject(),
            (QJsonObject{{"topic", QStringLiteral("chatroom/%1/MessageBox").arg(grouptest::kGroupId)},
                         {"messageId", "1001"},
                         {"every", 900000},
                         {"limit", 1},
                         {"self", 1},
                         {"version", 2}}));
  EXPECT_FALSE(chooserShown());
  EXPECT_EQ(view->getReminderKey(), QStringLiteral("chatroom/%1/reminder").arg(grouptest::kGroupId));
}

TEST_F(GroupReminderWiring, TheServicesRefusalOfRemindingOthersLeavesTheChooserOpen) {
  addGroup();
  shownInput();
  if (FeatureControl::instance().disableRemindOthers()) GTEST_SKIP() << "this edition never reminds others";
  // An admin here; the service knows no such group and answers 31.
  setRights(9, 0);
  ChatMessageMenu::later().remindOthers(*view, subject());
  ASSERT_TRUE(chooserShown());
  EXPECT_EQ(view->reminderSelectionVC->type(), ReminderSelectionViewController::kRemindOthers);
  view->reminderSelectionVC->doneBtn()->click();
  EXPECT_EQ(answered(), foundation::localized(QStringLiteral("Only group admin and creator have permissions")));
  EXPECT_TRUE(chooserShown());
  const QJsonObject seen = emulator->lastRequest(QStringLiteral("/message/reminder/")).value("json").toObject();
  EXPECT_EQ(seen.value("every").toInteger(), 300000);
  EXPECT_EQ(seen.value("limit").toInteger(), 6);
  EXPECT_EQ(seen.value("self").toInteger(), 0);
  // The view's windows close together, the chooser with them.
  view->closeAllSubWindow();
  EXPECT_FALSE(chooserShown());
}

TEST_F(GroupReminderWiring, AnAnonymousGroupOffersNoReminders) {
  addGroup(1);
  shownInput();
  const ChatMessageSubject s = subject();
  EXPECT_FALSE(view->messageMenu().canReminderMessage(s));
}

}  // namespace
