// Schedule mode of the one-to-one chat view with the real scheduling model against the service
// emulator: the text typed in schedule mode becomes one scheduled task of the signed-in account
// for the peer at the chosen time, the confirmation shows and the mode ends; nothing is published.
// Once the service has sent a scheduled message, the header's count drops it by itself.
#include "../ui/im/InputTestSupport.h"
#include "ScheduleModeTestSupport.h"
#include "ServiceEmulator.h"
#include "app/ScheduleWiring.h"
#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/schedule/BVScheduleModel.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/im/IMViewSchedule.h"
#include "ui/schedule/ScheduleMessageListViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

#include <QApplication>

namespace {

constexpr qint64 kUserId = 4343;
const QString kToken = QStringLiteral("schedule-token");

class ScheduleModeService : public inputtest::InputTest {
 protected:
  void SetUp() override {
    inputtest::InputTest::SetUp();
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    emulator->addAccount(QStringLiteral("peer"), QStringLiteral("peer-token"), kUserId + 1);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
    app::installScheduleMode();
  }
  void TearDown() override {
    testsupport::drain();
    chatschedule::setModelCalls({});
    BaseMessageViewController::setScheduleModelFactory({});
    IMViewController::setLater({});
    emulator.reset();
    inputtest::InputTest::TearDown();
  }
  std::unique_ptr<testsupport::ServiceEmulator> emulator;
};

TEST_F(ScheduleModeService, ATypedTextBecomesTheAccountsScheduledTaskForThePeer) {
  IMViewController& view = shownInput();
  chatschedule::ChatScheduleMode& mode = imschedule::of(view);
  scheduletest::click(view.scheduleButton);
  ASSERT_TRUE(mode.datePickViewController());
  scheduletest::click(mode.datePickViewController()->confirmButton());
  ASSERT_TRUE(chatschedule::isOn(view));
  ASSERT_TRUE(view.scheduleSetting);

  type(QStringLiteral("see you at ten"));
  key(Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.alertWindowController() != nullptr; }, 20000));
  EXPECT_EQ(scheduletest::alertText(view),
            view.scheduleSetting->getSendResultString(false, view.peerContact()->searchKey()));
  ASSERT_TRUE(scheduletest::closeAlert(view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !chatschedule::isOn(view); }));
  EXPECT_TRUE(view.inputText().isEmpty());

  const QJsonArray tasks = emulator->control(QStringLiteral("schedule.tasks")).toArray();
  ASSERT_EQ(tasks.size(), 1) << QJsonDocument(tasks).toJson().toStdString();
  const QJsonObject task = tasks.first().toObject();
  EXPECT_EQ(task.value(QStringLiteral("account")).toString(), accountName);
  EXPECT_EQ(task.value(QStringLiteral("message")).toObject().value(QStringLiteral("topic")).toString(),
            QStringLiteral("user/peer/MessageBox"));
  // Not sent now: no row in the chat, nothing published.
  EXPECT_TRUE(storedPayloads().isEmpty());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/")).isEmpty());

  // The room's pending list comes back from the service: its count in the header, its row in the
  // list the header's count opens, in a window titled for it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return mode.scheduleMessageCount() == 1; }, 20000));
  view.onHeadViewScheduleButton();
  ScheduleMessageListViewController* list = nullptr;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* window = qobject_cast<CustomTittleWindowController*>(top); window && window->isVisible())
            if (auto* content = qobject_cast<ScheduleMessageListViewController*>(window->contentViewController()))
              list = content;
        return list && list->dataSource().size() == 1;
      },
      20000));
  EXPECT_EQ(list->window()->windowTitle(), foundation::localized(QStringLiteral("schedule_message")));
  EXPECT_NE(list->window()->windowTitle(), QStringLiteral("schedule_message"));
  EXPECT_EQ(list->dataSource().front()->uuid, task.value(QStringLiteral("id")).toVariant().toString());
  testsupport::saveSnapshot(list->window(), QStringLiteral("schedule-list-from-header-en"));
  list->window()->close();
}

// A message scheduled a few seconds ahead: counted in the header while pending, and out of the
// count (the header's count hidden) after the service sent it, without anything done in the chat.
TEST_F(ScheduleModeService, ASentMessageLeavesTheHeadersCountAtItsTime) {
  IMViewController& view = shownInput();
  chatschedule::ChatScheduleMode& mode = imschedule::of(view);
  const std::shared_ptr<BVScheduleModel> model = view.scheduleModel();
  ASSERT_TRUE(model);
  auto setting = std::make_shared<BVScheduleSetting>();
  setting->selectedStartDate = double(QDateTime::currentSecsSinceEpoch() + 20);
  auto result = std::make_shared<std::atomic<int>>(-1);
  model->sendScheduleTextMessage(QStringLiteral("in twenty seconds"), {}, view.roomInfo, setting,
                                 [result](qint32 r) { *result = r; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *result != -1; }, 20000));
  ASSERT_EQ(result->load(), 1);
  model->setLastUpdateScheduleListTime(std::nullopt);
  mode.loadScheduleMessageSourceAndUpdateUI();
  ASSERT_TRUE(testsupport::spinUntil([&] { return mode.scheduleMessageCount() == 1; }, 15000))
      << "the pending message was not counted before its time";

  ASSERT_TRUE(testsupport::spinUntil([&] { return mode.scheduleMessageCount() == 0; }, 60000))
      << "the sent message stayed in the header's count";
  const QJsonArray tasks = emulator->control(QStringLiteral("schedule.tasks")).toArray();
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_TRUE(tasks.first().toObject().contains(QStringLiteral("globalId"))) << "sent by the service";
}

}  // namespace
