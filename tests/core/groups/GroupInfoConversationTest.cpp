// A group's conversation reads (last message, unread position, pages, windows, gallery, own
// messages on their way or failed, summary lists, delete timer) and the upkeep of the group's
// last message after a hide or delete, on a real keyed account database.
#include <gtest/gtest.h>

// Message rows are written with designated initializers naming only the columns a case cares about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QVariant>
#include <cstdlib>
#include <ctime>
#include <string>

#include "GroupTestSupport.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"

using database::Connection;

namespace {

constexpr qint64 kGroup = 11;
constexpr double kBase = 1700000000.0;

// One GroupMessage row; unset values are NULL.
struct Row {
  // The defaults give a shown, read message from "peer" that has a local time but no server time.
  // Designated initializers must follow the declaration order, so moving a field here breaks the
  // calls that name it.
  qint64 group = kGroup;
  int kind = 0;
  int show = 1;
  QVariant serverTime;
  QVariant time = kBase;
  int readCount = 1;
  int status = 2;
  QString owner = QStringLiteral("peer");
  QVariant globalId;
  QVariant fromDevice;
  QVariant dueDate;
  // A null string is stored as NULL. On a kind 9 row this is the key that its AlbumMedia photos
  // carry as album_id.
  QString uniqueId;
  QString text = QStringLiteral("{\"msg\":\"hi\"}");
};

// Sets the process time zone for the test's duration.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // Copied into a string before setenv runs, since that call may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      // An empty TZ is not the same as an absent one, so a variable that was not there before is
      // removed again.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

// A chat without an id shows up as 0, which no inserted row gets, so it fails a comparison instead
// of being skipped.
QList<qint64> ids(const QList<GroupChatPtr>& chats) {
  QList<qint64> out;
  for (const GroupChatPtr& c : chats) out.append(c->chatId().value_or(0));
  return out;
}

// A null chat also becomes 0, so a failed lookup reads as an id mismatch and does not crash the
// test.
qint64 idOf(const GroupChatPtr& chat) {
  return chat ? chat->chatId().value_or(0) : 0;
}

}  // namespace

class GroupInfoConversationTest : public grouptest::GroupChatTest {
 protected:
  void SetUp() override {
    grouptest::GroupChatTest::SetUp();
    group = std::make_shared<GroupInfo>();
    group->groupId = kGroup;
    group->groupName = QStringLiteral("Team");
    group->relation = 1;
    group->lastReceiveMessageId = -1;
    // The group needs its own row because setLastMessage and groupColumn address it by id.
    inDB([&](Connection& db) { ASSERT_TRUE(group->createWithDB(db)); });
  }

  qint64 add(const Row& r) {
    qint64 id = 0;
    inDB([&](Connection& db) { id = insert(db, r); });
    return id;
  }
  // Works on the caller's handle, so a case can add rows inside its own open transaction; add() is
  // the form that fetches a handle itself.
  static qint64 insert(Connection& db, const Row& r) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. After a
    // failure the returned id is therefore meaningless.
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, server_time, time, read_count, status, "
                       "owner, global_id, from_device, duedate, unique_id, msg, tr_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, 1)"),
        {r.group, r.kind, r.show, r.serverTime, r.time, r.readCount, r.status, r.owner, r.globalId, r.fromDevice,
         r.dueDate, r.uniqueId.isNull() ? QVariant() : QVariant(r.uniqueId), r.text}));
    return db.lastInsertRowId();
  }
  // One shown album photo of a group message album.
  static qint64 insertPhoto(Connection& db, const QString& albumId, double time, int readCount, qint64 room = kGroup) {
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, chatroom_id, "
                       "is_group, status, tr_time, server_time, album_msg) VALUES (?, 0, 2, 1, 'peer', ?, ?, 1, 3, ?, "
                       "?, '{}')"),
        {albumId, readCount, room, time, time}));
    return db.lastInsertRowId();
  }
  qint64 addPhoto(const QString& albumId, double time, int readCount = 0) {
    qint64 id = 0;
    inDB([&](Connection& db) { id = insertPhoto(db, albumId, time, readCount); });
    return id;
  }
  // Gives the first column of the first row. No row and a NULL column both come back as a null
  // QVariant, so isNull() alone does not prove that the row exists.
  QVariant value(const QString& sql, const QVariantList& args) {
    QVariant result;
    inDB([&](Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  QVariant column(qint64 id, const char* name) {
    // A column name cannot be bound as a parameter, so it is pasted into the statement and must be
    // a literal from the test; the id is bound.
    return value(QStringLiteral("SELECT %1 FROM GroupMessage WHERE id = ?").arg(QLatin1String(name)), {id});
  }
  QVariant groupColumn(const char* name) {
    return value(QStringLiteral("SELECT %1 FROM GroupInfo WHERE id = ?").arg(QLatin1String(name)), {kGroup});
  }
  void setLastMessage(qint64 id) {
    inDB([&](Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET last_msg_id = ?, last_update_time = ? WHERE id = ?"),
                           {id, 1.0, kGroup}));
    });
  }

  GroupInfoPtr group;
};

// --- Last message ---

TEST_F(GroupInfoConversationTest, LastMessageIsTheNewestOfAListedKind) {
  // Without any message the result is null, not an empty chat.
  EXPECT_EQ(group->getLastMessageFromDB(), nullptr);
  const qint64 text = add({.serverTime = kBase});
  // From here on each row is newer than the text, so a single one wrongly let through would take
  // its place as the result.
  add({.kind = 30, .serverTime = kBase + 1});   // pin
  add({.kind = 200, .serverTime = kBase + 2});  // reaction
  add({.kind = 401, .serverTime = kBase + 3});  // removed by the timer
  add({.kind = 402, .serverTime = kBase + 4});  // decryption failed
  add({.kind = 711, .serverTime = kBase + 5});  // note notice
  add({.kind = 400, .show = 0, .serverTime = kBase + 6});
  add({.kind = 0, .show = 0, .serverTime = kBase + 7});  // hidden, decrypted
  add({.group = 12, .serverTime = kBase + 8});
  EXPECT_EQ(idOf(group->getLastMessageFromDB()), text);
  inDB([&](Connection& db) { EXPECT_EQ(idOf(group->getLastMessageFromDBAndDataBase(db)), text); });

  // Not yet decrypted: counts as shown.
  const qint64 undecoded = add({.show = 0, .serverTime = kBase + 9, .status = -2});
  EXPECT_EQ(idOf(group->getLastMessageFromDB()), undecoded);

  // Server time first, then local time.
  const qint64 later = add({.kind = 9, .time = kBase + 20});
  EXPECT_EQ(idOf(group->getLastMessageFromDB()), later);
}

// --- Unread position ---

TEST_F(GroupInfoConversationTest, UnreadRowNumberCountsFromTheNewest) {
  add({.time = kBase});
  add({.time = kBase + 10});
  // With nothing unread the number is 0, so real positions start at 1 for the newest row.
  EXPECT_EQ(group->getLastUnreadMessageRowNum(), 0);

  add({.time = kBase + 20, .readCount = 0});
  add({.time = kBase + 20});  // same local time: counts in
  add({.show = 0, .time = kBase + 25});
  add({.time = kBase + 30});
  add({.group = 12, .time = kBase + 40});
  // Counted from the unread row at +20 upwards: that row, the one sharing its time and the one at
  // +30 make 3. The hidden row at +25 and the other group's row at +40 are left out.
  EXPECT_EQ(group->getLastUnreadMessageRowNum(), 3);
}

TEST_F(GroupInfoConversationTest, UnreadRowNumberOfAnAlbumPhotoIsItsAlbumMessage) {
  add({.time = kBase, .readCount = 1});
  // The album message itself is marked read; only its photo, added below with read count 0, makes
  // it unread.
  add({.kind = 9, .time = kBase + 10, .uniqueId = QStringLiteral("album-1")});
  add({.time = kBase + 20});
  add({.time = kBase + 30});
  addPhoto(QStringLiteral("album-1"), kBase + 10);
  // The album at +10 and the rows at +20 and +30 give 3.
  EXPECT_EQ(group->getLastUnreadMessageRowNum(), 3);

  // A newer unread message (row 1) does not take the place of the older album.
  add({.time = kBase + 35, .readCount = 0});
  // The new row only pushes the album one place down, from 3 to 4. Had the newer unread message
  // been chosen, the number would be 1.
  EXPECT_EQ(group->getLastUnreadMessageRowNum(), 4);
}

TEST_F(GroupInfoConversationTest, FirstUnreadPrefersTheEarlierOfMessageAndAlbum) {
  inDB([&](Connection& db) { EXPECT_EQ(group->getFirstUnreadMessageWithDB(db), nullptr); });
  const qint64 text = add({.serverTime = kBase + 10, .readCount = 0});
  const qint64 album = add({.kind = 9, .serverTime = kBase + 10, .uniqueId = QStringLiteral("a")});
  addPhoto(QStringLiteral("a"), kBase + 10);
  // Both stand at kBase + 10, and on equal times the plain message wins over the album.
  inDB([&](Connection& db) { EXPECT_EQ(idOf(group->getFirstUnreadMessageWithDB(db)), text); });

  inDB([&](Connection& db) {
    // Only the message row moves to +5 while its photo stays at +10. That this is enough to put
    // the album first shows that the message's server time decides, not the photo's.
    db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET server_time = ? WHERE id = ?"), {kBase + 5, album});
    const GroupChatPtr first = group->getFirstUnreadMessageWithDB(db);
    EXPECT_EQ(idOf(first), album);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->medias.size(), 1);
  });
}

// The album photos come from the caller's handle: rows it has not committed yet are there.
TEST_F(GroupInfoConversationTest, AlbumFillReadsOnTheCallersHandle) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.beginTransaction());
    const qint64 album = insert(db, {.kind = 9, .serverTime = kBase, .uniqueId = QStringLiteral("b")});
    insertPhoto(db, QStringLiteral("b"), kBase, 0);
    // A photo already read: the album is found through its unread photo but is filled with both.
    insertPhoto(db, QStringLiteral("b"), kBase, 1);
    const GroupChatPtr first = group->getFirstUnreadMessageWithDB(db);
    EXPECT_EQ(idOf(first), album);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->medias.size(), 2);
    db.commit();
  });
  // The same fill after the commit, through a method that fetches its own handle. The count of -1
  // means no limit.
  const QList<GroupChatPtr> own =
      group->loadMessagesWithTypes({9}, kBase - 1, kBase + 1, 1, QStringLiteral("peer"), 0, -1, false);
  ASSERT_EQ(own.size(), 1);
  EXPECT_EQ(own.first()->medias.size(), 2);
}

// --- Pages ---

TEST_F(GroupInfoConversationTest, PagesTakeAtLeastFifteenRowsOldestFirst) {
  QList<qint64> all;
  for (int i = 0; i < 20; ++i) all.append(add({.serverTime = kBase + i}));
  // These four are newer than the twenty real rows, so they would take up places on the first page
  // if the kind or show filter let them in.
  add({.kind = 30, .serverTime = kBase + 100});
  add({.kind = 200, .serverTime = kBase + 101});
  add({.kind = 400, .serverTime = kBase + 102});
  add({.show = 0, .serverTime = kBase + 103});

  const QList<GroupChatPtr> page = group->loadMessageswithOffset(0, 10);
  // Ten were asked for, but the page is raised to 15: of the rows 0 to 19 the newest, 5 to 19,
  // come back in ascending order.
  EXPECT_EQ(ids(page), all.mid(5));
  EXPECT_EQ(ids(group->loadMessageswithOffset(0, 40)), all);
  // The offset skips the five newest rows, 15 to 19. Sixteen are asked for but only 0 to 14
  // remain, so a short page is returned as it is.
  EXPECT_EQ(ids(group->loadMessageswithOffset(5, 16)), all.mid(0, 15));
  // Skipping 18 of the 20 leaves the two oldest.
  EXPECT_EQ(ids(group->loadMessageswithOffset(18, 15)), all.mid(0, 2));
}

TEST_F(GroupInfoConversationTest, OffsetPagesCarryOthersContactsAndAlbumPhotos) {
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (account_name, display_name, friend) VALUES ('peer', 'Peer', 1)")));
  });
  const qint64 mine = add({.serverTime = kBase, .owner = accountName});
  const qint64 theirs = add({.kind = 9, .serverTime = kBase + 1, .uniqueId = QStringLiteral("c")});
  // The photo is already read, so the fill of a page does not depend on unread photos.
  addPhoto(QStringLiteral("c"), kBase + 1, 1);
  const QList<GroupChatPtr> page = group->loadMessageswithOffset(0, 15);
  ASSERT_EQ(ids(page), (QList<qint64>{mine, theirs}));
  // The account's own messages get no contact; only rows from others are matched to the Contact
  // table by owner.
  EXPECT_EQ(page[0]->ownContact, nullptr);
  ASSERT_TRUE(page[1]->ownContact);
  EXPECT_EQ(page[1]->ownContact->accountName, QStringLiteral("peer"));
  EXPECT_EQ(page[1]->medias.size(), 1);
}

TEST_F(GroupInfoConversationTest, DecodePagesHoldUndecryptedAndFailedRowsWhateverTheirShow) {
  const qint64 shown = add({.serverTime = kBase});
  // Hidden but with status -2, so it belongs to a decode page. The last row added below is hidden
  // too, but has the default status 2 and stays out.
  const qint64 pending = add({.show = 0, .serverTime = kBase + 1, .status = -2});
  const qint64 failedHidden = add({.kind = 402, .show = 0, .serverTime = kBase + 2});
  const qint64 failedShown = add({.kind = 402, .show = 1, .serverTime = kBase + 3});
  // An own message of status 1 from this device is expected on the page as well.
  const qint64 own = add({.serverTime = kBase + 4, .status = 1, .owner = accountName, .fromDevice = 1});
  add({.kind = 30, .serverTime = kBase + 5});
  // Kinds 200 and 400 stay out even with status -2: the kind filter goes before the rule for
  // undecrypted rows.
  add({.kind = 200, .show = 0, .serverTime = kBase + 6, .status = -2});
  add({.kind = 400, .show = 0, .serverTime = kBase + 7, .status = -2});
  add({.show = 0, .serverTime = kBase + 8});

  EXPECT_EQ(ids(group->loadMessageswithOffsetAvoidInprogressAndExpired(0, 10, accountName)),
            (QList<qint64>{shown, pending, failedHidden, failedShown, own}));
  // The plain pages keep to shown rows, kind 402 included.
  EXPECT_EQ(ids(group->loadMessageswithOffset(0, 10)), (QList<qint64>{shown, failedShown, own}));
}

// --- Windows ---

TEST_F(GroupInfoConversationTest, WindowsReadOneSideOfTheAnchorOldestFirst) {
  QList<qint64> all;
  // Rows stand ten seconds apart, so all[4], the anchor, is at +40 and there is room to place
  // others close to it.
  for (int i = 0; i < 10; ++i) all.append(add({.serverTime = kBase + i * 10, .time = kBase + i * 10}));
  // Kinds 30 and 200 sit one second to either side of the anchor, so they would be the first picks
  // of a window that did not filter by kind.
  add({.kind = 30, .serverTime = kBase + 41});
  add({.kind = 200, .serverTime = kBase + 39});
  const qint64 noServerTime = add({.time = kBase + 42});  // between rows 4 and 5 by its local time
  const GroupChatPtr anchor = GroupChat::readEvenHide(all[4]);
  ASSERT_TRUE(anchor);

  // With both counts zero there is no window to read, and the result is no value, not an empty
  // list.
  EXPECT_FALSE(group->loadChatsWithSender(accountName, anchor, 0, 0).has_value());

  const auto older = group->loadChatsWithSender(accountName, anchor, 3, 0);
  ASSERT_TRUE(older);
  // The anchor counts towards the limit: 3 gives the anchor and two older rows.
  EXPECT_EQ(ids(*older), (QList<qint64>{all[2], all[3], all[4]}));
  // Both counts: only the older window.
  EXPECT_EQ(ids(*group->loadChatsWithSender(accountName, anchor, 2, 5)), (QList<qint64>{all[3], all[4]}));

  const auto newer = group->loadChatsWithSender(accountName, anchor, 0, 3);
  ASSERT_TRUE(newer);
  // By server time or else local time the order is +40, +42, +50, so the row without server time
  // takes the second place.
  EXPECT_EQ(ids(*newer), (QList<qint64>{all[4], noServerTime, all[5]}));

  // An anchor without server time takes its local time there, in memory only.
  const GroupChatPtr bare = GroupChat::readEvenHide(noServerTime);
  ASSERT_TRUE(bare);
  // The anchor stands at +42 by its local time, so the older side begins with +40 and +30. Its own
  // row still has a NULL server time and is not in its own window.
  EXPECT_EQ(ids(*group->loadChatsWithSender(accountName, bare, 2, 0)), (QList<qint64>{all[3], all[4]}));
  EXPECT_EQ(bare->server_time, std::optional<double>(kBase + 42));
  EXPECT_TRUE(column(noServerTime, "server_time").isNull());
  // The call above has already given the anchor its server time in memory; the newer side starts
  // at +50, again without the anchor's row.
  EXPECT_EQ(ids(*group->loadChatsWithSender(accountName, bare, 0, 2)), (QList<qint64>{all[5], all[6]}));
}

TEST_F(GroupInfoConversationTest, WindowsByGlobalId) {
  const qint64 a = add({.serverTime = kBase});
  const qint64 b = add({.serverTime = kBase + 1, .globalId = 900});
  const qint64 c = add({.serverTime = kBase + 2});
  // The global id only finds the anchor row; the window then behaves as with a chat, the anchor
  // included.
  EXPECT_EQ(ids(*group->loadChatsWithSender(accountName, qint64(900), 5, 0)), (QList<qint64>{a, b}));
  EXPECT_EQ(ids(*group->loadChatsWithSender(accountName, qint64(900), 0, 5)), (QList<qint64>{b, c}));
  // An unknown global id gives no value, so callers must check before they dereference.
  EXPECT_FALSE(group->loadChatsWithSender(accountName, qint64(901), 5, 0).has_value());
}

// --- Gallery ---

TEST_F(GroupInfoConversationTest, PhotosAreImagesGalleryItemsAndAlbumsOldestFirst) {
  // The newest match is inserted first, so the expected order can only come from sorting by time
  // and not from row ids.
  const qint64 album = add({.kind = 9, .serverTime = kBase + 2, .uniqueId = QStringLiteral("d")});
  const qint64 image = add({.kind = 2, .serverTime = kBase});
  const qint64 item = add({.kind = 102, .serverTime = kBase + 1});
  add({.kind = 6, .serverTime = kBase + 3});
  add({.kind = 2, .show = 0, .serverTime = kBase + 4});
  add({.group = 12, .kind = 2, .serverTime = kBase + 5});
  addPhoto(QStringLiteral("d"), kBase + 2, 1);
  const QList<GroupChatPtr> photos = group->loadPhotoMessages();
  ASSERT_EQ(ids(photos), (QList<qint64>{image, item, album}));
  EXPECT_EQ(photos[2]->medias.size(), 1);
}

// --- Own messages on their way or failed ---

TEST_F(GroupInfoConversationTest, OwnMessagesInProgressAndFailedByKindStatusAndAge) {
  const double now = grouptest::networkNow();
  // 100 and 1000 seconds lie on either side of the age that divides messages on their way from
  // failed ones. Rows are dated against network time, so they keep that age whenever the test
  // runs.
  const double recent = now - 100;
  const double old = now - 1000;
  struct Case {
    int kind;
    int status;
    bool inProgress;  // when recent
    bool expired;     // when old
  };
  // The same status means different things by kind: 2 is still on its way for kind 2 but finished
  // for kind 0, and 3 is still on its way for kind 6 but finished for kind 2. Kinds 34 and 130 are
  // listed while recent but do not turn up as failed once old; kind 9 is in neither list.
  const Case cases[] = {
      {0, 1, true, true},  {0, 2, false, false},  {34, 0, true, false}, {2, 2, true, true},   {2, 3, false, false},
      {3, 1, true, true},  {3, 2, false, false},  {6, 3, true, true},   {6, 404, true, true}, {6, 4, false, false},
      {8, 1, true, true},  {8, 404, true, true},  {8, 2, false, false}, {7, -1, true, true},  {7, 0, false, false},
      {33, 0, true, true}, {130, 1, true, false}, {9, 0, false, false},
  };
  QList<qint64> wantInProgress, wantExpired;
  double step = 0;
  for (const Case& c : cases) {
    // Each case gets its own second, which leaves no ties in the order. Eighteen steps do not
    // bring the old rows anywhere near the recent ones.
    step += 1;
    const qint64 r =
        add({.kind = c.kind, .time = recent + step, .status = c.status, .owner = accountName, .fromDevice = 1});
    const qint64 o =
        add({.kind = c.kind, .time = old + step, .status = c.status, .owner = accountName, .fromDevice = 1});
    // Each case adds both a recent and an old row, but at most the recent one is wanted here and
    // at most the old one below. So the exact comparison also catches a message listed as on its
    // way after it has expired, or the reverse. Prepending gives newest first.
    if (c.inProgress) wantInProgress.prepend(r);
    if (c.expired) wantExpired.prepend(o);
  }
  // Never listed: another account's, another device's, published (global id) or hidden rows.
  add({.time = recent, .status = 1, .owner = QStringLiteral("peer"), .fromDevice = 1});
  add({.time = old, .status = 1, .owner = accountName, .fromDevice = 0});
  add({.time = recent, .status = 1, .owner = accountName, .fromDevice = 0});
  add({.time = old, .status = 1, .owner = accountName, .globalId = 77, .fromDevice = 1});
  add({.show = 0, .time = old, .status = 1, .owner = accountName, .fromDevice = 1});
  add({.group = 12, .time = old, .status = 1, .owner = accountName, .fromDevice = 1});

  // Newest first.
  EXPECT_EQ(ids(group->loadInprogressMessages(accountName)), wantInProgress);
  EXPECT_EQ(ids(group->loadExpiredMessages(accountName)), wantExpired);
  inDB([&](Connection& db) {
    EXPECT_TRUE(group->haveExpiredMessage(accountName, db));
    // The same rows asked for under another account: the owner must match, so the expired ones
    // above do not count for "peer".
    EXPECT_FALSE(group->haveExpiredMessage(QStringLiteral("peer"), db));
  });
}

TEST_F(GroupInfoConversationTest, InProgressAndFailedListsAreNewestFirstWithAlbumPhotos) {
  const double now = grouptest::networkNow();
  // One row has a server time and the other only a local one. At 50 and 40 seconds old they must
  // still sort together, with the second first.
  const qint64 first =
      add({.kind = 2, .serverTime = now - 50, .time = now - 50, .status = 0, .owner = accountName, .fromDevice = 1});
  const qint64 second = add({.kind = 0, .time = now - 40, .status = 1, .owner = accountName, .fromDevice = 1});
  EXPECT_EQ(ids(group->loadInprogressMessages(accountName)), (QList<qint64>{second, first}));
  EXPECT_TRUE(group->loadExpiredMessages(accountName).isEmpty());
}

// --- Summary pages ---

TEST_F(GroupInfoConversationTest, MessagesByKindAndPeriod) {
  const QString me = accountName;
  // The period runs from kBase up to but not including kBase + 100, so a row exactly at the start
  // is in and the one exactly at the end is out.
  const qint64 atStart = add({.kind = 2, .serverTime = kBase, .owner = me});
  const qint64 inside = add({.kind = 0, .serverTime = kBase + 50, .owner = me});
  const qint64 video = add({.kind = 6, .serverTime = kBase + 60, .owner = me});
  add({.kind = 0, .serverTime = kBase + 100, .owner = me});  // at the end: out
  add({.kind = 0, .serverTime = kBase - 1, .owner = me});
  add({.kind = 0, .time = kBase + 10, .owner = me});  // no server time: never
  add({.kind = 0, .serverTime = kBase + 20});         // another owner
  const qint64 hidden = add({.kind = 0, .show = 0, .serverTime = kBase + 30, .owner = me});

  auto load = [&](const QList<int>& kinds, int show, qint64 offset, qint64 count, const QString& owner) {
    return ids(group->loadMessagesWithTypes(kinds, kBase, kBase + 100, show, owner, offset, count, true));
  };
  // An empty list of kinds means no filter by kind, and a count of -1 means no limit.
  EXPECT_EQ(load({}, 1, 0, -1, me), (QList<qint64>{atStart, inside, video}));
  EXPECT_EQ(load({0, 2}, 1, 0, -1, me), (QList<qint64>{atStart, inside}));
  // Offset and count apply to the oldest-first order: one row after skipping atStart.
  EXPECT_EQ(load({}, 1, 1, 1, me), (QList<qint64>{inside}));
  EXPECT_EQ(load({}, 1, 0, 10, me), (QList<qint64>{atStart, inside, video}));
  // The show value is matched exactly, so 0 gives the hidden row alone and not hidden and shown
  // rows together.
  EXPECT_EQ(load({}, 0, 0, -1, me), (QList<qint64>{hidden}));
  // Texts reach the statement as values only.
  EXPECT_TRUE(load({}, 1, 0, -1, me + QStringLiteral("' OR '1'='1")).isEmpty());
  EXPECT_TRUE(load({}, 1, 0, -1, QStringLiteral("%")).isEmpty());
}

TEST_F(GroupInfoConversationTest, FirstMessageOfEachDayUsesTheExactLocalOffset) {
  const QString me = accountName;
  // 2023-11-14 18:00 UTC is 23:30 in a +05:30 zone; 18:45 UTC is already the 15th there.
  const double evening = 1699984800.0;
  const qint64 first = add({.serverTime = evening, .owner = me});
  // Ten seconds after the first and on the same day, so it must not appear: each day keeps its
  // earliest message.
  add({.serverTime = evening + 10, .owner = me});
  // 45 minutes later is 18:45 UTC, or 00:15 on the 15th at +05:30. With the offset cut to whole
  // hours it would be 23:45 on the 14th, and the 15th would be missing from the list.
  const qint64 afterMidnight = add({.serverTime = evening + 45 * 60, .owner = me});
  const qint64 local = add({.time = evening + 2 * 86400, .owner = me});  // local time without server time
  const qint64 other = add({.serverTime = evening + 5 * 86400});
  // The only row on its day and hidden, so that day gets no entry.
  add({.show = 0, .serverTime = evening + 6 * 86400, .owner = me});
  {
    // Set in its own block so the former zone is back before the next block picks another.
    ZoneGuard zone("Asia/Kolkata");
    const GroupInfo::FirstChatsByDay days = group->getAllFirstChatWithSender(me);
    EXPECT_EQ(days.days, (QStringList{"2023-11-14", "2023-11-15", "2023-11-16"}));
    EXPECT_EQ(ids(days.chats), (QList<qint64>{first, afterMidnight, local}));
    // Without a sender the row from "peer" five days later adds the 19th; the earlier days keep
    // the same first messages.
    EXPECT_EQ(group->getAllFirstChat().days, (QStringList{"2023-11-14", "2023-11-15", "2023-11-16", "2023-11-19"}));
    EXPECT_EQ(group->getAllFirstChat().chats.last()->chatId(), std::optional<qint64>(other));
  }
  {
    // Newfoundland, -03:30: both evening rows are still the 14th.
    ZoneGuard zone("America/St_Johns");
    // The rows fall at 14:30 and 15:15 local time, so the second is no longer the first of its
    // day.
    EXPECT_EQ(group->getAllFirstChatWithSender(me).days, (QStringList{"2023-11-14", "2023-11-16"}));
  }
  {
    // Eight hours ahead: 23:30 UTC is the next calendar day.
    inDB([&](Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM GroupMessage")); });
    add({.serverTime = 1700004600.0, .owner = me});  // 2023-11-14 23:30 UTC
    ZoneGuard zone("Asia/Shanghai");
    EXPECT_EQ(group->getAllFirstChatWithSender(me).days, QStringList{"2023-11-15"});
  }
}

TEST_F(GroupInfoConversationTest, SearchResultListIsKeptByTheGroup) {
  EXPECT_TRUE(group->searchMessageList().isEmpty());
  // Works only because searchMessageList() returns a reference to the group's own list; with a
  // copy the appended chat would be lost and the size below would be 0.
  group->searchMessageList().append(GroupChat::readEvenHide(add({})));
  EXPECT_EQ(group->searchMessageList().size(), 1);
}

// --- Delete timer ---

TEST_F(GroupInfoConversationTest, DeleteTimerRemovesOlderMessagesAndDatesTheRest) {
  const double change = kBase + 100;
  // Its server time is exactly the moment of the change, and such a row is still removed: the
  // limit is inclusive. localOnly checks the same limit with the local time.
  const qint64 atChange = add({.serverTime = change, .time = change - 5});
  const qint64 localOnly = add({.time = change});
  // Older than the change, but a kind 400 row is left as it is, still shown.
  const qint64 adminDeleted = add({.kind = 400, .serverTime = change - 50});
  // Already removed by the timer. It is newer than the change, so it would get a due date if its
  // kind did not keep it out.
  const qint64 removed = add({.kind = 401, .show = 0, .serverTime = change + 50, .text = QString("")});
  const qint64 undated = add({.serverTime = change + 10});
  const qint64 earlyDue = add({.serverTime = change + 20, .dueDate = change + 30});
  const qint64 lateDue = add({.time = change + 40, .dueDate = change + 10000});
  const qint64 otherGroup = add({.group = 12, .serverTime = change - 10});

  inDB([&](Connection& db) {
    // updateDeleteTime runs on the caller's handle inside the caller's transaction, so its changes
    // take hold with this commit.
    ASSERT_TRUE(db.beginTransaction());
    group->updateDeleteTime(change, 3600, db, accountName);
    db.commit();
  });

  for (qint64 id : {atChange, localOnly}) {
    EXPECT_EQ(column(id, "msg_type").toInt(), 401) << id;
    EXPECT_EQ(column(id, "show").toInt(), 0) << id;
    EXPECT_EQ(column(id, "msg").toString(), QString("")) << id;
  }
  EXPECT_EQ(column(adminDeleted, "msg_type").toInt(), 400);
  EXPECT_EQ(column(adminDeleted, "show").toInt(), 1);
  EXPECT_TRUE(column(removed, "duedate").isNull());
  EXPECT_EQ(column(otherGroup, "msg_type").toInt(), 0);
  // Due date is the message's time plus the timer: change + 10 + 3600.
  EXPECT_EQ(column(undated, "duedate").toDouble(), change + 10 + 3600);
  // The existing date is the earlier one, change + 30 against change + 20 + 3600, so it stays. A
  // timer can bring a date forward but not push it back.
  EXPECT_EQ(column(earlyDue, "duedate").toDouble(), change + 30);
  // Here the existing change + 10000 is later than change + 40 + 3600, so the new date replaces
  // it. Without a server time the local time is the base.
  EXPECT_EQ(column(lateDue, "duedate").toDouble(), change + 40 + 3600);

  QList<qint64> handed;
  {
    // The list of handed-over records is shared through the hub, so it is read under the hub's
    // mutex.
    std::lock_guard lock(hub->mutex);
    for (const auto& record : hub->duedated) handed.append(record->chatId().value_or(0));
  }
  // The kept rows are handed over oldest first, and earlyDue is among them although its date did
  // not change. Removed rows are not handed over.
  EXPECT_EQ(handed, (QList<qint64>{undated, earlyDue, lateDue}));
}

// --- The group's last message after a hide or delete ---

TEST_F(GroupInfoConversationTest, HidingTheLastMessageMovesTheGroupsLastMessageBack) {
  // Server and local time differ on purpose, so the time written to the group below shows which of
  // the two was used.
  const qint64 older = add({.serverTime = kBase + 5, .time = kBase});
  const qint64 newest = add({.serverTime = kBase + 10});
  setLastMessage(newest);

  // Not the last message: nothing written.
  GroupChatPtr notLast = GroupChat::readEvenHide(older);
  ASSERT_TRUE(notLast);
  const qint64 third = add({.serverTime = kBase + 1});
  GroupChatPtr thirdChat = GroupChat::readEvenHide(third);
  // Hiding a message that is not the group's last one must not touch the group row, so both the id
  // and the marker time 1.0 stay.
  thirdChat->hideNoNotify();
  EXPECT_EQ(groupColumn("last_msg_id").toLongLong(), newest);
  EXPECT_EQ(groupColumn("last_update_time").toDouble(), 1.0);

  GroupChatPtr last = GroupChat::readEvenHide(newest);
  last->hideNoNotify();
  // third is hidden by now, which leaves older as the newest shown message. The group takes its id
  // and its server time, kBase + 5, not its local kBase.
  EXPECT_EQ(groupColumn("last_msg_id").toLongLong(), older);
  EXPECT_EQ(groupColumn("last_update_time").toDouble(), kBase + 5);

  // The last remaining one goes: none, the time kept.
  notLast->deleteRecord();
  EXPECT_EQ(groupColumn("last_msg_id").toLongLong(), -1);
  EXPECT_EQ(groupColumn("last_update_time").toDouble(), kBase + 5);
}

TEST_F(GroupInfoConversationTest, EveryHideAndDeleteFormRepairsTheLastMessage) {
  enum Form { HideWithDB, DeleteNoNotify, DeleteNoNotifyWithDB, DeleteWithDB };
  for (Form form : {HideWithDB, DeleteNoNotify, DeleteNoNotifyWithDB, DeleteWithDB}) {
    SCOPED_TRACE(form);
    // The hide form leaves its rows in the table, so each round starts from an empty one.
    inDB([&](Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM GroupMessage")); });
    const qint64 older = add({.serverTime = kBase});
    const qint64 newest = add({.serverTime = kBase + 10});
    // Also puts the marker time 1.0 back. The round before left kBase there, and a form that
    // repaired nothing could otherwise pass the time check.
    setLastMessage(newest);
    GroupChatPtr last = GroupChat::readEvenHide(newest);
    ASSERT_TRUE(last);
    switch (form) {
      case HideWithDB:
        // The WithDB forms take the caller's handle, while deleteNoNotify finds its own. The
        // repair has to follow on both paths.
        inDB([&](Connection& db) { last->hideNoNotifyWithDB(db); });
        break;
      case DeleteNoNotify:
        last->deleteNoNotify();
        break;
      case DeleteNoNotifyWithDB:
        inDB([&](Connection& db) { last->deleteNoNotifyWithDB(db); });
        break;
      case DeleteWithDB:
        inDB([&](Connection& db) { last->deleteWithDB(db); });
        break;
    }
    EXPECT_EQ(groupColumn("last_msg_id").toLongLong(), older);
    EXPECT_EQ(groupColumn("last_update_time").toDouble(), kBase);
  }
}

// A broadcast list's message shares no last-message id with a group of the same number.
TEST_F(GroupInfoConversationTest, BroadcastDeletesLeaveGroupsAlone) {
  auto chat = std::make_shared<BroadcastChat>();
  // The list gets the same number as the group, so the number alone cannot tell the two apart.
  chat->setGroupID(static_cast<int>(kGroup));
  chat->messageType = 0;
  chat->show = 1;
  chat->sender = accountName;
  chat->time = kBase;
  chat->setText(QStringLiteral("{\"msg\":\"hi\"}"));
  ASSERT_TRUE(chat->create());
  add({.serverTime = kBase});  // what a group repair would pick
  // Points the group at the broadcast message's id on purpose: a repair that compared only group
  // number and message id would see its last message go and move to the row just added.
  setLastMessage(chat->chatId().value_or(0));
  chat->hideNoNotify();
  EXPECT_EQ(groupColumn("last_msg_id").toLongLong(), chat->chatId().value_or(0));
  // Deleting follows a different path from hiding, so the unchanged id is checked after each.
  chat->deleteNoNotify();
  EXPECT_EQ(groupColumn("last_msg_id").toLongLong(), chat->chatId().value_or(0));
}
