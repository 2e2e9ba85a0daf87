// The Me window's schedule page with its services replaced: the day list grouped per chat and
// ordered, the empty-day view, another day reloading list and title but not the dots, the entry
// menu, going to the chat, deleting (the dot stays), the long-text window and the avatars;
// renderings of a day in two languages and of the empty day.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "platform/NotificationCenter.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/me/pages/ScheduleViewController.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderListView.h"

namespace {

using Record = ScheduleViewController::Record;
using Records = ScheduleViewController::Records;

// Builds an unsent record, as globalId stays unset. The uuid joins chat and sort number, so
// entry("alice", 10) becomes "task-alice-10"; two entries with the same chat and sort number would
// share a uuid.
Record entry(const QString& room, double sort, qint32 type = 600, const QString& top = QStringLiteral("hello")) {
  auto r = std::make_shared<BVMeDetailMessageUIModel>();
  r->chatRoomKey = room;
  r->sortNumber = sort;
  r->msgType = type;
  r->topString = top;
  r->displayName = room.isNull() ? QStringLiteral("Unknown") : room;
  r->uuid = QStringLiteral("task-%1-%2").arg(room).arg(sort);
  // The same text for every entry; it does not follow the sort number, which alone decides the
  // order.
  r->subString = QStringLiteral("2027/01/05 09:05");
  return r;
}

// Records every call; answers when the test says.
struct FakeServices {
  // Each request is kept as its date and its callback, in order of arrival. A test answers by
  // calling the callback at an index, and may do so more than once since the entry stays in the
  // list.
  std::vector<std::pair<double, std::function<void(QList<double>)>>> overviews;
  std::vector<std::pair<double, std::function<void(Records)>>> lists;
  std::vector<std::pair<QString, std::function<void(bool)>>> deletes;
  std::vector<Record> chatObjects;
  // Unset by default, which stands for a sent entry whose stored message is gone. Tests fill this
  // and `room` before opening the menu.
  ScheduleViewController::StoredMessage stored;
  QVariant room;
  std::vector<QString> opened;
  int avatars = 0;
  // The hooks capture this object's address, so it must stay where it is and outlive the page that
  // uses them.
  ScheduleViewController::Services services() {
    ScheduleViewController::Services s;
    s.monthOverview = [this](double date, std::function<void(QList<double>)> done) {
      overviews.emplace_back(date, std::move(done));
    };
    s.dayList = [this](double date, std::function<void(Records)> done) { lists.emplace_back(date, std::move(done)); };
    s.deleteTask = [this](const QString& uuid, std::function<void(bool)> done) {
      deletes.emplace_back(uuid, std::move(done));
    };
    // Unlike the list and delete hooks, this one answers within the call, with whatever `stored`
    // holds at that moment.
    s.chatObject = [this](const Record& r, std::function<void(ScheduleViewController::StoredMessage)> done) {
      chatObjects.push_back(r);
      done(stored);
    };
    s.roomOf = [this](const ScheduleViewController::StoredMessage&, std::function<void(QVariant)> done) { done(room); };
    s.avatar = [this](const Record& first, const QSize& size, std::function<void(QImage)> done) {
      ++avatars;
      QImage image(size, QImage::Format_ARGB32);
      // Two plain colours make group chats and single chats easy to tell apart in the snapshots.
      image.fill(first->isGroup ? QColor("#50C964") : QColor("#5060DB"));
      done(image);
    };
    s.openFile = [this](const QString& path) { opened.push_back(path); };
    return s;
  }
};

// A shown page with its fake services. `fake` is declared before `page` so that it is destroyed
// after it, because the page's hooks point into it.
struct Page {
  FakeServices fake;
  ScheduleViewController page;
  Page() {
    BundleEx::setLanguage(QStringLiteral("en"));
    // The services must be in place before show(), since showing the page already asks for the
    // dots and the day list.
    page.setServices(fake.services());
    page.resize(502, 900);
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
  }
  ~Page() { testsupport::closeAlerts(); }
  // Answers the list request at `index` and waits until the table shows one row per chat. A failed
  // ASSERT here leaves only this helper; the calling test runs on.
  void answerList(const Records& records, size_t index = 0) {
    ASSERT_GT(fake.lists.size(), index);
    fake.lists[index].second(records);
    ASSERT_TRUE(testsupport::spinUntil([&] { return page.tableView()->numberOfRowsShown() == rooms(records); }));
  }
  // Uses the page model's own grouping to get the expected row count, so entries without a chat
  // are counted the way the model counts them.
  static int rooms(const Records& records) { return static_cast<int>(BVMeChatroomUIModel::group(records).size()); }
};

TEST(SchedulePage, ShowingLoadsDotsAndTheDayGroupedPerChatLatestFirst) {
  Page p;
  ASSERT_EQ(p.fake.overviews.size(), 1u);
  ASSERT_EQ(p.fake.lists.size(), 1u);
  EXPECT_EQ(p.page.dateTitleLabel()->text(), QDate::currentDate().toString("yyyy/MM/dd"));
  // The list is requested for the calendar's selected moment in seconds, whereas the dot below is
  // given as the day's midnight.
  const double today = double(p.page.calendar()->getSelectedDate().toSecsSinceEpoch());
  EXPECT_EQ(p.fake.lists[0].first, today);
  // An invalid QTime with a valid date makes QDateTime use midnight.
  const double day = double(QDateTime(QDate::currentDate(), QTime()).toSecsSinceEpoch());
  p.fake.overviews[0].second({day});
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.page.monthOverView().size() == 1; }));
  ASSERT_TRUE(p.page.calendar()->monthOverView().has_value());
  EXPECT_EQ(p.page.calendar()->monthOverView()->size(), 1);

  // Six entries make five rows. Alice's two share one row ranked by the higher number, 10, and the
  // two without a chat stay apart, giving 40 (no chat), 30 (bob), 20 (carol), 10 (alice), 1 (no
  // chat).
  const Records records{entry("alice", 10), entry("bob", 30),     entry("alice", 5, 600, "second"),
                        entry("carol", 20), entry(QString(), 40), entry(QString(), 1)};
  p.answerList(records);
  const auto& rooms = p.page.dayOfMessages();
  // Must be an ASSERT, because the lines below index into the rows.
  ASSERT_EQ(rooms.size(), 5u);
  EXPECT_TRUE(rooms[0]->chatRoom.isNull()) << "a message without a chat forms a row of its own";
  EXPECT_EQ(rooms[1]->chatRoom, "bob");
  EXPECT_EQ(rooms[2]->chatRoom, "carol");
  EXPECT_EQ(rooms[3]->chatRoom, "alice");
  ASSERT_EQ(rooms[3]->messages().size(), 2u);
  EXPECT_EQ(rooms[3]->messages()[0]->topString, "hello") << "the chat's messages keep the service's order";
  EXPECT_EQ(rooms[3]->messages()[1]->topString, "second");
  EXPECT_FALSE(p.page.emptyContentView()->isVisible());

  // The row's height: the card's schedule height at the list's width plus its margins.
  const std::vector<merows::RowObject> alice(rooms[3]->messages().begin(), rooms[3]->messages().end());
  // Row 3 is alice's row with two messages, so the height covers a card with more than one entry.
  EXPECT_DOUBLE_EQ(p.page.rowHeight(3, 480), ReminderListTableCellView::heightForScheduleCellWithData(alice, 480) + 68);
  // The painted chats' pictures are asked once each, by their first entry.
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.fake.avatars >= 1; }));
  // The count is taken after the first painting; a forced repaint must not raise it, so a picture
  // already asked for is not requested again.
  const int asked = p.fake.avatars;
  p.page.tableView()->viewport()->repaint();
  testsupport::drain();
  EXPECT_EQ(p.fake.avatars, asked);
  // Five rows set the upper limit. The lower number is left open, because only painted rows ask
  // for a picture.
  EXPECT_LE(asked, 5);
}

TEST(SchedulePage, AnotherDayReloadsListAndTitleButNotTheDots) {
  Page p;
  p.answerList({entry("alice", 1)});
  const QDateTime other = p.page.calendar()->getSelectedDate().addDays(-1);
  // The calendar tells its delegate of the new selection.
  p.page.calendar()->setSelectedDate(other);
  // Read without waiting: the new list request is made within the call that changes the selection.
  ASSERT_EQ(p.fake.lists.size(), 2u);
  EXPECT_EQ(p.fake.lists[1].first, double(other.toSecsSinceEpoch()));
  EXPECT_EQ(p.page.dateTitleLabel()->text(), other.toString("yyyy/MM/dd"));
  // Changes the month shown without choosing a day, so neither the list nor the title has a reason
  // to change.
  p.page.calendar()->onRightBtn();
  EXPECT_EQ(p.fake.lists.size(), 2u) << "moving to another month reloads nothing";
  EXPECT_EQ(p.fake.overviews.size(), 1u);
  // Index 1 answers the request for the other day. An empty answer means zero rows, which is what
  // the helper then waits for.
  p.answerList({}, 1);
  EXPECT_TRUE(p.page.emptyContentView()->isVisible());
  // The refresh button reloads the day list only.
  QTest::mouseClick(p.page.refreshBtn(), Qt::LeftButton);
  EXPECT_EQ(p.fake.lists.size(), 3u);
  EXPECT_EQ(p.fake.overviews.size(), 1u);
  EXPECT_EQ(p.page.refreshBtn()->toolTip(), "Refresh");
}

TEST(SchedulePage, EntryMenuOffersTheChatOnlyForAStoredSentMessage) {
  Page p;
  const Record pending = entry("alice", 1);
  const Record sent = entry("bob", 2);
  // A non-zero global id marks the entry as sent; `pending` keeps it unset.
  sent->globalId = 991;
  p.answerList({pending, sent});
  p.page.detailActionByObject(merows::RowObject(pending), QPoint(40, 40));
  // The menu is waited for, not expected at once, because it need not be there when the call
  // returns.
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.page.entryMenu() != nullptr; }));
  ASSERT_EQ(p.page.entryMenu()->actions().size(), 1);
  EXPECT_EQ(p.page.entryMenu()->actions()[0]->text(), foundation::localized("item_msg_delete"));
  EXPECT_TRUE(p.fake.chatObjects.empty()) << "an unsent entry has no stored message to look for";
  p.page.entryMenu()->close();

  // A sent entry whose stored message is gone: only the delete.
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.page.entryMenu() == nullptr; }));
  p.page.detailActionByObject(merows::RowObject(sent), QPoint(40, 40));
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.page.entryMenu() != nullptr; }));
  // The one lookup shows that the page did search for the stored message and left out the chat
  // item because none came back.
  EXPECT_EQ(p.fake.chatObjects.size(), 1u);
  EXPECT_EQ(p.page.entryMenu()->actions().size(), 1);
  p.page.entryMenu()->close();

  auto message = std::make_shared<Chat>();
  p.fake.stored = message;
  auto room = std::make_shared<ChatRoom>();
  // Both the message and its room are supplied, so the chat item has everything it needs to post.
  p.fake.room = QVariant::fromValue(room);
  // The previous menu must be gone first; otherwise the next wait would be met by the old menu and
  // the test would read its items.
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.page.entryMenu() == nullptr; }));
  p.page.detailActionByObject(merows::RowObject(sent), QPoint(40, 40));
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.page.entryMenu() != nullptr; }));
  ASSERT_EQ(p.page.entryMenu()->actions().size(), 2);
  // The chat item comes first and moves the delete to second place.
  EXPECT_EQ(p.page.entryMenu()->actions()[0]->text(), foundation::localized("Go To Chatroom"));

  QVariant posted;
  // The observer writes into a local variable, so it is removed by its token before the test ends.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kGoToChatroomNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { posted = n.object; });
  p.page.entryMenu()->actions()[0]->trigger();
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.isValid(); }));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  const QVariantMap object = posted.toMap();
  // Shared pointers compare by address, so these checks ask for the very same room and message
  // objects, not equal copies.
  EXPECT_EQ(object.value("room").value<ChatRoomPtr>(), room);
  EXPECT_EQ(object.value("chat").value<ScheduleViewController::StoredMessage>(), message);

  // A room that cannot be found any more: nothing is posted.
  p.fake.room = QVariant();
  // Cleared so that the earlier post cannot be mistaken for a new one.
  posted = QVariant();
  const auto again = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kGoToChatroomNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { posted = n.object; });
  // Called directly instead of through the menu, so only the room lookup decides whether something
  // is posted.
  p.page.onGoToChatroomWithData(message);
  testsupport::drain();
  EXPECT_FALSE(posted.isValid());
  platform::NotificationCenter::defaultCenter().removeObserver(again);
}

TEST(SchedulePage, DeletingTheOnlyMessageShowsTheEmptyDayAndKeepsTheDot) {
  Page p;
  const double day = double(QDateTime(QDate::currentDate(), QTime()).toSecsSinceEpoch());
  // Gives today its dot before the delete, so its survival can be checked at the end.
  p.fake.overviews[0].second({day});
  const Record only = entry("alice", 1);
  p.answerList({only});
  p.page.onDeleteWithData(only->uuid);
  EXPECT_EQ(testsupport::confirmText(&p.page), foundation::localized("Deleting is permanent and cannot be restored."));
  // Cancelling deletes nothing.
  ASSERT_TRUE(testsupport::answerConfirm(&p.page, 1));
  // Answer 1 cancels and answer 0 confirms; the delete service is reached only after a
  // confirmation.
  EXPECT_TRUE(p.fake.deletes.empty());
  p.page.onDeleteWithData(only->uuid);
  ASSERT_TRUE(testsupport::answerConfirm(&p.page, 0));
  ASSERT_EQ(p.fake.deletes.size(), 1u);
  EXPECT_EQ(p.fake.deletes[0].first, only->uuid);
  // A failed delete leaves the list as it was.
  p.fake.deletes[0].second(false);
  testsupport::drain();
  // Still only the first request: a failed delete does not reload the day.
  EXPECT_EQ(p.fake.lists.size(), 1u);
  p.page.onDeleteWithData(only->uuid);
  ASSERT_TRUE(testsupport::answerConfirm(&p.page, 0));
  ASSERT_EQ(p.fake.deletes.size(), 2u);
  p.fake.deletes[1].second(true);
  // A successful delete asks for the list again instead of removing the row locally. The empty day
  // therefore appears only once this second request is answered.
  ASSERT_TRUE(testsupport::spinUntil([&] { return p.fake.lists.size() == 2; }));
  p.answerList({}, 1);
  EXPECT_TRUE(p.page.emptyContentView()->isVisible());
  // No second overview request was made, so the dot checked below is the one from the first
  // answer.
  EXPECT_EQ(p.fake.overviews.size(), 1u);
  ASSERT_TRUE(p.page.calendar()->monthOverView().has_value());
  EXPECT_EQ(p.page.calendar()->monthOverView()->size(), 1) << "the day keeps its dot";
}

TEST(SchedulePage, LongTextOpensReadOnlyInAWindowOfItsOwn) {
  Page p;
  const QString text = QStringLiteral("A long scheduled text.\nWith a second line.");
  p.page.expandText(text);
  ASSERT_NE(p.page.textViewWindowController(), nullptr);
  ASSERT_NE(p.page.textViewViewController(), nullptr);
  EXPECT_TRUE(p.page.textViewWindowController()->isVisible());
  EXPECT_FALSE(p.page.textViewViewController()->isEditMode());
  EXPECT_EQ(p.page.textViewViewController()->textView->toPlainText(), text);
  EXPECT_EQ(p.page.textViewViewController()->size(), QSize(600, 394));
  // Taken while the window is still open, as it is closed right after.
  testsupport::saveSnapshot(p.page.textViewWindowController(), QStringLiteral("schedulepage_long_text"));
  p.page.textViewWindowController()->close();
}

TEST(SchedulePage, AttachmentsThatCannotBeOpenedAskForNothing) {
  Page p;
  // Neither a file key nor a global id; a kind that has no attachment.
  auto bare = entry("alice", 1, 608);
  // A file name alone is not enough to fetch anything; it only describes the attachment.
  bare->fileName = "a.pdf";
  p.page.openFile(bare);
  auto text = entry("alice", 2, 600);
  // The reverse case: there is a key to fetch by, but type 600 is a plain text entry, so the key
  // must be ignored.
  text->fileKey = "schedule/x";
  p.page.openFile(text);
  // Lets queued work run first, so an opening that came late would still be caught.
  testsupport::drain();
  EXPECT_TRUE(p.fake.opened.empty());
}

// Five entries in three chats, giving three rows: Design team (50, 49), Alice Chen (40, 39) and
// Bob (30). Between them they cover text, photo, file, voice and repeated entries.
Records dayOfRows() {
  // Texts are looked up when the function runs, so the language must be set before it is called.
  const auto label = [](const char* key) { return foundation::localized(QString::fromLatin1(key)); };
  Records rows;
  auto text = entry("Design team", 50, 600, QStringLiteral("Reminder: the quarterly review moves to room 4B at ten."));
  // The group flag is set on both entries of this chat, so the row is drawn as a group whichever
  // one is consulted.
  text->isGroup = true;
  auto photo = entry("Design team", 49, 604, label("photo_message"));
  photo->isGroup = true;
  photo->topImageKey = QStringLiteral("gone/p.jpg");
  auto file = entry("Alice Chen", 40, 608, label("file_message"));
  file->fileName = QStringLiteral("quarterly-report.final.version.pdf");
  auto voice = entry("Alice Chen", 39, 605, label("voice_message"));
  voice->voiceDuration = 65;
  auto repeat = entry("Bob", 30, 600, QStringLiteral("Weekly stand-up notes"));
  repeat->isRepeat = true;
  repeat->repeatString = label("Every Week: Monday") + QStringLiteral(" 09:05");
  rows.insert(rows.end(), {text, photo, file, voice, repeat});
  return rows;
}

// Builds its own page instead of using Page, whose constructor always sets English. The fake is
// again declared first so that it outlives the page.
TEST(SchedulePageRendering, ADayOfRowsInTwoLanguagesAndTheEmptyDay) {
  for (const char* code : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(code));
    FakeServices fake;
    ScheduleViewController page;
    page.setServices(fake.services());
    page.resize(502, 1500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Checked before indexing, and it shows that a single request is answered twice below.
    ASSERT_EQ(fake.lists.size(), 1u);
    fake.lists[0].second(dayOfRows());
    ASSERT_TRUE(testsupport::spinUntil([&] { return page.tableView()->numberOfRowsShown() == 3; }));
    fake.overviews[0].second({double(QDateTime(QDate::currentDate(), QTime()).toSecsSinceEpoch())});
    ASSERT_TRUE(testsupport::spinUntil([&] { return !page.monthOverView().isEmpty(); }));
    // Lets pending layout and painting finish so that the picture shows the answered state.
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&page, QStringLiteral("schedulepage_day_%1").arg(code)).isNull());
    // Calls the same stored callback a second time, which turns the filled day into an empty one
    // without a new request.
    fake.lists[0].second({});
    ASSERT_TRUE(testsupport::spinUntil([&] { return page.emptyContentView()->isVisible(); }));
    page.resize(502, 700);
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&page, QStringLiteral("schedulepage_empty_%1").arg(code)).isNull());
  }
  // The language setting is shared by the whole process, so it is put back for the tests that run
  // later.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
