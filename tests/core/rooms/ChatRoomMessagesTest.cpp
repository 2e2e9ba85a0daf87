// A one-to-one room's queries over its messages and announcements, and the room lists, on a real
// keyed account database.
#include <gtest/gtest.h>

// Message rows are written with designated initializers naming only the columns a case cares about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "ChatRoomTestSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Announce.h"
#include "platform/NetworkClock.h"

using database::Connection;
using roomtest::Msg;

namespace {
// Row times in the pending-message test are set back from this clock, in seconds. Its 301 s and
// 303 s cases lie only two seconds apart, so a different clock running slightly off could put a
// row on the wrong side of the limit.
double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}
// Builds the stored form of a draft. QJsonObject writes its keys in sorted order, so the text "a"
// gives {"text":"a","type":0} whatever the order here. The draft list test relies on the exact
// length of this string.
QString draft(const QString& text) {
  return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("text"), text}})
                               .toJson(QJsonDocument::Compact));
}

// Sets the process time zone for the test's duration.
class ZoneGuard {
 public:
  // Copies the old value before setenv, which may overwrite the buffer that getenv points into.
  // had_ is kept apart from old_ because a variable set to an empty string and one not set at all
  // must be restored differently. tzset makes the C library take up the new zone. The change holds
  // for the whole process, not just this thread.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Runs on an early return from a failed ASSERT too, so a test cannot leave its zone behind for
  // the next one. The second tzset is needed because restoring the variable alone need not reset
  // what the C library has already worked out.
  ~ZoneGuard() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};
}  // namespace

// Gives each test a contact "peer" and an empty room of type 0, read back from the database as a
// record. Tests add their rows afterwards through the base fixture, so the record in room was read
// before those rows existed and its queries have to find them in the database.
class ChatRoomMessagesTest : public roomtest::ChatRoomTest {
 protected:
  // The base fixture comes first because the contact and the room are written through its helpers.
  // A fatal failure here makes GoogleTest skip the test body, which is why the tests use room
  // without checking it for null.
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    contact = addContact(QStringLiteral("peer"));
    roomId = addRoom(contact, 0);
    room = ChatRoom::readByID(roomId);
    ASSERT_TRUE(room);
  }
  qint64 contact = 0;
  qint64 roomId = 0;
  ChatRoomPtr room;
};

TEST_F(ChatRoomMessagesTest, LastMessageSkipsKindsThatAreNeverListed) {
  // Reactions and pins only: no last message and empty pages.
  addMessage({.room = roomId, .kind = 200, .serverTime = 1700000300.0});
  addMessage({.room = roomId, .kind = 30, .serverTime = 1700000400.0});
  EXPECT_FALSE(room->getLastMessageFromDB());
  EXPECT_TRUE(room->loadMessageswithOffset(0, 20).isEmpty());
  EXPECT_TRUE(room->loadMessageswithOffsetAvoidInprogressAndExpired(0, 20, accountName).isEmpty());
  // The anchor is an object with a time and no row. Its time, 350, lies between the two stored
  // rows at 300 and 400, so a page in either direction would contain a row if these kinds were not
  // left out.
  ChatPtr anchor = std::make_shared<Chat>();
  anchor->time = 1700000350.0;
  EXPECT_TRUE(room->loadChatsWithSender(accountName, anchor, 25, 0)->isEmpty());
  EXPECT_TRUE(room->loadChatsWithSender(accountName, anchor, 0, 25)->isEmpty());

  struct Case {
    int kind;
    bool listed;
  };
  // A listed kind has to come first: the cases that are not listed assert that some earlier row is
  // still the last message. After kind 909 that row stays in place for the remaining four cases.
  const Case cases[] = {{0, true}, {9, true}, {909, true}, {4, false}, {401, false}, {402, false}, {710, false}};
  double t = 1700001000.0;
  for (const Case& c : cases) {
    // The time grows by 10 s per case, so the new row is the newest in the room. A kind that was
    // wrongly accepted would therefore become the last message at once and could not hide behind
    // an older row.
    const qint64 id = addMessage({.room = roomId, .kind = c.kind, .serverTime = t += 10});
    ChatPtr last = room->getLastMessageFromDB();
    if (c.listed) {
      ASSERT_TRUE(last) << c.kind;
      EXPECT_EQ(last->chatId(), id) << c.kind;
    } else {
      ASSERT_TRUE(last);
      EXPECT_NE(last->chatId(), id) << c.kind;
    }
  }
}

// Compares four queries over the same four rows. What decides is the mix of kind, show and status:
// the undecoded row has show 0 like the hidden one, but it still counts as the last message where
// the row of kind 400 does not.
TEST_F(ChatRoomMessagesTest, RowsNotYetDecryptedShowInTheLastMessageAndTheDecodePageOnly) {
  const qint64 shown = addMessage({.room = roomId, .serverTime = 1700000100.0});
  const qint64 undecoded = addMessage({.room = roomId, .show = 0, .serverTime = 1700000200.0, .status = -2});
  const qint64 failed = addMessage({.room = roomId, .kind = 402, .show = 1, .serverTime = 1700000150.0});
  const qint64 hidden = addMessage({.room = roomId, .kind = 400, .show = 0, .serverTime = 1700000300.0, .status = -2});
  ChatPtr last = room->getLastMessageFromDB();
  ASSERT_TRUE(last);
  // The newest row, at 300, is the hidden one, so the answer falls to the undecoded row at 200.
  // The row of kind 402 is shown but older, and that kind is not taken as a last message anyway.
  EXPECT_EQ(last->chatId(), undecoded);
  // The plain page goes by show, so it contains the row of kind 402 and lacks the undecoded one.
  // The next query adds the undecoded row, placed last because 200 is later than 150.
  EXPECT_EQ(ids(room->loadMessageswithOffset(0, 10)), (QList<qint64>{shown, failed}));
  EXPECT_EQ(ids(room->loadMessageswithOffsetAvoidInprogressAndExpired(0, 10, accountName)),
            (QList<qint64>{shown, failed, undecoded}));
  // A hidden row is never the last message nor on a page, but is still waiting for decryption.
  EXPECT_EQ(ids(room->unDecodeFileTypeMessages()), (QList<qint64>{undecoded, hidden}));
}

TEST_F(ChatRoomMessagesTest, PagesTakeAtLeastFifteenRowsOldestFirst) {
  QList<qint64> all;
  for (int i = 0; i < 25; ++i) all.append(addMessage({.room = roomId, .serverTime = 1700000000.0 + i}));
  // This hidden row is far newer than the rest. If it took up a place, the pages from offset 0
  // would lose their oldest row and the offsets below would shift by one.
  addMessage({.room = roomId, .show = 0, .serverTime = 1800000000.0});
  // A row without server time ranks by its local time.
  const qint64 local = addMessage({.room = roomId, .time = 1700000010.5});
  // The local time 10.5 falls between the rows with i = 10 and i = 11, so the row belongs at index
  // 11 of the expected order. That makes 26 visible rows.
  all.insert(11, local);

  // Ten rows are asked for and fifteen come back. The offset counts from the newest row while the
  // page itself runs oldest first, so the expected page is the tail of the list.
  const QList<ChatPtr> page10 = room->loadMessageswithOffset(0, 10);
  EXPECT_EQ(ids(page10), all.mid(all.size() - 15));
  EXPECT_EQ(ids(room->loadMessageswithOffset(0, 20)), all.mid(all.size() - 20));
  // Skipping the newest 20 of 26 rows leaves the 6 oldest, fewer than the page size, and the page
  // is simply shorter.
  EXPECT_EQ(ids(room->loadMessageswithOffset(20, 20)), all.mid(0, all.size() - 20));
}

TEST_F(ChatRoomMessagesTest, AlbumMessagesOfAPageCarryTheirPhotos) {
  // The album message and its photos are tied together by the room and the unique id "alb-1". The
  // photos are AlbumMedia rows and do not show up as messages of their own; they are found in the
  // medias of the album message.
  const qint64 album = addMessage({.room = roomId, .kind = 9, .serverTime = 1700000000.0, .uniqueId = "alb-1"});
  const qint64 image = addMessage({.room = roomId, .kind = 2, .serverTime = 1700000001.0});
  addAlbumPhoto(roomId, QStringLiteral("alb-1"), 1700000000.0);
  addAlbumPhoto(roomId, QStringLiteral("alb-1"), 1700000000.0);
  const QList<ChatPtr> page = room->loadMessageswithOffset(0, 15);
  ASSERT_EQ(ids(page), (QList<qint64>{album, image}));
  EXPECT_EQ(page[0]->medias.size(), 2);
  const QList<ChatPtr> photos = room->loadPhotoMessages();
  ASSERT_EQ(ids(photos), (QList<qint64>{album, image}));
  EXPECT_EQ(photos[0]->medias.size(), 2);
  // The gallery's first page: the oldest, its album filled too.
  const QList<ChatPtr> first = room->loadPhotoMessages(1);
  // Unlike loadMessageswithOffset, which begins at the newest rows, a gallery limited to one
  // message returns the earlier of the two.
  ASSERT_EQ(ids(first), (QList<qint64>{album}));
  EXPECT_EQ(first[0]->medias.size(), 2);
}

TEST_F(ChatRoomMessagesTest, PagesAroundAnAnchor) {
  QList<qint64> rows;
  // Server times are 0, 10, 20, 30 and 40 s past the base and global ids run from 500 to 504, so
  // an anchor can be given either as a record or by its global id.
  for (int i = 0; i < 5; ++i)
    rows.append(addMessage({.room = roomId, .serverTime = 1700000000.0 + i * 10, .globalId = 500 + i}));
  ChatPtr anchor = Chat::read(rows[2]);
  const auto older = room->loadChatsWithSender(accountName, anchor, 25, 0);
  ASSERT_TRUE(older);
  EXPECT_EQ(ids(*older), rows.mid(0, 3));  // the anchor is the last element
  const auto newer = room->loadChatsWithSender(accountName, anchor, 0, 25);
  ASSERT_TRUE(newer);
  EXPECT_EQ(ids(*newer), rows.mid(2));  // and the first of the newer page
  // The anchor counts towards the limit: two rows means the anchor and one older message, rows 1
  // and 2.
  EXPECT_EQ(ids(*room->loadChatsWithSender(accountName, anchor, 2, 0)), rows.mid(1, 2));
  // Both counts set: only the older page.
  EXPECT_EQ(ids(*room->loadChatsWithSender(accountName, anchor, 25, 25)), rows.mid(0, 3));
  // With both counts at 0 the result is a null pointer, not an empty list. A caller has to test
  // the pointer before it dereferences it.
  EXPECT_FALSE(room->loadChatsWithSender(accountName, anchor, 0, 0));

  // By global id; an unknown id anchors at time 0.
  EXPECT_EQ(ids(*room->loadChatsWithSender(accountName, 503, 0, 25)), rows.mid(3));
  // Nothing is older than time 0, so the older page is empty, though not null. The newer page then
  // starts at the oldest message of the room.
  EXPECT_TRUE(room->loadChatsWithSender(accountName, 999, 25, 0)->isEmpty());
  EXPECT_EQ(ids(*room->loadChatsWithSender(accountName, 999, 0, 2)), rows.mid(0, 2));

  // An anchor without server time takes its local time (on the object only).
  ChatPtr local = std::make_shared<Chat>();
  local->time = 1700000025.0;
  // The time 25 lies between the rows at 20 and 30, so the older page has the first three rows.
  // The anchor has no row of its own and is not among them.
  EXPECT_EQ(ids(*room->loadChatsWithSender(accountName, local, 25, 0)), rows.mid(0, 3));
  // The call changes the object passed in: its server time is now filled from the local time. Code
  // that goes on using the anchor sees that value.
  EXPECT_EQ(local->server_time, 1700000025.0);
}

TEST_F(ChatRoomMessagesTest, OwnMessagesInProgressAndFailedByTheWindow) {
  // Read once for the whole table, so the real age of a row at the time of the query is its listed
  // age plus the time the loop has run. The 301 s case has under two seconds to spare before it
  // reaches the age of the 303 s case.
  const double now = networkNow();
  struct Case {
    const char* name;
    int kind;
    int status;
    double age;
    QVariant globalId;
    bool inProgress;
    bool failed;
  };
  // The columns show that kind, status and global id matter as well as age. A text with status 1
  // turns from in progress to failed between 301 s and 303 s, but with a global id it is in
  // neither list. A sticker fails from status 0 and not from -1. Kind 301 counts as in progress
  // while recent and does not become failed. No case is in both lists.
  const Case cases[] = {
      {"text sending, 301 s", 0, 1, 301, QVariant(), true, false},
      {"text sending, 303 s", 0, 1, 303, QVariant(), false, true},
      {"text accepted", 0, 1, 303, 77, false, false},
      {"text sent", 0, 2, 10, QVariant(), false, false},
      {"sticker status 0, recent", 33, 0, 10, QVariant(), true, false},
      {"sticker status 0, old", 33, 0, 400, QVariant(), false, true},
      {"sticker status -1, old", 33, -1, 400, QVariant(), false, false},
      {"card status 0, old", 34, 0, 400, QVariant(), false, true},
      {"video upload cancelled, recent", 6, 404, 10, QVariant(), true, false},
      {"file done", 8, 2, 400, QVariant(), false, false},
      {"301 old", 301, 1, 400, QVariant(), false, false},
      {"301 recent", 301, 1, 10, QVariant(), true, false},
  };
  for (const Case& c : cases) {
    // The table is emptied per case, so each list can be compared with exactly one id or none.
    inDB([&](Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message")); });
    // The rows get a local time only, so that is the time their age is measured by. The owner and
    // fromDevice = 1 are both needed for a row to count here, as the rows after the loop show.
    const qint64 id = addMessage({.room = roomId,
                                  .kind = c.kind,
                                  .time = now - c.age,
                                  .status = c.status,
                                  .owner = accountName,
                                  .globalId = c.globalId,
                                  .fromDevice = 1});
    EXPECT_EQ(ids(room->loadInprogressMessages(accountName)), c.inProgress ? QList<qint64>{id} : QList<qint64>{})
        << c.name;
    EXPECT_EQ(ids(room->loadExpiredMessages(accountName)), c.failed ? QList<qint64>{id} : QList<qint64>{}) << c.name;
  }
  // Another device's row or another owner's row is never pending here; the list comes newest first.
  inDB([&](Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message")); });
  addMessage({.room = roomId, .time = now - 10, .status = 1, .owner = accountName, .fromDevice = 0});
  addMessage({.room = roomId, .time = now - 10, .status = 1, .owner = QStringLiteral("peer"), .fromDevice = 1});
  const qint64 a = addMessage({.room = roomId, .time = now - 20, .status = 1, .owner = accountName, .fromDevice = 1});
  const qint64 b = addMessage({.room = roomId, .time = now - 5, .status = 1, .owner = accountName, .fromDevice = 1});
  // The row 5 s old comes before the one 20 s old, the reverse of the order in the message pages.
  EXPECT_EQ(ids(room->loadInprogressMessages(accountName)), (QList<qint64>{b, a}));
}

// The position is a row number counted from the newest message, which is 1. A result of 0 means
// nothing is unread, both in an empty room and in one whose messages are all read.
TEST_F(ChatRoomMessagesTest, UnreadPositionCountsFromTheBottom) {
  EXPECT_EQ(room->getLastUnreadMessageRowNum(), 0);
  addMessage({.room = roomId, .kind = 9, .time = 1700000000.0, .uniqueId = "alb"});
  for (int i = 1; i <= 4; ++i) addMessage({.room = roomId, .time = 1700000000.0 + i});
  EXPECT_EQ(room->getLastUnreadMessageRowNum(), 0);
  addMessage({.room = roomId, .time = 1700000010.0, .readCount = 0});
  EXPECT_EQ(room->getLastUnreadMessageRowNum(), 1);
  // Of several unread rows, the one furthest up.
  addMessage({.room = roomId, .kind = 2, .time = 1700000003.5, .readCount = 0});
  // By local time the rows from the bottom up are 10, 4 and 3.5, so the unread image is third. The
  // unread text at 10 stays at position 1 but is not the one furthest up.
  EXPECT_EQ(room->getLastUnreadMessageRowNum(), 3);
  EXPECT_EQ(room->getLastUnreadPrivateMessageRowNum(), 1);  // only text rows start it
  // An unread album photo raises the position to its album message.
  addAlbumPhoto(roomId, QStringLiteral("alb"), 1700000000.0);
  // The album message is the oldest of seven rows, hence 7. Its own row was not written as unread;
  // the position comes from the photo.
  EXPECT_EQ(room->getLastUnreadMessageRowNum(), 7);
}

TEST_F(ChatRoomMessagesTest, FirstUnreadPrefersAnOlderAlbumMessage) {
  const qint64 album = addMessage({.room = roomId, .kind = 9, .serverTime = 1700000000.0, .uniqueId = "alb"});
  const qint64 unread = addMessage({.room = roomId, .serverTime = 1700000050.0, .readCount = 0});
  addMessage({.room = roomId, .serverTime = 1700000060.0, .readCount = 0});
  inDB([&](Connection& db) {
    ChatPtr first = room->getFirstUnreadMessageWithDB(db);
    // An ASSERT inside a lambda returns from the lambda only, so the test would go on after it.
    // The check still protects the dereference on the next line.
    ASSERT_TRUE(first);
    // No album photo exists yet, so the album message does not count, and of the two unread rows
    // at 50 and 60 the earlier one is returned.
    EXPECT_EQ(first->chatId(), unread);
  });
  addAlbumPhoto(roomId, QStringLiteral("alb"), 1700000000.0);
  inDB([&](Connection& db) {
    ChatPtr first = room->getFirstUnreadMessageWithDB(db);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->chatId(), album);
    db.executeUpdate(QStringLiteral("UPDATE Message SET read_count = 1"));
    // The updates and the queries use the same connection, so each query sees the change made just
    // before it. The message flags and the photo flags are cleared one after the other to show
    // that the album stays first until its photo is read as well.
    first = room->getFirstUnreadMessageWithDB(db);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->chatId(), album);  // the photo alone
    db.executeUpdate(QStringLiteral("UPDATE AlbumMedia SET read_count = 1"));
    EXPECT_FALSE(room->getFirstUnreadMessageWithDB(db));
  });
}

TEST_F(ChatRoomMessagesTest, SearchByKindsAndPeriod) {
  const QString me = accountName;
  const qint64 text1 = addMessage({.room = roomId, .kind = 0, .serverTime = 1700000010.0, .owner = me});
  const qint64 image = addMessage({.room = roomId, .kind = 2, .serverTime = 1700000020.0, .owner = me});
  const qint64 text2 = addMessage({.room = roomId, .kind = 0, .serverTime = 1700000030.0, .owner = me});
  // The local time 15 lies within the period, but the search goes by server time, so this row is
  // left out of the results below.
  addMessage({.room = roomId, .kind = 0, .time = 1700000015.0, .owner = me});        // no server time
  addMessage({.room = roomId, .kind = 0, .serverTime = 1700000040.0, .owner = me});  // at the end: out
  addMessage({.room = roomId, .kind = 0, .serverTime = 1700000020.0, .owner = QStringLiteral("peer")});
  // The start is inclusive and the end exclusive: text1 sits exactly on 10 and is found, the row
  // exactly on 40 is not.
  const double start = 1700000010.0;
  const double end = 1700000040.0;
  // An empty list of kinds means any kind. The peer's row at 20 is missing because the sender is
  // matched too.
  EXPECT_EQ(ids(room->loadMessagesWithTypes({}, start, end, 1, me, 0, -1, false)),
            (QList<qint64>{text1, image, text2}));
  EXPECT_EQ(ids(room->loadMessagesWithTypes({0}, start, end, 1, me, 1, -1, false)), (QList<qint64>{text1, text2}));
  // Both kinds match three rows, and the pair 1, 1 narrows them to the middle one. The calls with
  // -1 in the second place return their full set of matches.
  EXPECT_EQ(ids(room->loadMessagesWithTypes({0, 2}, start, end, 1, me, 1, 1, false)), QList<qint64>{image});
  // Same period and sender as the first search, which found three rows; the 0 in fourth place
  // alone empties the result.
  EXPECT_TRUE(room->loadMessagesWithTypes({}, start, end, 0, me, 0, -1, false).isEmpty());
  // The sender is a value, never part of the statement.
  EXPECT_TRUE(room->loadMessagesWithTypes({}, start, end, 1, QStringLiteral("x' OR '1'='1"), 0, -1, false).isEmpty());
}

TEST_F(ChatRoomMessagesTest, DaysWithOwnMessagesUseTheExactLocalOffset) {
  const QString me = accountName;
  // 2023-11-14 18:00 UTC is 23:30 in a +05:30 zone; 18:45 UTC is already the 15th there.
  const double evening = 1699984800.0;
  addMessage({.room = roomId, .serverTime = evening, .owner = me});
  // A second message on the same local day, which must not add a second entry for the 14th.
  addMessage({.room = roomId, .serverTime = evening + 10, .owner = me});
  addMessage({.room = roomId, .serverTime = evening + 45 * 60, .owner = me});
  addMessage({.room = roomId, .time = evening + 2 * 86400, .owner = me});  // local time when no server time
  // The peer's row falls on a day without own messages, so counting it would add an extra date to
  // the lists below.
  addMessage({.room = roomId, .serverTime = evening + 5 * 86400, .owner = QStringLiteral("peer")});
  {
    // The guard lives in its own block so that the zone is put back before the next one is set.
    // The rows are stored as seconds since the epoch and stay the same; only the day they fall on
    // changes.
    ZoneGuard zone("Asia/Kolkata");
    const ChatRoom::FirstChatsByDay days = room->getAllFirstChatWithSender(me);
    EXPECT_EQ(days.days, (QStringList{"2023-11-14", "2023-11-15", "2023-11-16"}));
    EXPECT_EQ(days.chats.size(), days.days.size());
  }
  {
    // Newfoundland, -03:30: both evening rows are still the 14th.
    ZoneGuard zone("America/St_Johns");
    // 18:00 and 18:45 UTC are 14:30 and 15:15 here, so the 15th disappears from the list although
    // the rows are unchanged.
    EXPECT_EQ(room->getAllFirstChatWithSender(me).days, (QStringList{"2023-11-14", "2023-11-16"}));
  }
  {
    // A summer row keeps its own daylight-saving offset: 2023-07-01 04:30 UTC is the 1st of July
    // at -04:00 (New York summer) but would be the 30th of June at today's winter -05:00.
    inDB([&](Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message")); });
    addMessage({.room = roomId, .serverTime = 1688185800.0, .owner = me});  // 2023-07-01 04:30 UTC
    ZoneGuard zone("America/New_York");
    EXPECT_EQ(room->getAllFirstChatWithSender(me).days, QStringList{"2023-07-01"});
  }
}

TEST_F(ChatRoomMessagesTest, AnnouncementPositionAndPages) {
  const qint64 news = addRoom(contact, 2);
  ChatRoomPtr r = ChatRoom::readByID(news);
  EXPECT_EQ(r->getLastUnreadAnnounceRowNum(), 0);
  QList<qint64> all;
  // Eighteen announcements are added as read; the fourth gets -1 in its last argument, and the
  // newest, added below, is unread. The two forms of the page query treat that fourth row
  // differently.
  for (int i = 0; i < 18; ++i) all.append(addAnnounce(news, 1700000000.0 + i, 1, i == 3 ? -1 : 0));
  const qint64 unread = addAnnounce(news, 1700000100.0, 0);
  all.append(unread);
  EXPECT_EQ(r->getLastUnreadAnnounceRowNum(), 1);
  QList<qint64> statusZero = all;
  statusZero.removeAt(3);

  auto announceIds = [](const QList<AnnouncePtr>& list) {
    QList<qint64> out;
    for (const AnnouncePtr& a : list) out.append(a->chatId().value_or(0));
    return out;
  };
  const QList<AnnouncePtr> page = r->loadAnnounceswithOffset(0);
  // Without a count the page leaves out the row with -1, so it holds the last 15 of 18.
  EXPECT_EQ(announceIds(page), statusZero.mid(statusZero.size() - 15));
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(page.last()->chatroomId, static_cast<int>(news));
  EXPECT_EQ(page.last()->readCount, 0);
  EXPECT_EQ(page.last()->time, 1700000100.0);
  EXPECT_EQ(page.last()->sender, QStringLiteral("sys"));
  EXPECT_EQ(page.last()->announceId, 5);
  // With a count the row with -1 is included, and the 20 asked for cover all 19.
  EXPECT_EQ(announceIds(r->loadAnnounceswithOffset(0, 20)), all.mid(all.size() - 19));
  // Skipping the newest 15 of 19 leaves 4, and all 4 come back although only 2 were asked for, so
  // the count given is not an upper limit here.
  EXPECT_EQ(announceIds(r->loadAnnounceswithOffset(15, 2)), all.mid(0, all.size() - 15));
}

TEST_F(ChatRoomMessagesTest, RoomListsHoldPersonAndBotRoomsWithMessagesOnly) {
  const qint64 fav = addContact(QStringLiteral("fav"), true);
  const qint64 quiet = addContact(QStringLiteral("quiet"));
  const qint64 favRoom = addRoom(fav, 3);
  const qint64 newsRoom = addRoom(contact, 2);
  const qint64 keptRoom = addRoom(quiet, 0, -1, QVariant(), 1);  // kept by show, no message
  const qint64 emptyRoom = addRoom(addContact(QStringLiteral("empty")), 0);
  addMessage({.room = roomId, .serverTime = 1700000100.0, .readCount = 0});
  addMessage({.room = favRoom, .serverTime = 1700000200.0});
  addAnnounce(newsRoom, 1700000000.0);
  Q_UNUSED(emptyRoom);

  // The lists keep the statement's order; compare them as sets.
  auto sorted = [](const QList<ChatRoomPtr>& rooms) {
    QList<qint64> out = roomIds(rooms);
    std::sort(out.begin(), out.end());
    return out;
  };
  // The announcement room has an announcement but no message, and neither the kept room nor the
  // empty one has a message, so none of the three is listed.
  EXPECT_EQ(sorted(ChatRoom::listHaveMessageChatRooms()), (QList<qint64>{roomId, favRoom}));
  EXPECT_EQ(sorted(ChatRoom::listHaveMessageChatRoomsWithoutBadgeAndLastMessage()), (QList<qint64>{roomId, favRoom}));
  // Leaves out the favorite's room and, unlike the two lists above, takes in a room without
  // messages if its show column is set.
  EXPECT_EQ(sorted(ChatRoom::listHaveMessageChatRoomsAvoidFavorite()), (QList<qint64>{roomId, keptRoom}));
  for (const ChatRoomPtr& r : ChatRoom::listHaveMessageChatRooms()) {
    if (r->chatRoomId() != roomId) continue;
    EXPECT_EQ(r->badge, 1);
    EXPECT_EQ(r->searchKey, QStringLiteral("peer-display"));
    ASSERT_TRUE(r->ownContact);
    EXPECT_EQ(r->ownContact->accountName, QStringLiteral("peer"));
    EXPECT_FALSE(r->lastMessage);  // no stored last message id: nothing to correct
  }

  // Recent contacts: rooms of one type with a shown message, newest first.
  inDB([&](Connection& db) {
    // The late update time puts this room first, and the change of type from 3 to 0 makes it match
    // the type asked for below. The ids are compared unsorted there because the order is part of
    // the result.
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_update_time = ? WHERE id = ?"), {1800000000.0, favRoom});
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET type = 0 WHERE id = ?"), {favRoom});
  });
  EXPECT_EQ(roomIds(ChatRoom::listHaveMessageChatRoomsWithChatroomType(0, 10)), (QList<qint64>{favRoom, roomId}));
  EXPECT_EQ(roomIds(ChatRoom::listHaveMessageChatRoomsWithChatroomType(0, 1)), QList<qint64>{favRoom});
  // The room of type 2 exists but holds only an announcement, which does not count as a message
  // for this list.
  EXPECT_TRUE(ChatRoom::listHaveMessageChatRoomsWithChatroomType(2, 10).isEmpty());
}

TEST_F(ChatRoomMessagesTest, StrangerRoomsAreTheListedRoomsWhoseContactIsNoFriendOrBlocked) {
  // friend / block as stored: NULL and 0 read as false, any other number as true.
  struct Case {
    const char* name;
    QVariant isFriend;
    QVariant block;
    bool listed;
  };
  const QList<Case> cases = {
      {"friend", 1, 0, false},          {"friend-null-block", 1, QVariant(), false},
      {"stranger", 0, 0, true},         {"null-friend", QVariant(), QVariant(), true},
      {"blocked-friend", 1, 1, true},   {"blocked-two", 2, 2, true},
      {"blocked-stranger", 0, 1, true}, {"silent-stranger", 0, 0, false},  // no shown message
  };
  // The fixture's own room for "peer" has no message in this test, so it is in neither list and is
  // not expected.
  QList<qint64> expected;
  for (const Case& c : cases) {
    const qint64 id = addContact(QString::fromLatin1(c.name));
    inDB([&](Connection& db) {
      db.executeUpdate(QStringLiteral("UPDATE Contact SET friend = ?, block = ? WHERE id = ?"),
                       {c.isFriend, c.block, id});
    });
    const qint64 room = addRoom(id, 0);
    if (QString::fromLatin1(c.name) != QStringLiteral("silent-stranger"))
      addMessage({.room = room, .serverTime = 1.7e9});
    if (c.listed) expected << room;
  }
  auto sorted = [](QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const QList<ChatRoomPtr> strangers = ChatRoom::listHaveMessageChatRoomsOfStrangersAndBlocked();
  EXPECT_EQ(sorted(roomIds(strangers)), sorted(expected));
  // The same rooms the whole listing gives with the records' own flags, filled alike.
  QList<ChatRoomPtr> filtered;
  // Works out the same set a second way, from the flags of the loaded contacts. It catches a
  // difference between how the statement reads NULL or 2 and how the record does.
  for (const ChatRoomPtr& r : ChatRoom::listHaveMessageChatRooms()) {
    if (r->ownContact && (!r->ownContact->isFriend || r->ownContact->isBlock)) filtered << r;
  }
  EXPECT_EQ(sorted(roomIds(filtered)), sorted(expected));
  for (const ChatRoomPtr& r : strangers) {
    ASSERT_TRUE(r->ownContact);
    EXPECT_EQ(r->searchKey, r->ownContact->accountName + QStringLiteral("-display"));
  }
}

TEST_F(ChatRoomMessagesTest, DraftListNeedsARealDraft) {
  const qint64 one = addRoom(addContact(QStringLiteral("one")), 0, -1, draft(QStringLiteral("a")));
  addRoom(addContact(QStringLiteral("none")), 0, -1, draft(QString()));
  addRoom(addContact(QStringLiteral("blank")), 0, -1, QString(""));
  addRoom(addContact(QStringLiteral("newsy")), 2, -1, draft(QStringLiteral("abc")));
  // These sizes pin the boundary between a real draft and an empty one: a single letter gives 21
  // characters, no text gives 20. A change to the stored JSON form that moves them should show up
  // here first.
  ASSERT_EQ(draft(QStringLiteral("a")).size(), 21);
  ASSERT_EQ(draft(QString()).size(), 20);
  // Only one room is left: the room of type 2 has a three-letter draft and is still not listed.
  inDB([&](Connection& db) { EXPECT_EQ(roomIds(ChatRoom::listHaveDraftChatRoomsWithDB(db)), QList<qint64>{one}); });
}

TEST_F(ChatRoomMessagesTest, RoomListsCorrectAStaleLastMessageId) {
  const qint64 other = addRoom(addContact(QStringLiteral("other")), 0);
  // The foreign message is newer than the room's own, so it would win on time alone. It must be
  // rejected because it belongs to another room.
  const qint64 foreign = addMessage({.room = other, .serverTime = 1700000900.0});
  const qint64 mine = addMessage({.room = roomId, .serverTime = 1700000100.0});
  inDB([&](Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET last_msg_id = ? WHERE id = ?"), {foreign, roomId});
  });
  ChatRoomPtr found;
  for (const ChatRoomPtr& r : ChatRoom::listHaveMessageChatRooms())
    if (r->chatRoomId() == roomId) found = r;
  ASSERT_TRUE(found && found->lastMessage);
  EXPECT_EQ(found->lastMessage->chatId(), mine);
  EXPECT_EQ(found->lastReceiveMessageId, mine);
  EXPECT_EQ(found->lastUpdateTime, 1700000100.0);
  // The stored id follows asynchronously.
  EXPECT_TRUE(testsupport::spinUntil([&] { return roomColumn(roomId, "last_msg_id").toLongLong() == mine; }));
}
