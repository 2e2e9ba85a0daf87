// Bob's changes reach alice's open kanban window as kanban events on her web socket; a closed
// window follows nothing and lays the kanban out afresh when it is shown again.
#include <atomic>

#include "BoardHomeViewControllerFixture.h"
#include "core/api/AccountSysAPI.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"

using namespace kanbanwindowtest;

namespace {

class KanbanWindowLiveTest : public KanbanWindowTest {
 protected:
  void SetUp() override {
    KanbanWindowTest::SetUp();
    if (HasFatalFailure()) return;
    useWebSocket();
    useRecordingReceiver();
    useRecordingRetained();
  }

  void connectAlice() {
    DNMRIMSystem::defaultIMSystem().start();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
    const auto socket = std::dynamic_pointer_cast<BVSocketServicer>(
        DNMRIMSystem::defaultIMSystem().getSocketServicer(QStringLiteral("alice")));
    ASSERT_TRUE(socket);
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected &&
                 emulator->control("ws.connections", {{"account", "alice"}}).toObject().value("open").toInt() > 0;
        },
        15000));
  }

  // Bob renames a list through the service; answers once the service answered.
  void bobRenames(qint64 boardId, const QString& title) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    api::AccountSysAPI::instance().board_changeBoardNameWithUserID(
        bobId, "bob", tokenOf("bob"), kanbanId, boardId, title,
        [answered](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {
          *answered = true;
        });
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered->load(); }, 15000));
  }

  // Bob moves a card to the top of another list.
  void bobMoves(qint64 cardId, qint64 toBoardId, double position) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    api::AccountSysAPI::instance().board_changeCardPositionWithUserID(
        bobId, "bob", tokenOf("bob"), kanbanId, toBoardId, cardId, position,
        [answered](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {
          *answered = true;
        });
    ASSERT_TRUE(testsupport::spinUntil([&] { return answered->load(); }, 15000));
  }

  int infoRequests() const {
    return emulator->control("requests", {{"prefix", QStringLiteral("/message/v2/kanban/%1/info").arg(aliceId)}})
        .toArray()
        .size();
  }
};

TEST_F(KanbanWindowLiveTest, BobsChangesReachTheOpenBoard) {
  seed();
  connectAlice();
  open();
  waitLaidOut(2);
  ASSERT_TRUE(vc->isObserving());

  // A rename is applied in place, with no request of alice's.
  const int before = infoRequests();
  bobRenames(boardIds.at(0), QStringLiteral("Backlog"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return list(0)->title == QStringLiteral("Backlog"); }, 15000));
  EXPECT_EQ(infoRequests(), before);

  // A card moved by bob: both lists are fetched again.
  const qint64 moved = *card(0, 1)->cardId;
  bobMoves(moved, boardIds.at(1), 1);
  // The two lists come back by two fetches, in either order: wait for both.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return cardTitles(list(1)) == QStringList{kRoom, kAgenda} && cardTitles(list(0)) == QStringList{kPlan};
      },
      15000));
  ASSERT_EQ(cardTitles(list(1)), (QStringList{kRoom, kAgenda}));
  EXPECT_EQ(cardTitles(list(0)), (QStringList{kPlan}));
  EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
  testsupport::saveSnapshot(window, QStringLiteral("KanbanWindow-live"));
}

TEST_F(KanbanWindowLiveTest, AClosedWindowFollowsNothingAndReloadsWhenShown) {
  seed();
  connectAlice();
  open();
  waitLaidOut(2);

  window->closeWindow();
  EXPECT_FALSE(vc->isObserving());
  const int eventsBefore = emulator->control("board.events").toArray().size();
  const int requestsBefore = infoRequests();
  bobRenames(boardIds.at(1), QStringLiteral("Later"));
  // The event reached alice's socket and was posted; the closed window did nothing with it.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return emulator->control("board.events").toArray().size() > eventsBefore; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(list(1)->title, kDoing);
  EXPECT_EQ(infoRequests(), requestsBefore);

  // A reload notification is not followed either.
  platform::NotificationCenter::defaultCenter().post(foundation::kReloadKanbanNotification, kanbanId);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(infoRequests(), requestsBefore);

  window->show();
  EXPECT_TRUE(vc->isObserving());
  ASSERT_TRUE(testsupport::spinUntil([&] { return laidOut(2) && list(1)->title == QStringLiteral("Later"); }, 15000));
  EXPECT_EQ(cardTitles(list(1)), (QStringList{kAgenda}));

  // Open again: events apply once more.
  bobRenames(boardIds.at(0), QStringLiteral("Backlog"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return list(0)->title == QStringLiteral("Backlog"); }, 15000));
}

// The notifications of the card and archive windows reload what they name, for this kanban only.
TEST_F(KanbanWindowTest, ReloadNotificationsForThisKanbanOnly) {
  seed();
  open();
  waitLaidOut(2);
  const auto pages = [&] { return emulator->control("requests", {{"prefix", "/api/v5/kanban/card/list"}}).toArray(); };
  const int before = int(pages().size());
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kReloadBoardNotification,
              QVariantMap{{"D_SHOW_KANBAN_KANBAN_ID", kanbanId + 1}, {"D_SHOW_KANBAN_BOARD_ID", boardIds.at(0)}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(pages().size(), before);
  center.post(foundation::kReloadBoardNotification,
              QVariantMap{{"D_SHOW_KANBAN_KANBAN_ID", kanbanId}, {"D_SHOW_KANBAN_BOARD_ID", boardIds.at(0)}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return pages().size() == before + 1; }, 15000));
  EXPECT_EQ(pages().last().toObject().value("json").toObject().value("boardId").toVariant().toLongLong(),
            boardIds.at(0));

  center.post(foundation::kCardFavouriteChangeNotification,
              QVariantMap{{"D_SHOW_KANBAN_ROOM_ID", QStringLiteral("another-room")}, {"D_SHOW_KANBAN_IS_FAVORITE", 1}});
  EXPECT_FALSE(vc->myView()->kanban()->favorite);
  center.post(foundation::kCardFavouriteChangeNotification,
              QVariantMap{{"D_SHOW_KANBAN_ROOM_ID", room}, {"D_SHOW_KANBAN_IS_FAVORITE", 1}});
  EXPECT_TRUE(vc->myView()->kanban()->favorite);
}

}  // namespace
