// The summary page against alice's keyed database: a day's cards grouped per chat and ordered
// by the latest own message, More from ten messages on and the single-chat window, the message
// and album photo menus, going to the chat, Refresh versus delete reloads, back to today, and
// renderings in two languages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/me/pages/SummarySingleViewController.h"
#include "ui/me/pages/SummaryViewController.h"
#include "ui/me/rows/ReminderListView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// A group's card is keyed by its id printed as text, a single chat's by the account name, so tests
// look cards up with QString::number(kGroupId) or "bob".
constexpr qint64 kGroupId = 31;
constexpr qint64 kAnonGroupId = 32;

// Gives whole seconds since the epoch for a local time on the current date, so todayAt(8, 9) is
// 08:09 today and falls on the day the page opens on.
double todayAt(int hour, int minute) {
  return static_cast<double>(QDateTime(QDate::currentDate(), QTime(hour, minute)).toSecsSinceEpoch());
}

QImage swatch(const char* colour) {
  QImage image(150, 150, QImage::Format_RGB32);
  image.fill(QColor(QString::fromLatin1(colour)));
  return image;
}

// The helpers write rows straight into the database before a page is created; the page then loads
// them by itself, and the tests wait for what it shows.
class SummaryPageTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base's SetUp only leaves that function, so without this check the
    // set-up would go on with a half-built engine.
    if (HasFatalFailure()) return;
    // The language is a process-wide setting and several expectations compare English texts, so
    // each test pins it first.
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  void TearDown() override {
    // Work still running on queues or waiting for the network has to end before the base takes
    // down what it uses.
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }
  // The work has to be finished when this returns: roomOf reads the room its lambda filled in on
  // the very next line. A failed assertion here leaves only the helper, not the test that called
  // it.
  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
  // Creates the contact and its chat room when they don't exist yet and gives the room's id; 0
  // stands for no room or a room without an id.
  int roomOf(const QString& name) {
    ChatRoomPtr room;
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(name, std::nullopt, db);
      room = ChatRoom::getOrCreateChatRoomByAccountName(name, 0, db);
    });
    return room && room->chatRoomId() ? int(*room->chatRoomId()) : 0;
  }
  // The seed uses type 0 for an ordinary group and type 1, together with an anonymous name, for
  // the anonymous one.
  void addGroup(qint64 id, const QString& name, qint64 type, const QString& anonymousName = QString()) {
    inDB([&](database::Connection& db) {
      GroupInfo group;
      group.groupId = id;
      group.groupName = name;
      group.type = type;
      group.anonymous_name = anonymousName;
      ASSERT_TRUE(group.createWithDB(db));
    });
  }
  // Building the body through QJsonDocument escapes quotes and line breaks in the text; "Hoot"
  // becomes {"msg":"Hoot"}.
  static QString msg(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"msg", text}}).toJson(QJsonDocument::Compact));
  }
  // bob: `bobCount` texts from 08:00; carol: nine texts from 09:00, the last at 12:00; the group:
  // a text, a photo and an album of three at 10:xx; the anonymous group one text.
  void seedDay(int bobCount = 10) {
    const int bob = roomOf(QStringLiteral("bob"));
    const int carol = roomOf(QStringLiteral("carol"));
    addGroup(kGroupId, QStringLiteral("Weekend trip"), 0);
    addGroup(kAnonGroupId, QStringLiteral("Masks"), 1, QStringLiteral("Owl-7"));
    const QStringList bobTexts = {QStringLiteral("Leaving the office now"),
                                  QStringLiteral("Can you bring the charger? The long cable, not the short one that "
                                                 "stopped working last week."),
                                  QStringLiteral("Thanks!")};
    // The index serves as the minute, so ten texts run from 08:00 to 08:09, and as the offset of
    // the global id. bobCount has to stay at 60 or below, since QTime(8, 60) is invalid. The three
    // texts repeat in turn.
    for (int i = 0; i < bobCount; ++i)
      messagerows::chat(bob)
          .sender("alice")
          .globalId(2000 + i)
          .serverTime(todayAt(8, i))
          .text(msg(bobTexts.at(i % bobTexts.size())))
          .store();
    // The first eight notes run from 09:00 to 09:07; the ninth, i = 8, moves three hours on to
    // 12:08. That puts carol's newest message after the group's 10:10 and her card at the top.
    for (int i = 0; i < 9; ++i)
      messagerows::chat(carol)
          .sender("alice")
          .globalId(2100 + i)
          .serverTime(todayAt(9 + (i == 8 ? 3 : 0), i))
          .text(msg(QStringLiteral("Note %1").arg(i + 1)))
          .store();
    messagerows::group(int(kGroupId))
        .sender("alice")
        .globalId(2200)
        .serverTime(todayAt(10, 0))
        .text(msg(QStringLiteral("Tickets are booked for Saturday")))
        .store();
    // The thumbnail named here is put into the media cache under the same name at the end of the
    // seed, so the card has a picture to draw.
    messagerows::group(int(kGroupId))
        .sender("alice")
        .kind(2)
        .globalId(2201)
        .serverTime(todayAt(10, 5))
        .text(R"({"thumb_path":"sum-thumb-2201.jpg"})")
        .store();
    // The album row itself names no picture. Its unique id is what the album_id of the AlbumMedia
    // rows below refers to, so the two must stay equal.
    messagerows::group(int(kGroupId))
        .sender("alice")
        .kind(9)
        .globalId(2202)
        .uniqueId(QStringLiteral("sum-album"))
        .serverTime(todayAt(10, 10))
        .text(R"({"msg":""})")
        .store();
    inDB([&](database::Connection& db) {
      // The tiles get indexes 0 to 2 and global ids 2300 to 2302, and share the album's time of
      // 10:10. They don't count as messages of the card, which holds three: text, photo and album.
      for (int i = 0; i < 3; ++i) {
        // The six placeholders are bound in this order: index, room id, tr_time, server_time, the
        // JSON body and the global id. The other columns are fixed in the statement, so a new
        // column has to keep both lists in step.
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, "
                           "chatroom_id, is_group, status, tr_time, server_time, album_msg, global_id) VALUES "
                           "('sum-album', ?, 2, 1, 'alice', 1, ?, 1, 3, ?, ?, ?, ?)"),
            {i, kGroupId, todayAt(10, 10), todayAt(10, 10),
             QStringLiteral("{\"thumb_path\":\"sum-tile-%1.jpg\"}").arg(i), 2300 + i}));
      }
    });
    // In this group alice's own message is stored under her anonymous name, not under "alice", and
    // still has to yield a card. At 07:00 it is the oldest of the four chats and sorts last.
    messagerows::group(int(kAnonGroupId))
        .sender("Owl-7")
        .globalId(2400)
        .serverTime(todayAt(7, 0))
        .text(msg(QStringLiteral("Hoot")))
        .store();
    // Each picture gets its own colour, so a swapped tile is visible in the snapshots.
    auto& cache = DNMRMediaFileManager::instance();
    cache.storeImage(swatch("#7FB3D5"), QStringLiteral("sum-thumb-2201.jpg"));
    cache.storeImage(swatch("#F5B041"), QStringLiteral("sum-tile-0.jpg"));
    cache.storeImage(swatch("#58D68D"), QStringLiteral("sum-tile-1.jpg"));
    cache.storeImage(swatch("#AF7AC5"), QStringLiteral("sum-tile-2.jpg"));
  }
  // The page loads in the background, so the count is polled. Only the number is compared: a
  // reload that ends with as many cards as before passes at once and needs another condition.
  static bool waitCards(SummaryViewController& page, size_t count) {
    return testsupport::spinUntil([&] { return page.dayOfMessages().size() == count; }, 20000);
  }
  // Keys are the untranslated names of the entries, which makes the menu checks independent of how
  // they are worded on screen.
  static QStringList keys(const std::vector<SummaryViewController::Entry>& entries) {
    QStringList out;
    for (const auto& e : entries) out.append(e.key);
    return out;
  }
  // Gives nullptr when no card has that key, so callers wait for the cards first. The pointer is
  // the page's own, which lets tests tell a changed card from a replaced one.
  static BVMeChatroomUIModel::Ptr card(SummaryViewController& page, const QString& key) {
    for (const auto& room : page.dayOfMessages())
      if (room->chatRoom == key) return room;
    return nullptr;
  }
};

TEST_F(SummaryPageTest, CardsGroupPerChatLatestFirstWithMoreFromTenOn) {
  seedDay();
  SummaryViewController page;
  page.resize(502, 760);
  page.show();
  ASSERT_TRUE(waitCards(page, 4));
  QStringList order;
  for (const auto& room : page.dayOfMessages()) order.append(room->chatRoom);
  // carol's last message is at 12:00, the group's at 10:10, bob's at 08:09, the anonymous at 07:00.
  EXPECT_EQ(order, (QStringList{QStringLiteral("carol"), QString::number(kGroupId), QStringLiteral("bob"),
                                QString::number(kAnonGroupId)}));
  EXPECT_FALSE(page.emptyContentView()->isVisible());
  EXPECT_EQ(page.dateTitleLabel()->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
  EXPECT_FALSE(page.backTodayBtn()->isEnabled()) << "today is shown";

  // More: ten on bob's card, none on carol's nine.
  ReminderListTableCellView cell;
  // Rows follow the order checked above: 2 is bob and 0 is carol. Ten messages are the first count
  // that shows More, nine the last that does not.
  ASSERT_TRUE(page.tableView()->bind(cell, 2));
  EXPECT_TRUE(cell.showMoreBtn());
  ReminderListTableCellView nine;
  ASSERT_TRUE(page.tableView()->bind(nine, 0));
  EXPECT_FALSE(nine.showMoreBtn());

  // Another day is empty; back to today brings the cards again.
  page.calendar()->setSelectedDate(QDateTime(QDate::currentDate().addDays(-3), QTime(12, 0)));
  // Nothing is seeded three days back. The wait is meaningful because four cards were showing
  // before the date changed.
  ASSERT_TRUE(waitCards(page, 0));
  EXPECT_TRUE(page.emptyContentView()->isVisible());
  page.onBackTodayBtn();
  ASSERT_TRUE(waitCards(page, 4));
  EXPECT_EQ(card(page, QStringLiteral("bob"))->messages().size(), 10u);
}

TEST_F(SummaryPageTest, MoreOpensAllOfTheChatInOneReusedWindow) {
  // Twelve is two over what a card loads, so a cut list and a full one can be told apart.
  seedDay(12);
  SummaryViewController page;
  page.resize(502, 760);
  page.show();
  ASSERT_TRUE(waitCards(page, 4));
  // This pointer is held on purpose: More has to fill this very object, and a reload has to
  // replace it.
  const auto bob = card(page, QStringLiteral("bob"));
  ASSERT_EQ(bob->messages().size(), 10u);
  page.onCellMore(2);
  // The window only appears once the whole chat has been loaded, so singleVC() stays null for a
  // while after the call.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page.singleVC() != nullptr; }, 20000));
  EXPECT_EQ(bob->messages().size(), 12u) << "the card shares the full list";
  CustomTittleWindowController* window = page.singleWC();
  ASSERT_TRUE(window);
  // Lets the window's layout settle before its size is compared.
  QApplication::processEvents();
  EXPECT_EQ(page.singleVC()->size(), QSize(416, 494)) << "the window shows all of its content";
  ReminderListTableCellView single;
  // The bound room now has twelve messages, which on the page would show More; the single-chat
  // list has to hold it back whatever the count.
  ASSERT_TRUE(page.singleVC()->tableView()->bind(single, 0));
  EXPECT_FALSE(single.showMoreBtn()) << "the single-chat window offers no More";
  QApplication::processEvents();
  EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("me_summary_single_en")).isNull());

  // A More on another chat replaces the content of the same window.
  SummarySingleViewController* first = page.singleVC();
  page.onCellMore(0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return page.singleVC() != first; }, 20000));
  EXPECT_EQ(page.singleWC(), window);
  EXPECT_EQ(page.singleVC()->roomUIModel()->chatRoom, QStringLiteral("carol"));

  // A reload brings bob's card back to ten.
  page.onRefreshBtn();
  // The number of cards stays four over this reload, so waitCards would return at once. The wait
  // is for another object instead; as the test still holds the old card, its address cannot be
  // reused for the new one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return card(page, QStringLiteral("bob")) != bob; }, 20000));
  EXPECT_EQ(card(page, QStringLiteral("bob"))->messages().size(), 10u);
  window->close();
}

TEST_F(SummaryPageTest, MenusFollowTheMessageAndTheChat) {
  seedDay();
  SummaryViewController page;
  page.resize(502, 760);
  page.show();
  ASSERT_TRUE(waitCards(page, 4));
  // The messages follow their server times, 10:00, 10:05 and 10:10, so the indexes below pick the
  // text, the photo and the album.
  const auto groupCard = card(page, QString::number(kGroupId));
  ASSERT_EQ(groupCard->messages().size(), 3u);
  const auto text = groupCard->messages().at(0);
  const auto photo = groupCard->messages().at(1);
  const auto album = groupCard->messages().at(2);
  ASSERT_TRUE(album->isAlbum);
  // Whether a text can be kept is the model's decision, so the test asks it and expects four
  // entries or three accordingly, with the safe box last.
  const bool keepText = SummaryModel::canKeepMessage(SummaryModel::messageOf(*text));
  QStringList textMenu{QStringLiteral("item_msg_copy"), QStringLiteral("item_msg_delete"),
                       QStringLiteral("Go To Chatroom")};
  if (keepText) textMenu.append(QStringLiteral("Add to Safe Box"));
  EXPECT_EQ(keys(page.messageEntries(text)), textMenu);
  // The photo has no file in the media folder: no save, no open.
  EXPECT_FALSE(keys(page.messageEntries(photo)).contains(QStringLiteral("item_msg_download")));
  EXPECT_FALSE(keys(page.messageEntries(photo)).contains(QStringLiteral("item_msg_copy")));

  // The anonymous group never offers the safe box, for a message or an album photo.
  const auto anon = card(page, QString::number(kAnonGroupId))->messages().front();
  EXPECT_FALSE(keys(page.messageEntries(anon)).contains(QStringLiteral("Add to Safe Box")));
  // Index 1 is the middle one of the three tiles; the same item later serves as the one to go to
  // in the chat.
  const SummaryModel::Item tile = SummaryModel::albumMediaAt(*album, 1);
  ASSERT_TRUE(tile);
  const QStringList photoMenu = keys(page.albumPhotoEntries(album, tile));
  // Only the first two entries are fixed here; what follows them is left open.
  EXPECT_EQ(photoMenu.mid(0, 2), (QStringList{QStringLiteral("item_msg_delete"), QStringLiteral("Go To Chatroom")}));
  // A copy is changed rather than the album itself, because the album model is shared with the
  // page's card.
  auto anonAlbum = std::make_shared<BVMeDetailMessageUIModel>(*album);
  anonAlbum->isAnonymousGroup = true;
  EXPECT_FALSE(keys(page.albumPhotoEntries(anonAlbum, tile)).contains(QStringLiteral("Add to Safe Box")));

  // Hidden elsewhere: only copy is left.
  inDB([&](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET show = 0 WHERE global_id = 2200"), {});
  });
  // The page was not reloaded and the same message object is passed as before, so the shorter menu
  // shows that the entries are worked out from the stored row at each call.
  EXPECT_EQ(keys(page.messageEntries(text)), QStringList{QStringLiteral("item_msg_copy")});

  // Go to chat posts the group and the photo item as the notification's object.
  QVariant object;
  // The handler writes to a local variable by reference, so the observer has to be removed before
  // the test returns.
  const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kGoToChatroomNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { object = n.object; });
  page.onGoToChatroomWithData(tile);
  // The notification may arrive after the call has returned, hence the wait for a valid object.
  ASSERT_TRUE(testsupport::spinUntil([&] { return object.isValid(); }, 5000));
  const QVariantMap sent = object.toMap();
  EXPECT_EQ(sent.value("room").value<GroupInfoPtr>()->groupId, kGroupId);
  EXPECT_EQ(sent.value("chat").value<SummaryModel::Item>(), tile);
  platform::NotificationCenter::defaultCenter().removeObserver(observer);

  // The menu pops up with its texts translated.
  page.detailActionByObject(merows::RowObject(text));
  ASSERT_TRUE(page.entryMenu());
  // The text's row is still hidden, so the popup has the single copy entry; its action carries the
  // translation of the key rather than the key.
  EXPECT_EQ(page.entryMenu()->actions().size(), 1);
  EXPECT_EQ(page.entryMenu()->actions().front()->text(), foundation::localized(QStringLiteral("item_msg_copy")));
  page.entryMenu()->close();
}

TEST_F(SummaryPageTest, RefreshReloadsTheListAndDeleteAlsoTheMarks) {
  seedDay();
  SummaryViewController page;
  page.resize(502, 760);
  page.show();
  ASSERT_TRUE(waitCards(page, 4));
  // Cards and calendar marks load separately. The base count has to be taken after the marks have
  // arrived, or a late first load would look like a reload.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !page.monthOverView().isEmpty(); }, 20000));
  const int marks = page.monthOverView().size();
  // A message of yesterday and one more today: Refresh shows today's, not yesterday's dot.
  const int dave = roomOf(QStringLiteral("dave"));
  // Dave is a new chat, so his message of today adds a fifth card, while today already has its
  // mark from the seeded chats.
  messagerows::chat(dave).sender("alice").globalId(2500).serverTime(todayAt(6, 0)).text(msg("early")).store();
  const double yesterday =
      static_cast<double>(QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toSecsSinceEpoch());
  messagerows::chat(dave).sender("alice").globalId(2501).serverTime(yesterday).text(msg("before")).store();
  page.onRefreshBtn();
  ASSERT_TRUE(waitCards(page, 5));
  // Draining lets a reload of the marks finish if one was started. Without it the unchanged count
  // could just mean that the result had not arrived yet.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(page.monthOverView().size(), marks);

  // A delete reloads both.
  page.model()->onDeleteWithData(SummaryModel::messageOf(*card(page, QStringLiteral("dave"))->messages().front()));
  // "early" was dave's only message of today, so deleting it removes his whole card and the count
  // goes from five to four.
  ASSERT_TRUE(waitCards(page, 4));
  // The seeded messages all lie on today, which keeps its mark through the other chats.
  // Yesterday's message was stored after the base count, so only now does it add its one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page.monthOverView().size() == marks + 1; }, 20000))
      << "yesterday's dot and dave's today are gone, yesterday's remains";
}

TEST_F(SummaryPageTest, KeepWaitingOnThePasswordKeepsAfterThePromptSucceeds) {
  seedDay(1);
  std::vector<SummaryModel::Item> kept;
  // Replaces the real keep step with a recorder, so the test sees which items reach it and when.
  SummaryModel::setKeepStep([&](const SummaryModel::Item& item, const QString&) { kept.push_back(item); });
  std::function<void()> unlock;
  QJsonObject asked;
  // The prompt is replaced by a hook that stores the reply and the success callback without
  // showing a window. The test thereby chooses the moment the password is accepted.
  SummaryViewController::setSafeBoxPasswordPrompt(
      [&](QWidget*, const QJsonObject& reply, std::function<void()> success) {
        asked = reply;
        unlock = std::move(success);
      });
  SummaryViewController page;
  page.show();
  ASSERT_TRUE(waitCards(page, 4));
  const SummaryModel::Item message = SummaryModel::messageOf(*card(page, QStringLiteral("bob"))->messages().front());
  // The answer has to be in place before onKeepWithData, which sends the request. The prefix
  // covers the paths below it.
  emulator->control(QStringLiteral("respond"),
                    {{"prefix", "/user_service/v2/"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"encrypted_key", "ek"}, {"password_hash", "ph"}}}});
  page.model()->onKeepWithData(message);
  // An empty std::function converts to false, so this waits until the reply has arrived and the
  // prompt has been asked for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return static_cast<bool>(unlock); }, 20000));
  EXPECT_EQ(asked.value("password_hash").toString(), QStringLiteral("ph"));
  EXPECT_TRUE(kept.empty()) << "nothing is kept before the password";
  // The window unlocked the key; its success keeps the remembered message at once.
  inDB([&](database::Connection& db) {
    // The key has to be stored before unlock() runs, because the success callback goes on with the
    // keep straight away.
    ASSERT_TRUE(HashKey::setSafeboxHashKey(QStringLiteral("0123456789abcdef0123456789abcdef"), 1, 1714000000, db));
  });
  unlock();
  // There is no polling here: the keep happens inside the unlock() call. The callback takes no
  // argument, so the item must have been remembered by the page.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front(), message);
  // Both hooks are static and capture this test's locals by reference; left in place, they would
  // be called on dead variables by a later test.
  SummaryViewController::setSafeBoxPasswordPrompt({});
  SummaryModel::setKeepStep({});
}

TEST_F(SummaryPageTest, Renderings) {
  seedDay();  // bob's card holds ten and shows More
  for (const char* code : {"en", "th"}) {
    BundleEx::setLanguage(QString::fromLatin1(code));
    // The page is built anew after each language change, so that its texts are created in that
    // language.
    SummaryViewController page;
    page.resize(502, 2300);  // tall enough for bob's card with More
    page.show();
    ASSERT_TRUE(waitCards(page, 4));
    // Two rounds are needed. The first finishes the loading and paints the cards, which asks for
    // their pictures; the second waits for those pictures and paints them.
    ASSERT_TRUE(testsupport::drainWithNetwork());
    QApplication::processEvents();
    // The pictures come from the shared cache on a background queue.
    ASSERT_TRUE(testsupport::drainWithNetwork());
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&page, QStringLiteral("me_summary_day_%1").arg(code)).isNull());
    page.calendar()->setSelectedDate(QDateTime(QDate::currentDate().addDays(-3), QTime(12, 0)));
    ASSERT_TRUE(waitCards(page, 0));
    page.resize(502, 700);
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&page, QStringLiteral("me_summary_empty_%1").arg(code)).isNull());
  }
  // The setting outlives this test, so it goes back to English for whatever runs next.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
