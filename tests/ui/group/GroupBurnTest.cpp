// Self-destruct mode of the group view: the flame button's menu, the lifetime stored on the group
// with one notice per change, the exclusion of schedule mode, and the header's auto-delete item.
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>

#include "GroupJoinTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupViewSchedule.h"

namespace grouptest {
namespace {

// Drives self-destruct mode from the flame button to the database and back to a drawn row.
// choose() opens the menu, triggers one lifetime and waits for the menu to go; the lifetime and
// its notice are then written by queued work. For that reason a test calls settle() before it
// reads storedLifetime() or notices(). noticeText() sends a stored notice through the view's own
// row builder to get the text a user would see. The cases cover the menu, repeated and quick
// changes, the exclusion of schedule mode and the header item.
class GroupBurnTest : public GroupJoinTest {
 protected:
  // Plain copies of the columns, so a notice can be examined after the connection is given back.
  // The field order must match the SELECT below, because the rows are built by position.
  struct Notice {
    qint64 id;
    QString payload;
    int status;
    QString owner;
    double time;
    double serverTime;
    double trTime;
    int trId;
    int readCount;
    double dueDate;
  };
  // The stored notice rows of the group, oldest first.
  std::vector<Notice> notices() {
    std::vector<Notice> found;
    // The closure fills found by reference and found is returned right after, so this relies on
    // inDB() having run the closure when it returns.
    inDB([&](database::Connection& db) {
      // Column numbers below follow this list, from id as 0 to duedate as 9; a column added in the
      // middle shifts the later ones. Ordering by id gives the order of insertion that the tests
      // index by.
      auto rs = db.executeQuery(
          QStringLiteral("SELECT id, msg, status, owner, time, server_time, tr_time, tr_id, read_count, duedate "
                         "FROM GroupMessage WHERE group_id = ? AND msg_type = 4 ORDER BY id"),
          {kGroupId});
      while (rs.next())
        found.push_back({rs.longLongIntForColumn(0), rs.stringForColumn(1),
                         static_cast<int>(rs.longLongIntForColumn(2)), rs.stringForColumn(3), rs.doubleForColumn(4),
                         rs.doubleForColumn(5), rs.doubleForColumn(6), static_cast<int>(rs.longLongIntForColumn(7)),
                         static_cast<int>(rs.longLongIntForColumn(8)), rs.doubleForColumn(9)});
    });
    return found;
  }
  // The lifetime and the switch as one comparable pair: {5, 1} is five seconds and on, {0, 0} is
  // off. A lifetime that was never stored gives -1, which keeps it apart from a stored 0.
  std::pair<qint64, int> storedLifetime() {
    const GroupInfoPtr stored = group();
    return {stored->readToDeleteTime.value_or(-1), stored->burnMsgSwitch ? 1 : 0};
  }
  QMenu* openMenu() {
    view->burnUnreadButton->click();
    QMenu* menu = nullptr;
    // A closed menu can remain a child of the view for a while, so the search goes over all menus
    // of that name and takes a visible one. If none shows up in time, the expectation fails and
    // null is returned.
    EXPECT_TRUE(testsupport::spinUntil([&] {
      for (QMenu* shown : view->findChildren<QMenu*>(QStringLiteral("burnTimeSetMenu")))
        if (shown->isVisible()) menu = shown;
      return menu != nullptr;
    }));
    return menu;
  }
  // Picks the item by the seconds in its data, not by its label or place. A value that is not in
  // the menu triggers nothing, and the menu closes without a choice.
  void choose(qint64 seconds) {
    QMenu* menu = openMenu();
    ASSERT_TRUE(menu);
    for (QAction* item : menu->actions())
      if (item->data().toLongLong() == seconds) item->trigger();
    // Triggering an action from code does not close the menu as a mouse click would, so it is
    // closed here.
    menu->close();
    // Waits until the menu is really gone, so that the next openMenu() starts without leftovers.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->findChild<QMenu*>(QStringLiteral("burnTimeSetMenu")); }));
  }
  // Every queued write of the lifetime and its notice has run.
  void settle() { ASSERT_TRUE(testsupport::drain()); }
  // Reads the record again by its id, so the text comes from what was stored. A row that is not a
  // centred notice fails the expectation and gives an empty string.
  QString noticeText(const Notice& notice) {
    const GroupChatPtr record = GroupChat::read(notice.id);
    EXPECT_TRUE(record);
    if (!record) return {};
    const IMMessageUIModelPtr row = view->rowBuilder().createUIModelByChat(record);
    const auto item = row ? std::dynamic_pointer_cast<IMMessageBoardAnnounceItem>(row->item) : nullptr;
    EXPECT_TRUE(item) << "drawn as a centred notice";
    return item ? item->title : QString();
  }
};

TEST_F(GroupBurnTest, TheFlameMenuOffersTheFourteenLifetimesAndFiveSecondsStartsSelfDestruct) {
  addGroup();
  const auto servicer = startReceiveServicer();
  ASSERT_TRUE(servicer);
  // Held until the end of the test. As the old object stays alive, a new one cannot get the same
  // address, which makes the pointer comparison further down reliable.
  GroupInfoPtr cachedBefore;
  inDB([&](database::Connection& db) { cachedBefore = servicer->getGroupInfoFromCacheOrDB(kGroupId, db); });
  ASSERT_TRUE(cachedBefore);
  makeRecordingView();
  showView();
  settle();
  chatschedule::ChatScheduleMode& schedule = chatschedule::ChatScheduleMode::of(*view, {});
  // Schedule mode is switched on first, so that the check after the choice proves it was switched
  // off and not merely never on.
  schedule.setScheduleMode(true);
  EXPECT_FALSE(view->burnMode());
  EXPECT_FALSE(view->burnUnreadButton->selected());

  QMenu* menu = openMenu();
  ASSERT_TRUE(menu);
  // Seconds in menu order: 0 for off, then 5 seconds up to 30 days (2592000 / 86400 = 30). The
  // order counts, since items are compared index by index.
  const QList<qint64> seconds{0, 5, 10, 30, 60, 300, 600, 1800, 3600, 21600, 86400, 604800, 1296000, 2592000};
  const QList<QAction*> items = menu->actions();
  // Stops the test on a different count, because the loop below indexes both lists with the same
  // i.
  ASSERT_EQ(items.size(), seconds.size());
  for (int i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->data().toLongLong(), seconds[i]);
    EXPECT_FALSE(items[i]->isChecked());
    EXPECT_EQ(items[i]->text(), i == 0 ? foundation::localized(QStringLiteral("msg_off"))
                                       : GroupIMViewController::convertTimerStringByTimeInterval(seconds[i]));
  }
  // The loop compares with the localized key, which would also match if the key had no
  // translation; the literal makes sure that a real text is there.
  EXPECT_EQ(items[0]->text(), QStringLiteral("Off"));
  testsupport::saveSnapshot(menu, QStringLiteral("group_burn_menu"));
  menu->close();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->findChild<QMenu*>(QStringLiteral("burnTimeSetMenu")); }))
      << "a closed menu goes";

  // The observer may run on another thread than the test, so both sides take this lock before they
  // touch incoming.
  std::mutex incomingMutex;
  QList<qint64> incoming;
  // The closure holds references to local variables of this test, so the observer has to be
  // removed before they go out of scope.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageIncomingMultiNotification, {}, nullptr, [&](const platform::Notification& n) {
        std::lock_guard lock(incomingMutex);
        for (const QVariant& chat : n.userInfo.value(QStringLiteral("chats")).toList())
          if (const auto record = chat.value<std::shared_ptr<MessageProtocol>>())
            incoming << record->chatId().value_or(0);
      });
  // Taken from the network clock before the choice, as the lower bound for the notice's time.
  const double before = platform::NetworkClock::sharedNetworkClock().now();
  choose(5);
  settle();
  EXPECT_TRUE(view->burnMode());
  EXPECT_TRUE(view->burnUnreadButton->selected());
  EXPECT_FALSE(view->selectedBurnTime) << "the choice is applied and cleared";
  EXPECT_EQ(storedLifetime(), std::make_pair(qint64{5}, 1));
  EXPECT_FALSE(schedule.isOn()) << "self-destruct switches schedule mode off";
  // The receive servicer reads the group again, with its new lifetime.
  inDB([&](database::Connection& db) {
    const GroupInfoPtr cached = servicer->getGroupInfoFromCacheOrDB(kGroupId, db);
    ASSERT_TRUE(cached);
    // A different object shows that the cached group was dropped and read again, not changed in
    // place.
    EXPECT_NE(cached.get(), cachedBefore.get());
    EXPECT_EQ(cached->readToDeleteTime, 5);
  });

  const std::vector<Notice> stored = notices();
  ASSERT_EQ(stored.size(), 1u);
  const Notice& notice = stored.front();
  EXPECT_EQ(notice.payload, QStringLiteral("{\"value\":5}"));
  EXPECT_EQ(notice.status, GroupIMViewController::kBurnNoticeType);
  EXPECT_EQ(notice.owner, accountName);
  EXPECT_GE(notice.time, before);
  EXPECT_DOUBLE_EQ(notice.serverTime, notice.time);
  EXPECT_DOUBLE_EQ(notice.trTime, notice.time);
  EXPECT_EQ(notice.trId, 1);
  EXPECT_EQ(notice.readCount, 1);
  EXPECT_DOUBLE_EQ(notice.dueDate, notice.time + 10);
  {
    // The lock covers just this block. It is released before the wait below, so other users of
    // hub->mutex can go on while the batch is awaited.
    std::lock_guard lock(hub->mutex);
    ASSERT_EQ(hub->duedated.size(), 1u) << "handed to the expiry list";
    EXPECT_EQ(hub->duedated.front()->chatId(), notice.id);
  }
  // Queued like a received message: the hub's next batch brings it to the view.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        std::lock_guard lock(incomingMutex);
        return incoming.contains(notice.id);
      },
      3000));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // The expected text is put together from the localized pattern, with the lifetime's label in
  // place of %@. The check looks for it inside the title, which may hold more.
  const QString changed =
      foundation::localized(QStringLiteral("msg_you_changed_your_disappearing_messages_to"))
          .replace(QStringLiteral("%@"), GroupIMViewController::convertTimerStringByTimeInterval(5));
  EXPECT_TRUE(noticeText(notice).contains(changed)) << noticeText(notice).toStdString();

  // The notice as the list draws it.
  view->rows.append(view->rowBuilder().createUIModelByChat(GroupChat::read(notice.id)));
  view->reloadMessageTable();
  testsupport::spinFor(30);
  testsupport::saveSnapshot(view.get(), QStringLiteral("group_burn_notice"));
}

TEST_F(GroupBurnTest, OffStoresZeroWithOneNoticeAndTheSameLifetimeAgainChangesNothing) {
  addGroup();
  // Written to the database before the view is made, so the view meets the lifetime at setup and
  // not as a change.
  updateGroup(QStringLiteral("read_to_delete_second = 30, burn_msg_switch = 1"));
  makeRecordingView();
  showView();
  // Found at setup: on, without a notice.
  EXPECT_TRUE(view->burnMode());
  EXPECT_TRUE(view->burnUnreadButton->selected());
  settle();
  // Checked after settle(), so a notice still waiting in the queue would be counted.
  EXPECT_TRUE(notices().empty());

  // 30 is already in force from the setup above.
  choose(30);
  settle();
  EXPECT_TRUE(notices().empty()) << "the lifetime in force makes no notice";

  choose(0);
  settle();
  EXPECT_FALSE(view->burnMode());
  EXPECT_FALSE(view->burnUnreadButton->selected());
  EXPECT_EQ(storedLifetime(), std::make_pair(qint64{0}, 0));
  std::vector<Notice> stored = notices();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().payload, QStringLiteral("{\"value\":0}"));
  EXPECT_TRUE(noticeText(stored.front())
                  .contains(foundation::localized(QStringLiteral("msg_you_disabled_disappearing_messages"))));

  choose(0);
  settle();
  EXPECT_EQ(notices().size(), 1u) << "off again shows nothing";

  // Two quick changes are stored in the order they were made.
  choose(60);
  // No settle() between the two choices: the second is made while the first may still be queued,
  // which puts the order of the writes to the test.
  choose(10);
  settle();
  EXPECT_EQ(storedLifetime(), std::make_pair(qint64{10}, 1));
  stored = notices();
  // One notice from switching off and one for each of the two changes; index 0 is the earlier
  // "off", so the new ones are at 1 and 2.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].payload, QStringLiteral("{\"value\":60}"));
  EXPECT_EQ(stored[2].payload, QStringLiteral("{\"value\":10}"));
}

TEST_F(GroupBurnTest, StartingScheduleModeTurnsSelfDestructOffAndAMutedSpeakerOnlyGetsTheToast) {
  addGroup();
  RecordingGroupView& recording = makeRecordingView();
  showView();
  choose(3600);
  settle();
  ASSERT_TRUE(view->burnMode());

  // Reached through the group's own schedule accessor, the opposite direction to the first test:
  // here schedule mode starts and self-destruct has to give way.
  groupschedule::of(*view).setScheduleMode(true);
  settle();
  EXPECT_FALSE(view->burnMode());
  EXPECT_FALSE(view->burnUnreadButton->selected());
  EXPECT_EQ(storedLifetime(), std::make_pair(qint64{0}, 0));
  const std::vector<Notice> stored = notices();
  // The first notice comes from choosing 3600, the second from the switch-off that schedule mode
  // caused.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored.back().payload, QStringLiteral("{\"value\":0}"));

  // Banned from speaking: the flame button shows why and opens nothing.
  view->setIsBannedSpeaking(true);
  view->burnUnreadButton->click();
  // Pending work is run first, so a menu that opens with a delay would be found by the next check.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(view->findChild<QMenu*>(QStringLiteral("burnTimeSetMenu")));
  ASSERT_EQ(recording.toasts.size(), 1);
  EXPECT_FALSE(recording.toasts.first().isEmpty());
}

TEST_F(GroupBurnTest, TheHeaderAutoDeleteItemTellsOnlyANonAdminThatTheAdminsSetTheLifetime) {
  struct Case {
    const char* name;
    int position;
    qint64 sendToDelete;
    qint64 msgDelete;
    bool alert;
  };
  const qint64 day = 86400;
  // The alert is expected when a non-admin is bound by the admins' lifetime. With the admins' day
  // at 86400, a member whose messages would last 172800 gets the alert, while one with 3600 is
  // under the limit and does not. Position 9 with the same numbers as the first case gets none.
  const Case cases[] = {
      {"member, the admins' day", 0, day, 2 * day, true},
      {"admin, the admins' day", 9, day, 2 * day, false},
      {"member, a shorter own lifetime", 0, day, 3600, false},
      {"member, the admins keep forever", 0, GroupIMViewController::kKeptForever, 0, false},
      {"member, nothing set", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addGroup();
    // The bound values follow the placeholders in order: member list, send_due_date,
    // msg_delete_time.
    updateGroup(QStringLiteral("member_list = ?, send_due_date = ?, msg_delete_time = ?"),
                {memberJSON(QJsonArray{member(accountName, QStringLiteral("Me"), c.position),
                                       member(QStringLiteral("alice"), QStringLiteral("Alice"), 10)}),
                 c.sendToDelete, c.msgDelete});
    // Refers to the object owned by view, so it is valid up to the reset at the end of this round.
    RecordingGroupView& recording = makeRecordingView();
    showView();
    auto* item = view->headView->historyView()->findChild<QAbstractButton*>();
    ASSERT_TRUE(item);
    item->click();
    if (c.alert) {
      EXPECT_EQ(recording.alerts,
                QStringList{foundation::localized(QStringLiteral("Only group admin and creator have permissions"))});
      // If the key had no text, an empty alert would equal the empty expected string above; this
      // rules that out.
      EXPECT_NE(recording.alerts.value(0), QString()) << "the key has a text";
    } else {
      EXPECT_TRUE(recording.alerts.isEmpty());
    }
    // The cases share one group id. The view goes first, then the row it was showing, so that
    // addGroup() starts the next round from a clean table.
    view.reset();
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo WHERE id = ?"), {kGroupId}));
    });
  }
}

}  // namespace
}  // namespace grouptest
