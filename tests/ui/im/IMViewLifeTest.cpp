// The chat view's life: what loading, showing and hiding do, in their order, the hooks of later
// work at their moments, the refresh tick, and the room listed when it is first shown.
#include <QTimer>
#include <atomic>
#include <future>

#include "../chat/RefreshTickCases.h"
#include "IMViewTestSupport.h"
#include "RowsTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace {

using imtest::IMViewTest;

class IMViewLife : public IMViewTest {
 protected:
  // Every step hook logs its name; the notification hooks log theirs with the notification's name.
  IMViewController::Later loggingHooks() {
    IMViewController::Later l;
    auto step = [this](const char* name) { return [this, name](IMViewController&) { log << name; }; };
    auto handler = [this](const char* name) {
      return [this, name](IMViewController&, const platform::Notification& n) { log << (name + (":" + n.name)); };
    };
    l.loadSchedules = step("loadSchedules");
    l.onBadgeUpdate = step("onBadgeUpdate");
    l.reloadAppearanceSetting = handler("appearance");
    return l;
  }
  QStringList log;
};

TEST_F(IMViewLife, LoadingShowingAndHidingCallLaterWorkInOrder) {
  IMViewController::setLater(loggingHooks());
  IMViewController& vc = makeView();
  vc.loadViewIfNeeded();
  // The pinned messages are the view's own (its pin list reads them), between these two.
  EXPECT_EQ(log, (QStringList{"loadSchedules"}));
  EXPECT_EQ(vc.senderId, accountName);

  log.clear();
  showView();
  EXPECT_EQ(log, (QStringList{"onBadgeUpdate"}));

  // Shown: the appearance observers hear their notifications, exactly once each.
  auto& center = platform::NotificationCenter::defaultCenter();
  log.clear();
  center.post(QStringLiteral("D_Reload_Chat_Appearance"));
  center.post(foundation::kCreatingNoteCompleteNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.size() >= 1; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(log, (QStringList{"appearance:D_Reload_Chat_Appearance"}));

  // Hidden: the draft is saved; the appearance and note observers are gone.
  vc.textView->setPlainText(QStringLiteral("half a thought"));
  log.clear();
  vc.hide();
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ChatRoomPtr stored = ChatRoom::readByID(roomId);
    return stored && stored->getInputTextString() == QStringLiteral("half a thought");
  }));
  center.post(QStringLiteral("D_Reload_Chat_Appearance"));
  center.post(foundation::kCreatingNoteCompleteNotification);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(log.isEmpty());

  // Shown again: one registration of each appearance observer.
  showView();
  log.clear();
  center.post(QStringLiteral("D_Reload_Chat_Appearance"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(log, (QStringList{"appearance:D_Reload_Chat_Appearance"}));
}

TEST_F(IMViewLife, OneRefreshTickWhileShownAndANewOneAfterHiding) {
  IMViewController& vc = makeView();
  EXPECT_EQ(vc.refreshTimerForTesting(), nullptr);
  showView();
  QTimer* first = vc.refreshTimerForTesting();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isActive());
  EXPECT_EQ(first->interval(), refreshtickcases::kOneToOne.intervalMs);
  EXPECT_EQ(first->timerType(), refreshtickcases::kOneToOne.type);
  vc.viewWillAppear();  // appearing again without hiding keeps the tick
  EXPECT_EQ(vc.refreshTimerForTesting(), first);
  vc.hide();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.refreshTimerForTesting() == nullptr; }));
  showView();
  ASSERT_NE(vc.refreshTimerForTesting(), nullptr);
  EXPECT_TRUE(vc.refreshTimerForTesting()->isActive());
}

TEST_F(IMViewLife, ARoomNotYetListedIsListedWhenFirstShown) {
  int listUpdates = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kChatlistDataUpdateNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification&) { ++listUpdates; });
  const double before = platform::NetworkClock::sharedNetworkClock().now();
  IMViewController& vc = makeView();
  ASSERT_FALSE(vc.roomInfo->showInChatroomList);
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return listUpdates == 1; }));
  const ChatRoomPtr stored = ChatRoom::readByID(roomId);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->showInChatroomList);
  ASSERT_TRUE(stored->lastUpdateTime);
  EXPECT_GE(*stored->lastUpdateTime, before - 1);

  // A listed room is not written again.
  vc.hide();
  showView();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(listUpdates, 1);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The shown record belongs to the GUI thread: while the listing write waits for the database, the
// view may change its record (a read applied, a draft); the row still gets the appearance's time,
// and the record takes the stored values back on the GUI thread.
TEST_F(IMViewLife, TheListingWriteUsesTheValuesOfTheAppearanceAndReportsBack) {
  int listUpdates = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kChatlistDataUpdateNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification&) { ++listUpdates; });
  const double before = platform::NetworkClock::sharedNetworkClock().now();
  IMViewController& vc = makeView();
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  ASSERT_TRUE(queue);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> holding{false};
  platform::DispatchQueue::global()->async([queue, released, &holding] {
    queue->inDatabase([&](database::Connection&) {
      holding = true;
      released.wait();
    });
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return holding.load(); }));
  showView();
  ASSERT_TRUE(vc.roomInfo->showInChatroomList);
  vc.roomInfo->lastUpdateTime = 1.0;  // the GUI thread writes its record while the write waits
  release.set_value();
  ASSERT_TRUE(testsupport::spinUntil([&] { return listUpdates == 1; }));
  const ChatRoomPtr stored = ChatRoom::readByID(roomId);
  ASSERT_TRUE(stored && stored->lastUpdateTime);
  EXPECT_TRUE(stored->showInChatroomList);
  EXPECT_GE(*stored->lastUpdateTime, before - 1);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return vc.roomInfo->lastUpdateTime && *vc.roomInfo->lastUpdateTime == *stored->lastUpdateTime; }));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(IMViewLife, ASuspiciousPeerRaisesTheAlertTipEachTimeItIsShown) {
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET illegalAlert = 1 WHERE id = ?"), {peerId}));
  });
  int tips = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("D_NOTIFICATION_SHOW_ALERT_TIP"), {}, platform::DispatchQueue::main(),
      [&](const platform::Notification&) { ++tips; });
  IMViewController& vc = makeView();
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return tips == 1; }));
  vc.hide();
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return tips == 2; }));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// Each showing reloads the table for the view's width; rows measured at that width keep what they
// built and measured (an open measured every row twice), and a new width measures every row again.
class IMViewMeasure : public imtest::IMRowsTest {};

TEST_F(IMViewMeasure, ShowingAgainAtTheSameWidthKeepsTheRowsMeasuredAndANewWidthMeasuresThemAgain) {
  addPeerTexts(3);
  IMViewController& vc = makeView();
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending() && vc.messages.size() == 3; }));
  testsupport::drain();
  IMMessageItem* item = vc.messages.last()->item.get();
  ASSERT_NE(item, nullptr);
  MessageItemView* built = item->mediaView();
  ASSERT_NE(built, nullptr);
  const double height = vc.tableView()->rectOfRow(2).height();

  vc.resizeMessage();
  vc.hide();
  vc.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.isVisible(); }));
  testsupport::drain();
  EXPECT_EQ(item->mediaView(), built);
  EXPECT_EQ(vc.tableView()->rectOfRow(2).height(), height);

  vc.resize(900, 600);
  vc.resizeMessage();
  EXPECT_NE(item->mediaView(), built);
  EXPECT_EQ(vc.tableView()->rectOfRow(2).height(), height) << "a short text keeps its height";
  EXPECT_LE(item->mediaViewDisplaySize().width(), 900 - 160);
}

}  // namespace
