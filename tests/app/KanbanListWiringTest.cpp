// The account's kanban list once the application has wired it: the retained-message servicer of
// the signed-in account makes and loads the model at its start, its later area reloads it, and
// the one-to-one view's kanban dot, the group view's unseen activity and the notification list's
// kanban titles answer from the published list. Other hooks of those views stay.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "NotificationCount.h"
#include "TestSupport.h"
#include "app/KanbanListWiring.h"
#include "core/api/calls/BoardCalls.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardHomeModel.h"
#include "core/kanban/BoardMeModel.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "support/kanban/KanbanTestSupport.h"
#include "ui/chat/IMHeadView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/notifications/NotificationListServices.h"

namespace {

using kanbantest::userIdOf;

// Counts the read updates the servicer asks of the hub.
class ReadUpdateHub : public MessageUpdateHub {
 public:
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>&, int) override {}
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  // Atomic counting lets the test read the number even when the request comes from another thread;
  // the other hub calls are accepted and ignored.
  void postMessageReadUpdate() override { ++readUpdates; }
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>&) override {}
  std::atomic<int> readUpdates{0};
};

// Runs against the emulator with alice and bob as the two accounts. Each test installs the wiring
// itself, after any hooks it wants to find preserved, and TearDown empties the static tables that
// the wiring and the tests fill.
class KanbanListWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // setup would go on with a half-made engine.
    if (HasFatalFailure()) return;
    DNMRIMRetainMessageServicer::install();
    // Kept because a test puts its own hub in this place; TearDown puts the saved one back.
    savedHub_ = MessageHooks::messageUpdateHub();
    aliceId = userIdOf(QStringLiteral("alice"));
    bobId = userIdOf(QStringLiteral("bob"));
  }
  void TearDown() override {
    // Work and replies under way finish first, while the hooks they may call are still set. It is
    // an EXPECT so that a failed drain does not skip the resets below.
    EXPECT_TRUE(testsupport::drainWithNetwork());
    MessageHooks::setMessageUpdateHub(savedHub_);
    IMViewController::setLater({});
    GroupIMViewController::setLater({});
    notificationlist::setServices({});
    DNMRIMRetainMessageServicer::setLaterAreas({});
    DNMRIMRetainMessageServicer::setBoardMeModelMaker({});
    DNMRIMMessageReceiveServicer::setKanbanBoardsReload({});
    BoardMeCellItem::setDisplayServices({});
    EngineTest::TearDown();
  }
  // Creates a kanban owned by alice on the service and returns its id, or 0 when the reply holds
  // no number under kanbanId. The local model learns of it only by loading.
  qint64 seed(const QString& roomId, const QString& title) {
    return emulator->control(QStringLiteral("board.seed"), {{"owner", "alice"}, {"roomId", roomId}, {"title", title}})
        .toObject()
        .value(QStringLiteral("kanbanId"))
        .toInteger();
  }
  // Marks the kanban read by calling the service directly, past the model, so the model keeps its
  // old answer until it is reloaded. The wait ends on any reply, an error included; callers see
  // the effect through the reloaded list.
  void markRead(qint64 kanbanId) {
    // Shared with the callback because a wait that times out leaves this function while the reply
    // may still come and set the flag.
    auto done = std::make_shared<std::atomic<bool>>(false);
    api::BoardCalls::instance().board_setKanbanReadWithUserID(
        QVariant(aliceId), QStringLiteral("alice"), tokenOf(QStringLiteral("alice")), kanbanId, 0,
        [done](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {
          *done = true;
        });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
  }
  // The one-to-one view of bob's room, with its header.
  std::unique_ptr<IMViewController> bobView() {
    auto vc = std::make_unique<IMViewController>();
    auto contact = std::make_shared<Contact>();
    contact->accountName = QStringLiteral("bob");
    contact->userId = bobId;
    vc->roomInfo = std::make_shared<ChatRoom>();
    vc->roomInfo->ownContact = contact;
    vc->headView = new IMHeadView(vc.get());
    return vc;
  }
  // isVisibleTo() asks whether the dot would show if the header did. The view is never put on
  // screen here, so isVisible() would be false in both states.
  static bool dotShown(IMViewController& vc) { return vc.headView->kanbanButtonRedDotView()->isVisibleTo(vc.headView); }

  qint64 aliceId = 0;
  qint64 bobId = 0;

 private:
  std::shared_ptr<MessageUpdateHub> savedHub_;
};

TEST_F(KanbanListWiringTest, TheSignedInAccountsServicerMakesTheModelAndTheViewsAnswerFromIt) {
  IMViewController::Later im;
  int schedules = 0;
  // Stands for a hook that another part has set. The wiring must keep it, and since a badge update
  // has no business with it, the counter is still 0 at the end.
  im.loadSchedules = [&schedules](IMViewController&) { ++schedules; };
  IMViewController::setLater(im);
  notificationlist::Services list;
  list.commentText = [](const QString&, const QString&) { return QStringLiteral("comment"); };
  notificationlist::setServices(list);
  app::installKanbanList();
  ASSERT_TRUE(IMViewController::later().onBadgeUpdate);
  EXPECT_TRUE(IMViewController::later().loadSchedules);
  EXPECT_TRUE(notificationlist::services().commentText);

  // The room id of a one-to-one chat is both user ids with the smaller first, so ids 12 and 7 give
  // "7-12" whichever side builds it.
  const QString oneToOne = QStringLiteral("%1-%2").arg(std::min(aliceId, bobId)).arg(std::max(aliceId, bobId));
  // Both kanbans are seeded before the engine starts, so the servicer's first load can bring the
  // full list of two.
  const qint64 pair = seed(oneToOne, QStringLiteral("Our plans"));
  const qint64 team = seed(QStringLiteral("4700"), QStringLiteral("Team board"));
  startEngineUntilIdle(QStringLiteral("alice"));
  const auto servicer = DNMRIMRetainMessageServicer::forAccount(QStringLiteral("alice"));
  ASSERT_TRUE(servicer);
  const BoardMeModel::Ptr model = servicer->boardMeModel();
  ASSERT_TRUE(model);
  EXPECT_EQ(app::boardMeModelOf(QStringLiteral("alice")), model);
  // No list means not loaded yet, so its presence is tested before its size. The load must also
  // have ended, or a reply still under way could disturb the request count taken below.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return model->kanbanDatas() && model->kanbanDatas()->size() == 2 && !model->gettingData(); }, 20000));

  // Both kanbans were never opened: their activity is unseen.
  const std::unique_ptr<IMViewController> vc = bobView();
  IMViewController::later().onBadgeUpdate(*vc);
  EXPECT_TRUE(dotShown(*vc));
  GroupIMViewController group;
  EXPECT_TRUE(GroupIMViewController::later().haveNewActivityKanbanByRoomID(group, QStringLiteral("4700")));
  // A room without a kanban has no activity, so the true answer above comes from matching the room
  // id and not from any unseen kanban at all.
  EXPECT_FALSE(GroupIMViewController::later().haveNewActivityKanbanByRoomID(group, QStringLiteral("4800")));
  EXPECT_EQ(notificationlist::services().kanbanTitle(QString::number(team)), QStringLiteral("Team board"));
  EXPECT_EQ(notificationlist::services().kanbanTitle(QStringLiteral("not a number")), QStringLiteral(""));

  // A kanban window's favourite change reloads the same list.
  const int loads = emulator->requests(QStringLiteral("/message/v2/kanban/%1/all").arg(aliceId)).size();
  // A separate model, as a kanban window would have; only the request count and the servicer's
  // model show that its call led to a reload.
  BoardHomeModel window;
  window.getBoardMeData();
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/message/v2/kanban/%1/all").arg(aliceId), loads + 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->gettingData(); }, 20000));

  // Read on the service and reloaded by the servicer's later area: the dot follows the notice.
  markRead(pair);
  DNMRIMRetainMessageServicer::laterAreas().getMyBoardsFromServer(*servicer);
  // The model must have the new state before the notice is sent, because the view's hook answers
  // from the model at that moment.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !model->haveNewActivityKanbanByRoomID(oneToOne); }, 20000));
  IMViewController::later().onBadgeUpdateNotification(*vc, platform::Notification{});
  EXPECT_FALSE(dotShown(*vc));
  // Reading the one-to-one kanban clears that room alone; the team kanban is still unseen.
  EXPECT_TRUE(GroupIMViewController::later().haveNewActivityKanbanByRoomID(group, QStringLiteral("4700")));
  EXPECT_EQ(schedules, 0);

  // The last unseen kanban read: the model tells the servicer, which asks the hub to refresh the
  // badges.
  const auto hub = std::make_shared<ReadUpdateHub>();
  // Hub and counter are put in place only now, so they record the step from one unseen kanban to
  // none and not the earlier loads.
  MessageHooks::setMessageUpdateHub(hub);
  testsupport::NotificationCount changes(foundation::kBoardDataUpdateNotification);
  markRead(team);
  DNMRIMRetainMessageServicer::laterAreas().getMyBoardsFromServer(*servicer);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changes.count() == 1; }, 20000));
  EXPECT_FALSE(model->haveNewActivityKanban());
  // At least one, since other work may ask for a badge refresh too.
  EXPECT_GE(hub->readUpdates.load(), 1);
  EXPECT_FALSE(GroupIMViewController::later().haveNewActivityKanbanByRoomID(group, QStringLiteral("4700")));

  // A stopped servicer answers nobody any more.
  servicer->terminateSchedule();
  // The test's own pointer still keeps the model alive, so these checks show that the servicer and
  // the lookup by account let go of it, not that it was deleted.
  EXPECT_FALSE(servicer->boardMeModel());
  EXPECT_FALSE(app::boardMeModelOf(QStringLiteral("alice")));
  // Without a model the title is a null string, which isNull() tells apart from one that is merely
  // empty.
  EXPECT_TRUE(notificationlist::services().kanbanTitle(QString::number(team)).isNull());
}

// Launches two servicers by hand without starting the engine. Bob's is launched and stopped first,
// so the model checked afterwards can only come from alice's launch.
TEST_F(KanbanListWiringTest, OnlyTheSignedInAccountsServicerMakesAModel) {
  app::installKanbanList();
  const auto other = std::make_shared<DNMRIMRetainMessageServicer>();
  other->setUserName(QStringLiteral("bob"));
  other->launchSchedule();
  EXPECT_FALSE(other->boardMeModel());
  other->terminateSchedule();

  const auto own = std::make_shared<DNMRIMRetainMessageServicer>();
  own->setUserName(QStringLiteral("alice"));
  own->launchSchedule();
  // Read right after launchSchedule() with no wait, so the model has to be made during that call;
  // only its data arrives later.
  const BoardMeModel::Ptr model = own->boardMeModel();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->accountName(), QStringLiteral("alice"));
  // Made with its first load under way.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/message/v2/kanban/%1/all").arg(aliceId), 1));
  // Nothing is seeded in this test, so the check is for a list that has arrived, whatever its
  // size.
  ASSERT_TRUE(testsupport::spinUntil([&] { return model->kanbanDatas().has_value(); }, 20000));
  own->terminateSchedule();
  EXPECT_FALSE(own->boardMeModel());
}

}  // namespace
