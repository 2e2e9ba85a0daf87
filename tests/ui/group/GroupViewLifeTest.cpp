// The group chat view's life: what loading and each showing and hiding do, the draft, the read
// marking of the first showing, and the view of a group the account was only invited to.
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <atomic>
#include <mutex>

#include "../chat/RefreshTickCases.h"
#include "GroupViewTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupJoinView.h"
#include "ui/group/GroupWallpaper.h"

namespace grouptest {
namespace {

// What the view asked of the engine, from any thread.
struct Recorded {
  // Each hook holds this while it writes, and the tests hold it while they read. The counters and
  // lists are plain types with no locking of their own.
  std::mutex mutex;
  int readTimes = 0;
  QList<std::pair<qint64, bool>> groupReads;
  int memberLists = 0;
  QStringList draftTopics;
};

// Routes the view's read, member-list and draft requests into recorded, so a test can count what a
// showing or hiding asked for. The hooks capture the fixture itself, so work that may still call
// them has to finish before the fixture goes away; the drains in the tests serve that as well as
// the checks.
class GroupViewLifeTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    // The hooks are installed here, before a test body makes its view, so requests sent while the
    // view loads are recorded too.
    GroupIMViewController::ReadCalls calls;
    calls.sendReadTimeToGroup = [this](const GroupInfoPtr&) {
      std::lock_guard lock(recorded.mutex);
      ++recorded.readTimes;
    };
    calls.checkGroupRead = [this](qint64 id, bool anonymous) {
      std::lock_guard lock(recorded.mutex);
      recorded.groupReads.append({id, anonymous});
    };
    // Accepts the request and records nothing, as no test here counts it.
    calls.getChatRoomInfoAndUpdate = [](const GroupInfoPtr&) {};
    calls.getChatRoomMemberListAndUpdate = [this](const GroupInfoPtr&) {
      std::lock_guard lock(recorded.mutex);
      ++recorded.memberLists;
    };
    // Keeps the topic alone. The text and the time are checked from the GroupInfo row instead.
    calls.syncDraft = [this](const QString& topic, const QString&, qint64) {
      std::lock_guard lock(recorded.mutex);
      recorded.draftTopics << topic;
    };
    GroupIMViewController::setReadCallsForTesting(calls);
  }
  // Returns a copy taken under the lock, so it can be polled while hooks run on other threads. It
  // must not be called with recorded.mutex already held: std::mutex is not recursive.
  int readTimes() {
    std::lock_guard lock(recorded.mutex);
    return recorded.readTimes;
  }
  // A missing row gives an empty string too, so an empty result alone does not tell an emptied
  // draft from an absent group. The tests add the group first, which leaves the draft as the
  // explanation.
  QString storedInputText() {
    return value(QStringLiteral("SELECT input_text FROM GroupInfo WHERE id = ?"), {kGroupId}).toString();
  }
  // Gives the first column of the first row, or an invalid QVariant when the query finds nothing.
  // The block writes to a local by reference, so this relies on inDB having run it before
  // returning. The result set is closed inside the block, while the connection is still at hand.
  QVariant value(const QString& sql, const QVariantList& args) {
    QVariant result;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  Recorded recorded;
};

TEST_F(GroupViewLifeTest, TheRefreshTimerAndObserversFollowShowingAndHiding) {
  addGroup();
  addMessages(3);
  int ticks = 0;
  // Every tick tells the cells to redraw their timers.
  const auto tickToken = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("D_REFRESH_TIMER_NOTIFY"), {}, platform::DispatchQueue::main(),
      [&](const platform::Notification&) { ++ticks; });
  makeView();
  showView();
  QTimer* timer = view->refreshTimerForTesting();
  ASSERT_TRUE(timer && timer->isActive());
  EXPECT_EQ(timer->interval(), refreshtickcases::kGroup.intervalMs);
  EXPECT_EQ(timer->timerType(), refreshtickcases::kGroup.type);
  ASSERT_TRUE(testsupport::spinUntil([&] { return ticks > 0; }));
  auto& center = platform::NotificationCenter::defaultCenter();
  // A finished note of this group reloads the posts list (a load answered, here by a failure).
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Taken after the drain, so the loads that opening the view caused are part of the baseline, and
  // notes() counts just those that follow.
  const quint64 loadsAtStart = view->postList().loadsApplied();
  const auto notes = [&] { return view->postList().loadsApplied() - loadsAtStart; };
  // Drains after posting, so a reload the note started has been answered before notes() is
  // compared. The ASSERT inside leaves the lambda, not the test.
  const auto postAndSpin = [&](const QString& name) {
    center.post(name, QString::number(kGroupId));
    ASSERT_TRUE(testsupport::drainWithNetwork());
  };
  // A wallpaper saved for this group: the stored choice shows while the view is shown.
  const auto wallpaperChange = [&](const QString& name) {
    // The row is written before the notification goes out, so an observer that reads the stored
    // choice finds the new name.
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET background_file_name = ? WHERE id = ?"),
                                   {name, kGroupId}));
    });
    center.post(QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE"), QVariant::fromValue(group()));
  };
  const auto wallpaperShows = [&](const QString& name) {
    return view->wallpaper().backgroundView()->image() == StyleUtil::getImageByName(name);
  };
  postAndSpin(foundation::kCreatingNoteCompleteNotification);
  wallpaperChange(QStringLiteral("wallpaper_05"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return wallpaperShows(QStringLiteral("wallpaper_05")); }));
  // One finished note makes exactly one load. This is the count that the hidden and the
  // shown-again stages below must leave unchanged.
  EXPECT_EQ(notes(), 1u);

  view->hide();
  EXPECT_FALSE(view->refreshTimerForTesting());
  postAndSpin(foundation::kCreatingNoteCompleteNotification);
  wallpaperChange(QStringLiteral("wallpaper_07"));
  // Nothing is expected to happen here, so there is no condition to spin on: draining gives a
  // wrongly kept observer its chance to act. The row now says wallpaper_07 while the view must
  // still show wallpaper_05.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(notes(), 1u);
  EXPECT_TRUE(wallpaperShows(QStringLiteral("wallpaper_05")));

  // Shown again: one timer, the wallpaper heard again, finished notes no longer.
  view->show();
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(view->refreshTimerForTesting());
  EXPECT_EQ(view->findChildren<QTimer*>().count(view->refreshTimerForTesting()), 1);
  postAndSpin(foundation::kCreatingNoteCompleteNotification);
  wallpaperChange(QStringLiteral("wallpaper_09"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return wallpaperShows(QStringLiteral("wallpaper_09")); }));
  EXPECT_EQ(notes(), 1u);
  platform::NotificationCenter::defaultCenter().removeObserver(tickToken);
}

TEST_F(GroupViewLifeTest, LoadingAsksForTheGroupReadStateWithTheAnonymousFlagAndMissingMembers) {
  // The 1 makes the group anonymous, which is why the recorded read check is expected to carry
  // true.
  addGroup(1);
  // Emptied before the view is made, so that loading finds no members and has to ask for the list.
  inDB([](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET member_list = '' WHERE id = ?"), {kGroupId}));
  });
  makeView();
  loadView();
  // The two requests may arrive in either order, so both are waited for together. The lock lives
  // for one poll and is released between polls; held across the wait, it would block the very
  // hooks being waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard lock(recorded.mutex);
    return !recorded.groupReads.isEmpty() && recorded.memberLists == 1;
  }));
  std::lock_guard lock(recorded.mutex);
  EXPECT_EQ(recorded.groupReads.first(), std::make_pair(kGroupId, true));
}

TEST_F(GroupViewLifeTest, TheFirstShowingMarksUnreadMessagesReadOnce) {
  addGroup();
  addMessages(5);
  // The last argument is the read count: 0 makes this the one unread message.
  addMessage(QStringLiteral("bob"), 9, QStringLiteral("unread"), 0);
  // Read-state changes (type 3) posted through the message hub.
  const auto readState = [&] {
    std::lock_guard lock(hub->mutex);
    return std::count_if(hub->posts.begin(), hub->posts.end(), [](const auto& p) { return p.type == 3; });
  };
  makeView();
  showView();
  // The window may also become the active one as it shows, which sends the read time once more.
  ASSERT_TRUE(testsupport::spinUntil([&] { return readTimes() >= 1 && readState() == 1; }))
      << readTimes() << " " << readState();
  EXPECT_EQ(GroupChat::unreadMessagesByGroup(static_cast<int>(kGroupId)), 0);
  view->hide();
  view->show();
  ASSERT_TRUE(testsupport::drain());
  // Just the read-state posts are compared. The read time may be sent again by a showing, so its
  // count is not fixed here.
  EXPECT_EQ(readState(), 1) << "showing again marked the messages read again";
  // Each activation of the chat's own window sends the read time again, even with nothing unread.
  const auto sent = readTimes();
  view->selectedToRead();
  ASSERT_TRUE(testsupport::spinUntil([&] { return readTimes() == sent + 1; }));
}

TEST_F(GroupViewLifeTest, TheDraftIsStoredOnlyWhenChangedAndRestoredInTheInput) {
  addGroup();
  int listUpdates = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token =
      center.addObserver(foundation::kChatlistDataUpdateNotification, {}, platform::DispatchQueue::main(),
                         [&](const platform::Notification&) { ++listUpdates; });
  makeView();
  showView();
  view->textView->setPlainText(QStringLiteral("see you at nine"));
  // Taken before hiding, because hiding is what saves the draft. The stored time may lie up to one
  // second below it and still pass.
  const double before = platform::NetworkClock::sharedNetworkClock().now();
  view->hide();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !storedInputText().isEmpty(); }));
  const QJsonObject stored = QJsonDocument::fromJson(storedInputText().toUtf8()).object();
  // The default of -1 makes a missing type fail; with toInt's usual default of 0 it would pass as
  // the expected value.
  EXPECT_EQ(stored.value(QStringLiteral("type")).toInt(-1), 0);
  EXPECT_EQ(stored.value(QStringLiteral("text")).toString(), QStringLiteral("see you at nine"));
  const double savedAt =
      value(QStringLiteral("SELECT draft_server_time FROM GroupInfo WHERE id = ?"), {kGroupId}).toDouble();
  EXPECT_GE(savedAt, before - 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return listUpdates >= 1; }));
  {
    std::lock_guard lock(recorded.mutex);
    EXPECT_EQ(recorded.draftTopics, QStringList{QStringLiteral("chatroom/11/MessageBox")});
  }

  // Unchanged: nothing written, nothing posted.
  const int updates = listUpdates;
  // The restored text equals the stored one, so this hiding has nothing to save. The drain lets a
  // needless save finish and be counted before the check.
  view->show();
  view->hide();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(listUpdates, updates);

  // A new view of the group restores the text, with the input grown to it.
  view.reset();
  makeView();
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->inputText() == QStringLiteral("see you at nine"); }));

  // Emptied: the empty text is stored and synchronised, so the chat list and the other devices
  // drop the draft. The save's job goes on after the row is written: it is waited for whole, as it
  // reaches this test's records.
  ASSERT_TRUE(testsupport::drain());
  const int updatesBeforeEmptying = listUpdates;
  view->textView->setPlainText(QString());
  view->hide();
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedInputText().isEmpty(); }));
  ASSERT_TRUE(testsupport::drain());
  // Exactly one more update: neither the new view's opening nor its restoring of the draft may
  // announce a change.
  EXPECT_EQ(listUpdates, updatesBeforeEmptying + 1);
  {
    std::lock_guard lock(recorded.mutex);
    // One topic from the first save and one from the emptying. The unchanged hiding in between
    // must have added none.
    EXPECT_EQ(recorded.draftTopics.size(), 2);
  }
  // The observer's block refers to listUpdates by reference, so it is removed before that local
  // goes out of scope.
  center.removeObserver(token);
}

TEST_F(GroupViewLifeTest, AnUnreadableStoredDraftCountsAsEmptyAndIsOverwritten) {
  addGroup();
  inDB([](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET input_text = 'not json' WHERE id = ?"), {kGroupId}));
  });
  makeView();
  showView();
  // Without the drain the check for an empty input could pass simply because the draft had not
  // been read yet.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view->inputText().isEmpty());
  view->textView->setPlainText(QStringLiteral("fresh"));
  view->hide();
  // Waits for the text to differ from the unreadable one, not for it to be non-empty, since the
  // row already holds text from the start.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedInputText() != QStringLiteral("not json"); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(QJsonDocument::fromJson(storedInputText().toUtf8()).object().value(QStringLiteral("text")).toString(),
            QStringLiteral("fresh"));
}

TEST_F(GroupViewLifeTest, AnInvitedAccountGetsOneJoinBarAndNoInputWithoutChangingThePostListPreference) {
  // Turned on first, so that the hidden list below comes from the invitation and not from the
  // preference, and so that a change to the stored preference would show.
  InAppSettingManager::setShowPostList(true);
  addGroup(0, 0);
  // With messages stored, the empty rows checked below mean that none were read, not that there
  // were none.
  addMessages(4);
  makeView();
  showView();
  auto* bar = qobject_cast<GroupJoinView*>(view->groupJoinView());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->inviteJoinGroupMessage->text(),
            QStringLiteral("Alice has invited you to the group. Join the group and start chatting!"));
  EXPECT_EQ(view->groupJoinView()->geometry(), view->rect());
  EXPECT_FALSE(view->textContentView->isVisible());
  EXPECT_FALSE(view->toolbarContentView->isVisible());
  EXPECT_TRUE(view->textView->isReadOnly());
  EXPECT_FALSE(view->fileButton->isEnabled());
  // No messages are read for an invited account.
  EXPECT_TRUE(view->rows.isEmpty());
  EXPECT_FALSE(view->postListShown());
  EXPECT_FALSE(view->postList().panelWidget()->isVisible());
  EXPECT_TRUE(InAppSettingManager::showPostList());
  testsupport::saveSnapshot(view.get(), QStringLiteral("group-view-invited"));

  view->hide();
  view->show();
  ASSERT_TRUE(testsupport::drain());
  // Hiding and showing keep the same bar. The child count below catches a second one laid over it,
  // which the pointer alone would not reveal.
  EXPECT_EQ(view->groupJoinView(), bar);
  EXPECT_EQ(view->findChildren<GroupJoinView*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(GroupViewLifeTest, ASearchTargetIsOpenedOnceWithItsRowHighlighted) {
  addGroup();
  addMessages(80);
  makeView();
  // Set between making and showing the view, as the first showing uses it up. The ids run from
  // 1000 to 1079, so 1040 has 40 older and 39 newer messages: more than a page of 25 on both
  // sides, which keeps both paging flags on.
  view->firstLoadTargetChat = GroupChat::readByGlobalID(1040, 1);
  ASSERT_TRUE(view->firstLoadTargetChat);
  showView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->rows.isEmpty(); }));
  // Cleared once used, so a later showing does not jump back to the same message.
  EXPECT_FALSE(view->firstLoadTargetChat);
  ASSERT_TRUE(view->yellowBGChat);
  EXPECT_EQ(view->yellowBGChat->global_id, 1040);
  EXPECT_TRUE(view->haveMoreOldMessage);
  EXPECT_TRUE(view->haveMoreNewMessage);
  const int middle = view->tableView()->rowAtPoint(view->tableView()->visibleRect().center());
  ASSERT_GE(middle, 0);
  // One row of tolerance, because the centre point may fall on a neighbour of the highlighted row.
  EXPECT_NEAR(static_cast<double>(rowIds()[middle]), 1040.0, 1.0);
}

}  // namespace
}  // namespace grouptest
