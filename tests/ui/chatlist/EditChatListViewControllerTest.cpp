// The chat list's edit window: ticking, select all, the action button, the search, and deleting
// or marking read the ticked conversations on the account's database.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "ChatListContextMenuTestSupport.h"
#include "NetworkDrain.h"
#include "platform/NetworkClock.h"
#include "ui/chatlist/ChatListRoles.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using chatlist::ChatListRow;
using menutest::text;

// Drives the edit window with simulated mouse and key events, then checks what it shows and what a
// confirmed action leaves in the database and the clear jobs. The fixture opens the window through
// the context menu's entry over three rows and keeps pointers to its controller and window.
// Deleting and marking read take the same path: tick rows, press the action button, press the
// alert's first button, then spin until actionFinished has set a flag. The database and the jobs
// are checked after that wait.
class EditChatListTest : public menutest::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is checked here
    // before host is used.
    if (HasFatalFailure()) return;
    bobRoom = addRoom(addContact("bob", "Bobby Tables"));  // no edited name
    carolRoom = addRoom(addContact("carol", "Carol", "Work Carol"));
    addGroup(90, "Abacus Club", {member("alice", 0, 501)});
    // The tests click by index and rely on this order: 0 is bob, 1 is carol, 2 is group 90.
    host->rows = {roomRow(bobRoom), roomRow(carolRoom), groupRow(90)};
    ChatListContextMenu::editChatList(*host);
    edit = menus()->editChatListViewController();
    window = menus()->editChatListWindowViewController();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use both pointers
    // without checking them.
    ASSERT_TRUE(edit && window);
  }

  QString buttonTitle() const { return edit->deleteButton()->title(); }
  // The accounts or group names shown, in order.
  QStringList shown() const {
    QStringList out;
    // A room yields its account name, not the name on screen, so a search for "bobby" is expected
    // to give "bob".
    for (const ChatListRow& row : edit->shownRows()) {
      if (auto room = chatlist::rowRoom(row)) out << room->ownContact->accountName;
      if (auto group = chatlist::rowGroup(row)) out << group->groupName;
    }
    return out;
  }
  void search(const QString& textToType) {
    // keyClicks adds to the text already there, so the field is emptied first.
    edit->searchTextField()->clear();
    QTest::keyClicks(edit->searchTextField(), textToType);
  }
  void clickRow(int row) {
    QListView* table = edit->tableView();
    // The index counts the rows now shown: during a search, row 0 is the first match.
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  }
  // Presses the first button of the edit window's confirmation; its text.
  QString confirm() {
    PopupAlertViewController* alert = edit->confirmViewController();
    EXPECT_NE(alert, nullptr);
    // EXPECT_NE does not stop the function, so this return keeps a missing alert from being
    // dereferenced.
    if (!alert) return {};
    // Read before the click, which may take the alert down.
    const QString shownText = alert->alertLabel()->text();
    menutest::click(alert->yesButton());
    return shownText;
  }

  qint64 bobRoom = 0, carolRoom = 0;
  EditChatListViewController* edit = nullptr;
  CustomTittleWindowController* window = nullptr;
};

TEST_F(EditChatListTest, ActionButtonAndSelectAll) {
  EXPECT_FALSE(edit->deleteButton()->isEnabled());
  EXPECT_EQ(buttonTitle(), text("Delete"));

  clickRow(0);
  clickRow(2);
  EXPECT_EQ(edit->tickedCount(), 2);
  EXPECT_TRUE(edit->deleteButton()->isEnabled());
  EXPECT_EQ(buttonTitle(), text("Delete") + " (2)");
  // The painted rows carry the ticks.
  EXPECT_TRUE(edit->tableView()->model()->index(0, 0).data(chatlist::kChatListCheckedRole).toBool());
  EXPECT_FALSE(edit->tableView()->model()->index(1, 0).data(chatlist::kChatListCheckedRole).toBool());

  // Some ticked: select all ticks all; all ticked: it empties the selection.
  menutest::click(edit->selectAllButton());
  // Two of three were ticked, so this click fills the selection. The next one finds all three
  // ticked and empties it.
  EXPECT_EQ(buttonTitle(), text("Delete") + " (3)");
  EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("EditChatList-delete-all-ticked")).isNull());
  // Changing the mode keeps the ticks: the button's word changes while the count stays 3.
  edit->setEditMode(EditChatListViewController::kEditModeRead);
  EXPECT_EQ(buttonTitle(), text("msg_read") + " (3)");
  menutest::click(edit->selectAllButton());
  EXPECT_EQ(edit->tickedCount(), 0);
  EXPECT_FALSE(edit->deleteButton()->isEnabled());
  // With nothing ticked the title has no count at all, not "(0)".
  EXPECT_EQ(buttonTitle(), text("msg_read"));

  // A click on a ticked row unticks it.
  clickRow(1);
  clickRow(1);
  EXPECT_EQ(edit->tickedCount(), 0);
}

TEST_F(EditChatListTest, SearchMatchesTheNameTheListShows) {
  struct Case {
    QString typed;
    QStringList expected;
  };
  const Case cases[] = {
      {"bobby", {"bob"}},    // display name of a contact without an edited name
      {"WORK", {"carol"}},   // the edited name, any case
      {"carol", {"carol"}},  // the edited name contains it too
      {"abacus", {"Abacus Club"}}, {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    search(c.typed);
    // A search without matches is still a search: "zzz" gives no rows, yet searching() stays true.
    EXPECT_TRUE(edit->searching());
    EXPECT_EQ(shown(), c.expected);
  }
  search("b");
  EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("EditChatList-searching")).isNull());
  edit->searchTextField()->clear();
  EXPECT_FALSE(edit->searching());
  EXPECT_EQ(shown().size(), 3);
}

TEST_F(EditChatListTest, TicksMadeWhileSearchingStayAndOnlyTheyAreDeleted) {
  // The last argument 1 stores the message as read; the read mode test passes 0 for an unread one.
  addMessage(bobRoom, "bob", 1);
  addMessage(carolRoom, "carol", 1);
  // Case is ignored and the match may lie inside a word: "Tables" contains "ab", while neither
  // "Carol" nor "Work Carol" does.
  search("AB");  // "Abacus Club" and "Bobby Tables"
  ASSERT_EQ(shown(), (QStringList{"bob", "Abacus Club"}));
  clickRow(0);
  edit->searchTextField()->clear();
  EXPECT_EQ(edit->tickedCount(), 1);
  EXPECT_TRUE(edit->isTicked(roomRow(bobRoom)));

  bool finished = false;
  // Connected before the button is pressed, so the signal cannot be missed however soon it comes.
  QObject::connect(edit, &EditChatListViewController::actionFinished, [&] { finished = true; });
  menutest::click(edit->deleteButton());
  // The type has to be read before confirm(), which presses the alert's button.
  EXPECT_EQ(edit->confirmViewController()->type(), PopupAlertViewController::kAlertTypeDelete);
  EXPECT_EQ(confirm(), text("confirm_delete_chat"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 15000));
  EXPECT_EQ(shownMessages("Message", "chat_room_id", bobRoom), 0);
  // Carol's message is the control: she was never ticked, so it must survive.
  EXPECT_EQ(shownMessages("Message", "chat_room_id", carolRoom), 1);
  ASSERT_EQ(clearJobs().size(), 1);
  EXPECT_EQ(clearJobs()[0].names, (QStringList{"p-bob"}));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(edit->tickedCount(), 0);
}

TEST_F(EditChatListTest, DeleteModeSendsOneJobWithTheNetworkTime) {
  addMessage(bobRoom, "bob", 1);
  addGroupMessage(90, "bob", 1);
  menutest::click(edit->selectAllButton());
  bool finished = false;
  QObject::connect(edit, &EditChatListViewController::actionFinished, [&] { finished = true; });
  // The same clock is read before and after the action. The job's time must lie between the two
  // readings, which ties it to the network clock.
  const qint64 before = platform::NetworkClock::sharedNetworkClock().nowMs();
  menutest::click(edit->deleteButton());
  confirm();
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 15000));
  const qint64 after = platform::NetworkClock::sharedNetworkClock().nowMs();

  const QList<chatlisttest::ClearJob> jobs = clearJobs();
  ASSERT_EQ(jobs.size(), 1);
  // One job names all three chats in row order, with "p-" before an account name and "g-" before a
  // group id. Carol is named although this test stored no message for her.
  EXPECT_EQ(jobs[0].names, (QStringList{"p-bob", "p-carol", "g-90"}));
  EXPECT_GE(jobs[0].clientTimeMs, before);
  EXPECT_LE(jobs[0].clientTimeMs, after);
  EXPECT_EQ(shownMessages("Message", "chat_room_id", bobRoom), 0);
  EXPECT_EQ(shownMessages("GroupMessage", "group_id", 90), 0);
}

TEST_F(EditChatListTest, ReadModeMarksReadAndSendsReadTimes) {
  addMessage(bobRoom, "bob", 0);      // unread
  addMessage(carolRoom, "carol", 1);  // nothing unread
  addGroupMessage(90, "bob", 0);
  QStringList sent;
  // Both senders are replaced by recorders that write to one list, so the order across rooms and
  // groups can be checked too.
  chatlist::ChatRoomActions::setReadTimeSenders(
      {[&](const QString& peer) { sent << peer; },
       [&](const GroupInfoPtr& g) { sent << QStringLiteral("group %1").arg(g->groupId.value_or(-1)); }});
  // SetUp opened the window for deleting. This call turns it to reading, and the controller
  // fetched in SetUp is still the one in use.
  ChatListContextMenu::readChatList(*host);
  menutest::click(edit->selectAllButton());
  bool finished = false;
  QObject::connect(edit, &EditChatListViewController::actionFinished, [&] { finished = true; });
  menutest::click(edit->deleteButton());
  EXPECT_EQ(edit->confirmViewController()->type(), PopupAlertViewController::kAlertTypeYesNo);
  EXPECT_EQ(confirm(), text(EditChatListViewController::kConfirmReadText));
  ASSERT_TRUE(testsupport::spinUntil([&] { return finished; }, 15000));
  // Carol was ticked as well, but she has nothing unread, so no read time goes out for her.
  EXPECT_EQ(sent, (QStringList{"bob", "group 90"}));
  EXPECT_EQ(unreadMessages("Message", "chat_room_id", bobRoom), 0);
  EXPECT_EQ(unreadMessages("GroupMessage", "group_id", 90), 0);
  EXPECT_TRUE(clearJobs().isEmpty());
}

TEST_F(EditChatListTest, KeysInTheSearchFieldAndCancelChangeNothing) {
  search("carol");
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    // The loop variable is an int, and C++ does not convert it back to Qt::Key by itself.
    QTest::keyClick(edit->searchTextField(), static_cast<Qt::Key>(key));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(edit->searchTextField()->text(), QStringLiteral("carol"));
    EXPECT_EQ(shown(), (QStringList{"carol"}));
  }
  // This tick gives Cancel something to discard; otherwise the zero count below would prove
  // nothing.
  clickRow(0);
  menutest::click(edit->cancelButton());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(edit->tickedCount(), 0);
  // Lets pending work run first, so that an empty job list really means nothing was sent.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(clearJobs().isEmpty());
  EXPECT_EQ(value("SELECT show FROM ChatRoom WHERE id = ?", {carolRoom}).toInt(), 1);

  // Reopened with the text still there: only the matching rows of the new list.
  const qint64 daveRoom = addRoom(addContact("dave", "Carolyn"));
  // "Carolyn" contains the "carol" left in the field and Bobby Tables does not, so dave and carol
  // remain, in the order of these rows.
  host->rows = {roomRow(bobRoom), roomRow(daveRoom), roomRow(carolRoom)};
  ChatListContextMenu::editChatList(*host);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(shown(), (QStringList{"dave", "carol"}));
}

}  // namespace
