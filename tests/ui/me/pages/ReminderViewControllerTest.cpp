// The reminder page against the service emulator and alice's database: a day's rows grouped per
// conversation and ordered by their newest reminder, the empty view, the date title and back to
// today, the entry menu, going to the conversation, delete with its question, reload and failure
// text, and avatars that arrive after the row was reused.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/reminders/ReminderRecord.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/me/MeViewController.h"
#include "ui/me/pages/ReminderViewController.h"
#include "ui/me/rows/ReminderRowPictures.h"

namespace {

namespace rr = reminderrecord;

// Seeds one day of reminders on the service emulator and matching messages in alice's database,
// then watches how the page groups, shows, opens and deletes them. The service knows a reminder by
// topic and message id; the text comes from the local message row, so an id without a row plays a
// removed message. Answers arrive over the network and from other threads, so tests wait for a row
// count or drain everything before they check. Notifications posted by the page are recorded for
// the tests to read.
constexpr qint64 kGroupId = 12;

// Keeps the ids of the seeded reminders, which the tests use to pick records from the page, and
// the recorded notifications. `posted` is shared between threads and may be touched only under
// `mutex`.
class ReminderPageTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failed ASSERT in the base class leaves only its own SetUp, so without this line the
    // fixture would go on with a half-made engine.
    if (HasFatalFailure()) return;
    BundleEx::setLanguage(QStringLiteral("en"));
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name :
         {foundation::kLocalNotificationProcessNotification, foundation::kPopupNormalAlertNotification}) {
      // No queue is given, and posts may come from a thread other than the test's, hence the lock.
      // `name` is captured by value because the loop variable is gone when a post arrives.
      observers.push_back(center.addObserver(name, QVariant(), nullptr, [this, name](const platform::Notification& n) {
        std::lock_guard lock(mutex);
        posted.append({name, n.userInfo});
      }));
    }
  }
  // The order matters: alerts are closed and the observers, which point into this fixture, are
  // removed first; then requests still under way finish before the base class takes the engine
  // down.
  void TearDown() override {
    testsupport::closeAlerts();
    for (const auto& o : observers) platform::NotificationCenter::defaultCenter().removeObserver(o);
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }
  // A failed ASSERT here ends only this helper; the calling test goes on.
  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
  // Adds the contact first and then finds or makes its room. 0 means that no room could be had.
  int roomOf(const QString& name) {
    ChatRoomPtr room;
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(name, std::nullopt, db);
      room = ChatRoom::getOrCreateChatRoomByAccountName(name, 0, db);
    });
    return room && room->chatRoomId() ? int(*room->chatRoomId()) : 0;
  }
  void addGroup() {
    inDB([&](database::Connection& db) {
      GroupInfo group;
      group.groupId = kGroupId;
      group.groupName = QStringLiteral("Weekend trip");
      ASSERT_TRUE(group.createWithDB(db));
    });
  }
  // A reminder of alice ending `minutes` from now, created at `createTime` (ms).
  QString seed(const QString& topic, qint64 messageId, qint64 createTime, int self = 1) {
    // Chosen so that the single repetition always falls 60000 ms from now, however old the
    // reminder is. Created 50000 ms ago, it gets an interval of 110000, and creation plus interval
    // is again 60000 ahead. Tests can thus vary the creation time, which decides the order,
    // without a reminder running out.
    const qint64 every = QDateTime::currentMSecsSinceEpoch() + 60000 - createTime;
    return emulator
        ->control("sync.addReminder", {{"account", "alice"},
                                       {"topic", topic},
                                       {"messageId", QString::number(messageId)},
                                       {"every", every},
                                       {"limit", 1},
                                       {"self", self},
                                       {"createTime", createTime}})
        .toObject()
        .value("id")
        .toString();
  }
  // Today's usual day: texts with bob and carol, a photo and a removed message in the group.
  void seedDay() {
    // The rooms come first because the message rows below are stored under their ids.
    const int bob = roomOf("bob");
    const int carol = roomOf("carol");
    addGroup();
    messagerows::chat(bob).sender("bob").globalId(501).text(R"({"msg":"Pick up the tickets"})").store();
    messagerows::chat(bob)
        .sender("alice")
        .globalId(502)
        .text(R"({"msg":"Call the hotel about the late check-in"})")
        .store();
    messagerows::chat(carol).sender("carol").globalId(503).text(R"({"msg":"Dinner at eight?"})").store();
    messagerows::group(int(kGroupId)).sender("bob").kind(2).globalId(504).text(R"({"thumb_path":"t504.jpg"})").store();
    // One reading of the clock serves all five, so their order is fixed. By age in seconds they
    // are removed 20, carol1 30, bob2 40, group1 45 and bob1 50. The newest of each conversation
    // decides: the group with 20, carol with 30, bob with 40.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bob1 = seed("user/bob/MessageBox", 501, now - 50000);
    bob2 = seed("user/bob/MessageBox", 502, now - 40000, 0);
    carol1 = seed("user/carol/MessageBox", 503, now - 30000);
    group1 = seed(QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId), 504, now - 45000, 0);
    // No message with id 599 is stored, and that is what makes this one count as removed.
    removed = seed(QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId), 599, now - 20000);
  }
  // Waits for an exact count. A page that hasn't loaded yet also has no rows, so waiting for 0
  // means something only after rows have been there, and the tests use it that way.
  bool waitRows(ReminderViewController& page, size_t count) {
    return testsupport::spinUntil([&] { return page.reminders().size() == count; }, 20000);
  }
  // Returns a copy made under the lock, so that later posts can't change the list while a test
  // reads it.
  QList<QPair<QString, QVariantMap>> postedNow() {
    std::lock_guard lock(mutex);
    return posted;
  }

  QString bob1, bob2, carol1, group1, removed;
  std::vector<platform::NotificationCenter::ObserverToken> observers;
  std::mutex mutex;
  QList<QPair<QString, QVariantMap>> posted;
};

// The conversation keys in row order: a contact's account name, or a group's id as text, such as
// "12".
QStringList keysOf(const ReminderViewController& page) {
  QStringList keys;
  for (const auto& row : page.reminders()) keys << row->chatRoom;
  return keys;
}

// Searches every row, since one row can hold several reminders. An id that isn't on the page gives
// an empty object.
QJsonObject recordOf(const ReminderViewController& page, const QString& uuid) {
  for (const auto& row : page.reminders())
    for (const QJsonObject& r : row->reminders())
      if (r.value(rr::kUUID).toString() == uuid) return r;
  return {};
}

TEST_F(ReminderPageTest, ShownPageGroupsTheDayByConversationNewestFirst) {
  seedDay();
  ReminderViewController page;
  page.resize(502, 620);
  // Showing the page is what starts the loading; the test asks for nothing else.
  page.show();
  ASSERT_TRUE(waitRows(page, 3));
  // The group's reminder on a removed message is the newest, then carol's, then bob's two.
  EXPECT_EQ(keysOf(page), (QStringList{"12", "carol", "bob"}));
  const auto& bob = page.reminders().back();
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(bob->reminders().size(), 2u);
  // The older reminder stands first here: the newest one decides where the row goes, but the
  // entries inside it are not sorted that way.
  EXPECT_EQ(bob->reminders()[0].value(rr::kUUID).toString(), bob1) << "the service's order inside a row";
  EXPECT_EQ(bob->reminders()[1].value(rr::kUUID).toString(), bob2);
  EXPECT_FALSE(page.reminderEmptyContentView()->isVisible());
  EXPECT_EQ(page.reminderDateTitleLabel()->text(), QDate::currentDate().toString("yyyy/MM/dd"));
  // The calendar's marks come from a request separate from the list's, so they may arrive after
  // the rows and need their own wait.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return page.reminderCalendar()->monthOverView() && !page.reminderCalendar()->monthOverView()->isEmpty(); },
      20000))
      << "today is marked";
  // Five reminders on one day give one entry, and it is the day's midnight.
  EXPECT_EQ(page.monthOverView(), (QList<QDateTime>{QDateTime(QDate::currentDate(), QTime(0, 0))}));
}

TEST_F(ReminderPageTest, EmptyDayShowsTheEmptyViewAndBackToTodayComesBack) {
  seedDay();
  ReminderViewController page;
  page.resize(502, 620);
  page.show();
  ASSERT_TRUE(waitRows(page, 3));
  // Forgets the requests of the first load, so that the check for overview requests below sees
  // only what choosing a day causes.
  emulator->clearRequests();
  const QDateTime yesterday = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
  page.reminderCalendar()->setSelectedDate(yesterday);
  ASSERT_TRUE(waitRows(page, 0));
  EXPECT_TRUE(page.reminderEmptyContentView()->isVisible());
  EXPECT_EQ(page.reminderEmptyTitleLabel()->text(), "No Reminder");
  EXPECT_EQ(page.reminderDateTitleLabel()->text(), yesterday.toString("yyyy/MM/dd"));
  // All traffic has to be over before the absence of a request proves anything.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests("/message/reminder/alice/overview").isEmpty()) << "a day reloads only its list";

  // Turns the calendar two months back without choosing a day there, so the button has to bring
  // back the shown month as well as the date.
  page.reminderCalendar()->setCalendarDate(QDateTime::currentDateTime().addMonths(-2));
  page.onReminderBackTodayBtn();
  ASSERT_TRUE(waitRows(page, 3));
  EXPECT_FALSE(page.reminderEmptyContentView()->isVisible());
  EXPECT_EQ(page.reminderCalendar()->getCalendarDate().date().month(), QDate::currentDate().month());
  EXPECT_EQ(page.reminderDateTitleLabel()->text(), QDate::currentDate().toString("yyyy/MM/dd"));
}

TEST_F(ReminderPageTest, EntryMenuOpensTheConversation) {
  seedDay();
  ReminderViewController page;
  page.show();
  ASSERT_TRUE(waitRows(page, 3));
  // entryMenu hands over a new menu on each call; its titles are copied before it is deleted here.
  const auto titles = [&](const QString& uuid) {
    QStringList t;
    QMenu* menu = page.entryMenu(recordOf(page, uuid));
    for (QAction* a : menu->actions()) t << a->text();
    delete menu;
    return t;
  };
  EXPECT_EQ(titles(bob1), (QStringList{"Go To Chatroom", foundation::localized("item_msg_delete")}));
  // Without its message there is no conversation entry, only the deletion.
  EXPECT_EQ(titles(removed), (QStringList{foundation::localized("item_msg_delete")})) << "a removed message";

  page.goToChatRoom(recordOf(page, carol1));
  page.goToChatRoom(recordOf(page, group1));
  page.goToChatRoom(recordOf(page, removed));  // nothing to open
  // Waits for the look-ups behind all three calls. Two posts are expected from them, and a third
  // would mean that the removed message had opened something.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  auto opened = postedNow();
  ASSERT_EQ(opened.size(), 2);
  // Each look-up runs on its own off the GUI thread, so the two may post in either order.
  if (opened[0].second.contains(QStringLiteral("group"))) std::swap(opened[0], opened[1]);
  EXPECT_EQ(opened[0].first, foundation::kLocalNotificationProcessNotification);
  EXPECT_EQ(opened[0].second, (QVariantMap{{"chat", "carol"}}));
  EXPECT_EQ(opened[1].first, foundation::kLocalNotificationProcessNotification);
  EXPECT_EQ(opened[1].second.value("group").toLongLong(), kGroupId);
}

TEST_F(ReminderPageTest, DeleteAsksThenReloadsOrShowsTheFailure) {
  seedDay();
  ReminderViewController page;
  page.show();
  ASSERT_TRUE(waitRows(page, 3));

  // Returns while the question is still open, so the test can read its text and answer it
  // afterwards.
  page.deleteReminder(recordOf(page, carol1));
  EXPECT_EQ(testsupport::confirmText(&page), "Deleting is permanent and cannot be restored.");
  // Answer 1 is No and answer 0, used further down, is Yes.
  ASSERT_TRUE(testsupport::answerConfirm(&page, 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Asks the service itself and not the page: all five seeded reminders must still be there.
  EXPECT_EQ(emulator->control("sync.state").toObject()["reminders"].toArray().size(), 5) << "No keeps it";

  page.deleteReminder(recordOf(page, carol1));
  ASSERT_TRUE(testsupport::answerConfirm(&page, 0));
  // Carol had a single reminder, so her whole row goes and three rows become two.
  ASSERT_TRUE(waitRows(page, 2));
  EXPECT_EQ(keysOf(page), (QStringList{"12", "bob"}));

  // The HTTP status is 200 and the failure sits in the body, so a page that looked only at the
  // former would take this deletion for done.
  emulator->respond({{"method", "DELETE"},
                     {"path", "/message/reminder/alice"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 5}}}});
  page.deleteReminder(recordOf(page, bob1));
  ASSERT_TRUE(testsupport::answerConfirm(&page, 0));
  // Works because nothing has been posted earlier in this test; the first post to arrive is taken
  // as the failure text.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !postedNow().isEmpty(); }, 20000));
  EXPECT_EQ(postedNow().back().first, foundation::kPopupNormalAlertNotification);
  EXPECT_EQ(postedNow().back().second.value("msg").toString(),
            foundation::localized("msg_unknown_error") + QStringLiteral(" (5)"));
  // Lets a late reload finish, if there were one, before the rows are counted again.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(page.reminders().size(), 2u) << "the row stays";
}

TEST_F(ReminderPageTest, LateAvatarIsDroppedWhenTheRowShowsAnotherConversation) {
  seedDay();
  ReminderViewController page;
  page.show();
  ASSERT_TRUE(waitRows(page, 3));
  // Plays the key of the conversation that a reused row shows at the moment. The page gets it
  // through a callback, so it sees the value at the time the picture arrives and not the one at
  // the time of the request.
  QString shownKey = "carol";
  int applied = 0;
  ReminderUIData::Ptr carol;
  for (const auto& row : page.reminders())
    if (row->chatRoom == "carol") carol = row;
  ASSERT_TRUE(carol);
  page.loadAvatar(
      carol, QSize(40, 40), [&] { return shownKey; }, [&](const QImage&) { ++applied; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return applied > 0; }, 10000)) << "the initials arrive";
  // The row is reused for the group before the next answer.
  applied = 0;
  shownKey = "12";
  // The last row is bob's, whose key differs from the shown "12", so none of his pictures may be
  // applied. The same holds for an answer to carol's request that is still on its way.
  page.loadAvatar(
      page.reminders().back(), QSize(40, 40), [&] { return shownKey; }, [&](const QImage&) { ++applied; });
  // Zero means something only after every answer has had its chance to arrive.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(applied, 0);
}

TEST_F(ReminderPageTest, PreviewShowsTheTextReadOnlyAndReplacesThePrevious) {
  ReminderViewController page;
  page.expandText("first long text");
  // Held weakly, since the second preview may delete this window.
  QPointer<CustomTittleWindowController> first = page.textViewWindowController();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  page.expandText("second long text");
  // Hidden or deleted, either will do; only one preview may remain in view.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first || !first->isVisible(); }, 5000));
  ASSERT_TRUE(page.textViewWindowController());
  EXPECT_TRUE(page.textViewWindowController()->isVisible());
  ASSERT_TRUE(page.textViewViewController());
  EXPECT_FALSE(page.textViewViewController()->isEditMode());
  // The preview is a window of its own, so the test closes it itself.
  page.textViewWindowController()->close();
}

// The Me window's content as the window shows it (502 x 700 less its title band), on a day of
// reminders and on the schedule tab, in English and Japanese.
TEST_F(ReminderPageTest, MeWindowRenderings) {
  seedDay();
  // The photo's thumbnail, as the message photo thumbnails would give it.
  ReminderRowPictures::setMessageThumbnailLookup(
      [](const QString&, qint64, const QString&, std::function<void(const QImage&)> done) {
        // The picture is made on the spot and handed over before the lookup returns, so the
        // rendering depends on no file or download.
        QImage picture(260, 180, QImage::Format_RGB32);
        picture.fill(QColor("#7FB3D5"));
        done(picture);
      });
  for (const char* code : {"en", "ja"}) {
    // The language changes before a new window content is made, so each round builds all its texts
    // afresh.
    BundleEx::setLanguage(QString::fromLatin1(code));
    MeViewController me;
    me.resize(502, 660);
    me.show();
    auto* page = qobject_cast<ReminderViewController*>(me.reminderVC());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitRows(*page, 3));
    // The rows are there, but pictures may still be loading; the snapshot would otherwise depend
    // on timing.
    ASSERT_TRUE(testsupport::drainWithNetwork());
    QApplication::processEvents();
    // Each tab needs its title's width plus 16 to spare: a title 70 wide asks for a tab of at
    // least 86. This catches a translation that outgrows its tab.
    for (CursorButton* tab : {me.reminderBtn(), me.scheduleBtn(), me.summaryBtn()})
      EXPECT_GE(tab->width(),
                QFontMetrics(*tab->attributedTitle()->font).horizontalAdvance(tab->attributedTitle()->text) + 16)
          << code;
    EXPECT_FALSE(testsupport::saveSnapshot(&me, QStringLiteral("me_reminders_%1").arg(code)).isNull());
    // Tall enough for every row of the day at once.
    me.resize(502, 1700);
    QApplication::processEvents();
    // The rows now in sight ask for their avatars.
    ASSERT_TRUE(testsupport::drainWithNetwork());
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&me, QStringLiteral("me_reminders_rows_%1").arg(code)).isNull());
    // Back to the window's usual height for the remaining pictures.
    me.resize(502, 660);
    page->reminderCalendar()->setSelectedDate(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    // Three rows were shown before, so reaching 0 means that the empty day has really replaced
    // them.
    ASSERT_TRUE(waitRows(*page, 0));
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&me, QStringLiteral("me_reminders_empty_%1").arg(code)).isNull());
    me.onScheduleBtn();
    ASSERT_TRUE(testsupport::drainWithNetwork());
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&me, QStringLiteral("me_schedule_%1").arg(code)).isNull());
  }
  // The lookup is registered for the whole process; left in place, it would give later tests the
  // painted picture.
  ReminderRowPictures::setMessageThumbnailLookup({});
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
