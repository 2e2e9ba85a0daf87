// The global search pane over a signed-in account: sections and their headers, collapsing, the
// message search following the latest text, the message mode of one room, the ID row, and a
// rendering of every section.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QTableView>
#include <algorithm>

#include "ChatRoomActionsTestSupport.h"
#include "GuiThreadDatabaseCalls.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/LargeRelease.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/search/SearchContextMenu.h"
#include "ui/search/SearchViewController.h"

namespace {

using namespace globalsearch;

struct Owner : SearchViewControllerDelegate {
  struct Pick {
    Record record;
    std::shared_ptr<MessageProtocol> target;
  };
  QList<Pick> picks;
  QList<QString> onlyChatTexts;
  void searchChatroomOrGroupDidSelect(const Record& record, const std::shared_ptr<MessageProtocol>& target) override {
    picks.append({record, target});
  }
  void changeSearchModeToOnlyChat(const Record&, const QString& text) override { onlyChatTexts << text; }
  QList<chatlist::ChatListRow> opened;
  void openInNewWindow(const chatlist::ChatListRow& room) override { opened << room; }
};

class SearchViewControllerTest : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    // Work queued while the account was signed in ends before the fixture's data goes in.
    ASSERT_TRUE(testsupport::drain());
    const qint64 mango = addContact(QStringLiteral("mia"), QStringLiteral("Mia Mango"), QString(), 71);
    addContact(QStringLiteral("max"), QStringLiteral("Max"), QString(), 72);
    addContact(QStringLiteral("@mapbot"), QStringLiteral("Map Bot"), QString(), 73);
    const qint64 stranger = addContact(QStringLiteral("mallory"), QStringLiteral("Mallory"), QString(), 74, false);
    addGroup(81, QStringLiteral("Market group"), QJsonArray{member(QStringLiteral("alice"), 11, 1)});
    addGroup(82, QStringLiteral("Masked secret"), QJsonArray{member(QStringLiteral("alice"), 11, 1)}, 1, 1);
    miaRoom = addRoom(mango);
    const qint64 malloryRoom = addRoom(stranger);
    message(miaRoom, 1, QStringLiteral("mango season"));
    message(miaRoom, 2, QStringLiteral("more mango"));
    message(malloryRoom, 3, QStringLiteral("a mango for you"));
    view.setDelegate(&owner);
    view.resize(360, 900);
    ASSERT_TRUE(waitForLists());
  }
  void TearDown() override {
    // Loads and message searches still running read the account's database: they end first.
    testsupport::drain();
    testsupport::spinFor(0);
    ChatListActionsTest::TearDown();
  }
  void message(qint64 room, double time, const QString& text) {
    insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, "
                          "owner, msg) VALUES (?, 0, 1, ?, ?, 1, 2, 'mia', ?)"),
           {room, time, time, QStringLiteral(R"({"msg":"%1"})").arg(text)});
  }
  bool waitForLists() {
    bool loaded = false;
    // Later loads (each showing) must not write to this frame once it is gone.
    auto connection = QObject::connect(&view, &SearchViewController::listsLoaded, &view, [&] { loaded = true; });
    view.loadContactListDataSource();
    const bool done = testsupport::spinUntil([&] { return loaded; });
    QObject::disconnect(connection);
    return done;
  }
  // Types the text and waits for its message search when it has one.
  void type(const QString& text) {
    bool applied = false;
    auto connection = QObject::connect(&view, &SearchViewController::chatResultsApplied, &view,
                                       [&](const QString& t) { applied = applied || t == text; });
    view.updateSearchText(text);
    if (text.size() >= kMinimumMessageSearchLength) {
      // The search runs on the shared queue, which a loaded machine may keep busy for a while.
      EXPECT_TRUE(testsupport::spinUntil([&] { return applied; }, 30000)) << "no answer for " << text.toStdString();
    }
    QObject::disconnect(connection);
  }
  // The rows in the table's viewport.
  QList<int> visibleRows() const {
    QList<int> rows;
    QTableView* table = view.tableView();
    const int first = table->rowAt(0);
    if (first < 0) return rows;
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0) last = static_cast<int>(view.rows().size()) - 1;
    for (int i = first; i <= last; ++i) rows << i;
    return rows;
  }
  // Waits until every message row on screen has its record.
  bool waitForShownRecords() {
    return testsupport::spinUntil([&] {
      QCoreApplication::processEvents();
      for (int i : visibleRows()) {
        const SearchViewController::Row& row = view.rows()[i];
        const bool oneMatch = row.section == kChats && !row.header && row.result.messageIds.size() == 1;
        if ((row.messageId || oneMatch) && !view.shownMessage(row)) return false;
      }
      return !visibleRows().isEmpty();
    });
  }
  int rowOf(int section, bool header) const {
    for (int i = 0; i < view.rows().size(); ++i)
      if (view.rows()[i].section == section && view.rows()[i].header == header) return i;
    return -1;
  }

  SearchViewController view;
  Owner owner;
  qint64 miaRoom = 0;
};

TEST_F(SearchViewControllerTest, OneCharacterShowsNamesButNoChats) {
  type(QStringLiteral("m"));
  const Sections& s = view.sections();
  EXPECT_EQ(s[kContacts].size(), 3);  // the ID row, Mia, Max
  EXPECT_EQ(s[kGroups].size(), 1);
  EXPECT_EQ(s[kSecretChats].size(), 1);
  EXPECT_EQ(s[kBots].size(), 1);
  EXPECT_EQ(s[kNotFriends].size(), 1);
  EXPECT_TRUE(s[kChats].isEmpty());
  EXPECT_EQ(rowOf(kChats, true), -1);
  // The contact header counts without the ID row.
  EXPECT_EQ(view.headerText(kContacts),
            platform::stringWithFormat(foundation::localized(QStringLiteral("section_contact")), 2));
}

// One ID row, first and under no header, whatever the text finds; a text that finds nothing says
// so, and only once its message search has answered.
TEST_F(SearchViewControllerTest, OneIdRowAboveTheSectionsAndALineWhenNothingIsFound) {
  view.show();
  const QString noResults = foundation::localized(QStringLiteral("No Search Results"));
  QLabel* line = nullptr;
  for (QLabel* label : view.findChildren<QLabel*>())
    if (label->text() == noResults) line = label;
  ASSERT_TRUE(line) << "no line for a search that finds nothing";
  struct Case {
    QString text;
    int contacts;  // contact rows under the contact header (0: no header)
    bool nothingFound;
  };
  // "mia" is an account name as well as part of a display name: Mia is listed once.
  for (const Case& c : {Case{QStringLiteral("ma"), 2, false}, Case{QStringLiteral("zzqx"), 0, true},
                        Case{QStringLiteral("mia"), 1, false}, Case{QStringLiteral("z"), 0, true}}) {
    SCOPED_TRACE(c.text.toStdString());
    type(c.text);
    const QList<SearchViewController::Row>& rows = view.rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_FALSE(rows.first().header);
    EXPECT_EQ(rows.first().result.kind, Result::Kind::SearchById);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const auto& row) { return !row.header && row.result.kind == Result::Kind::SearchById; }),
              1);
    const int header = rowOf(kContacts, true);
    EXPECT_EQ(header == -1, c.contacts == 0);
    if (header != -1) {
      EXPECT_EQ(view.headerText(kContacts),
                platform::stringWithFormat(foundation::localized(QStringLiteral("section_contact")), c.contacts));
      EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                              [](const auto& row) {
                                return !row.header && row.section == kContacts &&
                                       row.result.kind == Result::Kind::Contact;
                              }),
                c.contacts);
    }
    EXPECT_EQ(view.showsNoResults(), c.nothingFound);
    EXPECT_EQ(line->isVisible(), c.nothingFound);
    if (c.nothingFound) {
      EXPECT_EQ(rows.size(), 1);
      // Below the ID row, not over it.
      EXPECT_GE(line->geometry().top(), SearchViewController::kRowHeight);
    }
  }
  testsupport::saveSnapshot(&view, QStringLiteral("global-search-no-results"));

  // While the message search of a new text runs, its chats may still come: no line yet.
  view.updateSearchText(QStringLiteral("zzq"));
  EXPECT_FALSE(view.showsNoResults());
  // A text whose only match is a message: the chat section fills and no line shows.
  type(QStringLiteral("season"));
  EXPECT_EQ(view.sections()[kChats].size(), 1);
  EXPECT_FALSE(line->isVisible());
}

TEST_F(SearchViewControllerTest, OfLoadsAskedTogetherOnlyTheLatestIsInstalled) {
  int loads = 0;
  QObject::connect(&view, &SearchViewController::listsLoaded, &view, [&] { ++loads; });
  // The first may read before the new contact and must not be installed after the last; those
  // between are overtaken before they begin.
  for (int i = 0; i < 8; ++i) view.loadContactListDataSource();
  addContact(QStringLiteral("mona"), QStringLiteral("Mona Moss"), QString(), 75);
  view.loadContactListDataSource();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(loads, 1);
  type(QStringLiteral("mon"));
  ASSERT_EQ(view.sections()[kContacts].size(), 2);  // the ID row and Mona
}

TEST_F(SearchViewControllerTest, HidingDropsTheListsAndTheNextShowingMatchesTheTextAgainstFreshOnes) {
  view.show();
  type(QStringLiteral("m"));
  ASSERT_EQ(view.sections()[kContacts].size(), 3);  // the ID row, Mia, Max
  view.hide();
  EXPECT_TRUE(view.sections()[kContacts].isEmpty());
  EXPECT_TRUE(view.sections()[kGroups].isEmpty());
  EXPECT_TRUE(view.sections()[kNotFriends].isEmpty());
  // Typed while no lists are loaded: only the ID row, until the showing's load comes.
  addContact(QStringLiteral("mona"), QStringLiteral("Mona Moss"), QString(), 75);
  type(QStringLiteral("mo"));
  EXPECT_EQ(view.sections()[kContacts].size(), 1);
  bool loaded = false;
  QObject::connect(&view, &SearchViewController::listsLoaded, &view, [&] { loaded = true; });
  view.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return loaded; }));
  ASSERT_EQ(view.sections()[kContacts].size(), 2);  // the ID row and Mona
  EXPECT_EQ(view.rows().size(), view.tableView()->model()->rowCount());
}

TEST_F(SearchViewControllerTest, ChatSectionFollowsTheLatestText) {
  view.updateSearchText(QStringLiteral("ma"));
  type(QStringLiteral("man"));
  testsupport::drain();
  testsupport::spinFor(50);
  EXPECT_EQ(view.searchText(), QStringLiteral("man"));
  ASSERT_EQ(view.sections()[kChats].size(), 2);
  for (const Result& room : view.sections()[kChats])
    for (const auto& message : readMessages(false, room.messageIds))
      EXPECT_TRUE(message->text().contains(QStringLiteral("man")));
}

TEST_F(SearchViewControllerTest, HeadersCollapseAndKeepTheirCount) {
  type(QStringLiteral("ma"));
  const int before = static_cast<int>(view.rows().size());
  const QString header = view.headerText(kGroups);
  view.selectRow(rowOf(kGroups, true));
  EXPECT_TRUE(view.collapsedSections().contains(kGroups));
  EXPECT_EQ(view.rows().size(), before - 1);
  EXPECT_EQ(view.headerText(kGroups), header);
  EXPECT_EQ(rowOf(kGroups, false), -1);
  // A new text keeps it collapsed; choosing the header again opens it.
  type(QStringLiteral("mar"));
  EXPECT_EQ(rowOf(kGroups, false), -1);
  view.selectRow(rowOf(kGroups, true));
  EXPECT_NE(rowOf(kGroups, false), -1);
}

TEST_F(SearchViewControllerTest, ChatWithTwoMatchesOpensItsMessagesThenBack) {
  type(QStringLiteral("mango"));
  ASSERT_EQ(view.sections()[kChats].size(), 2);
  int miaRow = -1;
  for (int i = 0; i < view.rows().size(); ++i) {
    const auto& row = view.rows()[i];
    if (row.section == kChats && !row.header && row.result.room && row.result.room->chatRoomId() == miaRoom) miaRow = i;
  }
  ASSERT_NE(miaRow, -1);
  view.selectRow(miaRow);
  EXPECT_EQ(view.tableShowMode(), 1);
  EXPECT_EQ(owner.onlyChatTexts, QStringList{QStringLiteral("mango")});
  // Only the two messages: no ID row in this list.
  ASSERT_EQ(view.rows().size(), 2);
  view.selectRow(1);
  // The match opens once its record is read.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !owner.picks.isEmpty(); }));
  ASSERT_EQ(owner.picks.size(), 1);
  ASSERT_TRUE(owner.picks[0].target);
  EXPECT_EQ(owner.picks[0].target->chatId(), view.rows()[1].messageId);
  EXPECT_TRUE(owner.picks[0].target->text().contains(QStringLiteral("mango season")));

  view.changeToShowCombineMode();
  EXPECT_EQ(view.tableShowMode(), 0);
  ASSERT_FALSE(view.rows().isEmpty());
  EXPECT_EQ(view.rows().first().result.kind, Result::Kind::SearchById);
}

TEST_F(SearchViewControllerTest, AChosenGroupsRowsTakeTheMemberPhotoWithoutTheGuiThreadAskingTheDatabase) {
  // mia is stored with an older photo than the group's member list gives her.
  insert(QStringLiteral("UPDATE Contact SET photo_key = 'old.png' WHERE account_name = 'mia'"), {});
  QJsonObject mia = member(QStringLiteral("mia"), 0, 71);
  mia.insert(QStringLiteral("photoKey"), QStringLiteral("mia-new.png"));
  addGroup(83, QStringLiteral("Pickers"), QJsonArray{mia});
  for (const double time : {4.0, 5.0})
    insert(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, "
                          "status, owner, msg) VALUES (83, 0, 1, ?, ?, 1, 2, 'mia', '{\"msg\":\"ripe mango\"}')"),
           {time, time});
  type(QStringLiteral("ripe mango"));
  int groupRow = -1;
  for (int i = 0; i < view.rows().size(); ++i) {
    const auto& row = view.rows()[i];
    if (row.section == kChats && !row.header && row.result.group && row.result.group->groupId == 83) groupRow = i;
  }
  ASSERT_NE(groupRow, -1);
  view.selectRow(groupRow);
  ASSERT_EQ(view.tableShowMode(), 1);

  // Drawing the group's rows names each sender's photo from the member list alone.
  testsupport::GuiThreadDatabaseCalls calls;
  view.show();
  view.repaint();
  EXPECT_EQ(view.chatTableViewCellGetPhotoKeyFromAccountName(QStringLiteral("mia")), QStringLiteral("mia-new.png"));
  EXPECT_EQ(calls.count(), 0);
  // The stored contact is brought up to it off the GUI thread.
  EXPECT_TRUE(testsupport::spinUntil([] {
    const ContactPtr stored = Contact::readByAccountName(QStringLiteral("mia"));
    return stored && stored->photoKey == QStringLiteral("mia-new.png");
  }));
}

TEST_F(SearchViewControllerTest, ASendersNameIsLookedUpOffTheGuiThreadAndTheRowsRepaintWithIt) {
  testsupport::GuiThreadDatabaseCalls calls;
  // Until the lookup answers, the row shows the account name.
  EXPECT_EQ(view.chatTableViewCellGetDisplayNameFromAccountName(QStringLiteral("max")), QStringLiteral("max"));
  EXPECT_EQ(calls.count(), 0);
  // The look-up's queue is shared with the chat list's, which a loaded machine keeps busy.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return view.chatTableViewCellGetDisplayNameFromAccountName(QStringLiteral("max")) == QStringLiteral("Max");
      },
      30000));
  EXPECT_EQ(calls.count(), 0);
}

TEST_F(SearchViewControllerTest, OneMatchOpensAtItAndTheIdRowAsksForTheAddContactWindow) {
  type(QStringLiteral("for you"));
  ASSERT_EQ(view.sections()[kChats].size(), 1);
  view.selectRow(rowOf(kChats, false));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !owner.picks.isEmpty(); }));
  ASSERT_EQ(owner.picks.size(), 1);
  ASSERT_TRUE(owner.picks[0].target);
  EXPECT_TRUE(owner.picks[0].target->text().contains(QStringLiteral("a mango for you")));
  EXPECT_EQ(view.tableShowMode(), 0);

  QVariantMap asked;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("MainVCPopupAddContactVC"), QVariant(), nullptr,
      [&](const platform::Notification& n) { asked = n.userInfo; });
  view.selectRow(rowOf(kContacts, false));
  EXPECT_EQ(asked.value(QStringLiteral("searchText")).toString(), QStringLiteral("for you"));
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The answer goes with the text: the section, the rows that held its chats and the records read
// for them; the names' rows stay.
TEST_F(SearchViewControllerTest, EmptyTextOnlyDropsTheChats) {
  view.show();
  type(QStringLiteral("mango"));
  ASSERT_TRUE(waitForShownRecords());
  ASSERT_GT(view.shownRecordCount(), 0);
  auto chatRows = [&] {
    return std::count_if(view.rows().begin(), view.rows().end(),
                         [](const SearchViewController::Row& row) { return row.section == kChats; });
  };
  ASSERT_EQ(chatRows(), 3);  // the header and two chats
  const qsizetype rows = view.rows().size();
  view.updateSearchText(QString(""));
  EXPECT_TRUE(view.sections()[kChats].isEmpty());
  EXPECT_EQ(chatRows(), 0);
  EXPECT_EQ(view.rows().size(), rows - 3);
  EXPECT_EQ(view.shownRecordCount(), 0);
}

// An answer of many messages tells the allocator's return when it goes (replaced by the next
// text's answer or cleared), so its memory is given back while the user keeps typing; a small one
// does not, and an answer still held is no release.
TEST_F(SearchViewControllerTest, AnAnswerOfManyMessagesIsNotedAsReleasedWhenItGoes) {
  largerelease::take();
  type(QStringLiteral("mango"));
  view.updateSearchText(QString(""));
  EXPECT_FALSE(largerelease::take()) << "three messages";

  insert(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                        "INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, "
                        "owner, msg) SELECT ?, 0, 1, 10 + i, 10 + i, 1, 2, 'mia', '{\"msg\":\"mango ' || i || "
                        "'\"}' FROM n"),
         {miaRoom});
  type(QStringLiteral("mango"));
  ASSERT_EQ(view.sections()[kChats].size(), 2);
  EXPECT_FALSE(largerelease::take()) << "the answer is still shown";
  type(QStringLiteral("mang"));
  EXPECT_TRUE(largerelease::take()) << "replaced by the next text's answer";
  view.updateSearchText(QString(""));
  EXPECT_TRUE(largerelease::take()) << "cleared";
}

// A chat of thousands of matches lists them all, yet only the rows on screen read their records:
// the right ones, at the top and after scrolling to the end, and never more than the bound.
TEST_F(SearchViewControllerTest, ThousandsOfMatchesReadOnlyTheShownRowsRecords) {
  constexpr int kMany = 3000;
  insert(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, "
                        "owner, msg) SELECT ?, 0, 1, 10 + i, 10 + i, 1, 2, 'mia', '{\"msg\":\"mango ' || i || "
                        "'\"}' FROM n"),
         {kMany, miaRoom});
  view.show();
  type(QStringLiteral("mango"));
  int miaRow = -1;
  for (int i = 0; i < view.rows().size(); ++i)
    if (view.rows()[i].section == kChats && !view.rows()[i].header && view.rows()[i].result.room &&
        view.rows()[i].result.room->chatRoomId() == miaRoom)
      miaRow = i;
  ASSERT_NE(miaRow, -1);
  EXPECT_EQ(view.rows()[miaRow].result.messageIds.size(), kMany + 2);
  // The other chat's only match is shown in its row.
  ASSERT_TRUE(waitForShownRecords());
  EXPECT_LE(view.shownRecordCount(), 1);

  view.selectRow(miaRow);
  ASSERT_EQ(view.rows().size(), kMany + 2);
  ASSERT_TRUE(waitForShownRecords());
  const QList<int> top = visibleRows();
  ASSERT_GE(top.size(), 5);
  EXPECT_LE(view.shownRecordCount(), top.size() + 1);
  ASSERT_EQ(top.first(), 0);
  for (int i : top) {
    const auto message = view.shownMessage(view.rows()[i]);
    ASSERT_TRUE(message) << i;
    EXPECT_EQ(message->chatId(), view.rows()[i].messageId);
    // Newest first: row 0 is the last one written.
    EXPECT_TRUE(message->text().contains(QStringLiteral("\"mango %1\"").arg(kMany - i))) << i;
  }

  // The rows' heights are laid out as they come into view: the end moves until they all have.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    view.tableView()->scrollToBottom();
    return !visibleRows().isEmpty() && visibleRows().last() == kMany + 1;
  }));
  ASSERT_TRUE(waitForShownRecords());
  const QList<int> bottom = visibleRows();
  ASSERT_EQ(bottom.last(), kMany + 1);
  const auto oldest = view.shownMessage(view.rows()[kMany + 1]);
  ASSERT_TRUE(oldest);
  EXPECT_TRUE(oldest->text().contains(QStringLiteral("mango season")));
  EXPECT_LE(view.shownRecordCount(), globalsearch::ShownMessages::kLimit);
  EXPECT_LE(view.shownRecordCount(), top.size() + bottom.size() + 1);
  // A shown row opens at once, at its message.
  view.selectRow(bottom.first());
  ASSERT_EQ(owner.picks.size(), 1);
  ASSERT_TRUE(owner.picks[0].target);
  EXPECT_EQ(owner.picks[0].target->chatId(), view.rows()[bottom.first()].messageId);
}

// A row's menu record, once it is handed over.
std::optional<searchmenu::MenuRecord> recordOf(SearchViewController& view, int row) {
  std::optional<std::optional<searchmenu::MenuRecord>> got;
  searchmenu::recordOfRow(view, row, [&](const std::optional<searchmenu::MenuRecord>& record) { got = record; });
  if (!testsupport::spinUntil([&] { return got.has_value(); })) return std::nullopt;
  return *got;
}

TEST_F(SearchViewControllerTest, MenusBelongToResultRowsAndInMessageModeToTheMessagesRoom) {
  type(QStringLiteral("mango"));
  EXPECT_FALSE(recordOf(view, rowOf(kContacts, true)));
  // The ID row's menu holds what every menu starts with and nothing about a conversation.
  const auto idRow = recordOf(view, rowOf(kContacts, false));
  ASSERT_TRUE(idRow);
  EXPECT_FALSE(idRow->room);
  EXPECT_FALSE(idRow->contact);
  EXPECT_EQ(searchmenu::menuTitles(*idRow),
            QStringList({foundation::localized(QStringLiteral("Open in seperate window")), QStringLiteral("-")}));
  EXPECT_FALSE(recordOf(view, static_cast<int>(view.rows().size())));
  int miaRow = -1;
  for (int i = 0; i < view.rows().size(); ++i)
    if (view.rows()[i].section == kChats && !view.rows()[i].header && view.rows()[i].result.messageIds.size() == 2)
      miaRow = i;
  ASSERT_NE(miaRow, -1);
  view.selectRow(miaRow);
  // The message's room is read off the GUI thread.
  testsupport::GuiThreadDatabaseCalls calls;
  const auto record = recordOf(view, 0);
  EXPECT_EQ(calls.count(), 0);
  ASSERT_TRUE(record && record->room);
  const ChatRoomPtr room = chatlist::rowRoom(*record->room);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->chatRoomId(), miaRoom);
  // Read afresh: not the record the result row holds.
  EXPECT_NE(room, view.selectRoomInfo().room);
}

TEST_F(SearchViewControllerTest, Rendering) {
  type(QStringLiteral("ma"));
  view.show();
  testsupport::saveSnapshot(&view, QStringLiteral("global-search-sections"));
  type(QStringLiteral("mango"));
  for (int i = 0; i < view.rows().size(); ++i)
    if (view.rows()[i].section == kChats && !view.rows()[i].header && view.rows()[i].result.messageIds.size() >= 2) {
      view.selectRow(i);
      break;
    }
  EXPECT_TRUE(waitForShownRecords());
  testsupport::saveSnapshot(&view, QStringLiteral("global-search-messages"));
}

}  // namespace
