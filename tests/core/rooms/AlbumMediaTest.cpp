/*
 * Checks how album photos are stored, listed, counted as unread, marked read, hidden and compared,
 * against a test account's real database and media folder. Tests create rows through the fixture's
 * helpers, bend single columns with raw SQL where the model would not produce the wanted value,
 * call one AlbumMedia operation inside a database block, and then read fresh copies back. Objects
 * held by a test are therefore not refreshed by SQL, and assertions go through a new read. File
 * removal happens on a separate media queue, which has to be drained before looking at the disk.
 * Later tests also cover the album message owning the items, which is tied to them by its unique
 * id.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <cmath>

#include "ChatTestSupport.h"
#include "MessageRows.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/shell/FeatureControl.h"
#include "platform/NetworkClock.h"

using database::Connection;

namespace {
// Ages and creation times are measured on this clock, since it is the one createMedia stamps items
// with; the local system clock could differ from it.
double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

class AlbumMediaTest : public chattest::ChatTest {
 protected:
  // A stored photo of an album; sent by `owner` (the signed-in account when empty).
  AlbumMediaPtr item(const QString& albumId, qint64 index, int room = 7, bool group = false,
                     const QString& owner = QString(), const QJsonObject& info = {}) {
    // The fixed arguments are kind 2 and status 3, so a fresh item is neither listed for resending
    // nor treated as still sending.
    AlbumMediaPtr media =
        AlbumMedia::createMedia(info, 2, room, owner.isEmpty() ? accountName : owner, 3, albumId, index, group);
    // Shown and unread are set explicitly because the listing and unread queries filter on both
    // columns.
    media->show = 1;
    media->readCount = 0;
    // Album "album" with index 2 gives "album2". Reusing an album id and index, even in another
    // room, gives the same unique id.
    media->unique_id = albumId + QString::number(index);
    // Creating the row also fills albumMediaId, which the tests dereference as the key for later
    // updates and reads.
    inDB([&](Connection& db) { EXPECT_TRUE(media->createWithDB(db)); });
    return media;
  }
  // Returns a new object built from the row, or null when the id has no row, so it shows what was
  // written and not what the test's own object holds.
  AlbumMediaPtr stored(qint64 id) {
    AlbumMediaPtr media;
    inDB([&](Connection& db) { media = AlbumMedia::read(id, db); });
    return media;
  }
  void exec(const QString& sql, const QVariantList& values = {}) {
    // ASSERT_TRUE returns only from this lambda. A failing statement marks the test as failed, but
    // the caller carries on with its next line.
    inDB([&](Connection& db) { ASSERT_TRUE(db.executeUpdate(sql, values)) << sql.toStdString(); });
  }
  // A shown group album message of group 20.
  GroupChatPtr groupAlbum(const QString& albumId) {
    // The unique id equals the album_id of the items, and that match is what links the message to
    // its photos. No items are created here.
    const GroupChatPtr album = messagerows::group(20)
                                   .sender(QStringLiteral("peer"))
                                   .kind(GroupChat::kTypeAlbum)
                                   .status(3)
                                   .readCount(0)
                                   .time(1700000000.0)
                                   .text(QStringLiteral("{}"))
                                   .uniqueId(albumId)
                                   .build();
    inDB([&](Connection& db) { EXPECT_TRUE(album->createWithDB(db)); });
    return album;
  }
  // Names are relative to the media folder. Tests pass bare file names here and keep the full path
  // from mediaFile for the existence checks.
  static QJsonObject photoFiles(const QString& thumb, const QString& image) {
    return QJsonObject{{"thumb_path", thumb}, {"image_path", image}, {"width", 10}};
  }
};

TEST_F(AlbumMediaTest, InsertAndReadKeepEveryColumn) {
  AlbumMediaPtr media =
      AlbumMedia::createMedia(QJsonObject{{"image_path", "a.jpg"}}, 2, 12, "ann", 1, "alb-1", 4, true);
  // Five seconds of slack absorbs the time between stamping the item and reading the clock again.
  EXPECT_NEAR(*media->time, networkNow(), 5);
  EXPECT_EQ(media->text(), QStringLiteral("{\"image_path\":\"a.jpg\"}"));
  media->server_time = 1700000002.5;
  // 5000000001 is above the 32-bit limit of 4294967295, so a narrower field or column on the way
  // would change it.
  media->global_id = 5000000001;
  media->topicSequenceId = 321;
  media->setFeedback_record(QStringLiteral("{\"1\":2}"));
  media->show = 1;
  media->readCount = 1;
  media->unique_id = QStringLiteral("u-1");
  inDB([&](Connection& db) { ASSERT_TRUE(media->createWithDB(db)); });
  // Stops the test if the insert left no row id, as the lines below dereference it.
  ASSERT_TRUE(media->albumMediaId);
  EXPECT_EQ(media->chatId(), media->albumMediaId);

  AlbumMediaPtr back = AlbumMedia::read(*media->albumMediaId);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->albumMediaId, media->albumMediaId);
  EXPECT_EQ(back->album_id, QStringLiteral("alb-1"));
  EXPECT_EQ(back->album_index, 4);
  EXPECT_EQ(back->text(), media->text());
  EXPECT_DOUBLE_EQ(*back->time, *media->time);
  EXPECT_DOUBLE_EQ(*back->server_time, 1700000002.5);
  EXPECT_EQ(back->sendStatus, 1);
  EXPECT_EQ(back->global_id, 5000000001);
  EXPECT_EQ(back->topicSequenceId, 321);
  EXPECT_EQ(back->feedback_record(), QStringLiteral("{\"1\":2}"));
  EXPECT_EQ(back->messageType, 2);
  EXPECT_EQ(back->show, 1);
  EXPECT_EQ(back->sender, QStringLiteral("ann"));
  EXPECT_EQ(back->readCount, 1);
  EXPECT_EQ(back->chatroomId, 12);
  EXPECT_TRUE(back->isGroup());
  EXPECT_TRUE(back->unique_id.isNull());  // written, never read back
  EXPECT_TRUE(back->isEqual(*media));

  // The unique id is checked in the table itself, because the model's read leaves it null.
  inDB([&](Connection& db) {
    database::ResultSet rs = db.executeQuery("SELECT unique_id FROM AlbumMedia WHERE id = ?", {*media->albumMediaId});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn("unique_id"), QStringLiteral("u-1"));
    rs.close();
  });
  EXPECT_FALSE(AlbumMedia::read(*media->albumMediaId + 100));
}

TEST_F(AlbumMediaTest, StoredZerosAndOddGroupFlagsReadAsEmpty) {
  // Raw SQL is needed for a group flag of 2 and stored zeros. Row 1 has status 1 and flag 2; row 2
  // has status 3 and flag 1, with the same zero ids.
  exec(
      "INSERT INTO AlbumMedia (id, album_id, album_index, msg_type, status, global_id, topic_sequence_id, is_group, "
      "show) VALUES (1, 'a', 0, 2, 1, 0, 0, 2, 1), (2, 'a', 1, 2, 3, 0, 0, 1, 1)");
  AlbumMediaPtr pending = stored(1);
  ASSERT_TRUE(pending);
  EXPECT_FALSE(pending->global_id);
  EXPECT_FALSE(pending->topicSequenceId);
  EXPECT_FALSE(pending->isGroup());        // only a stored 1 makes a group item
  EXPECT_TRUE(pending->checkIsSending());  // no global id: kind 2 with status 1 is still sending
  AlbumMediaPtr done = stored(2);
  EXPECT_TRUE(done->isGroup());
  // Row 2 has no global id either, so it is status 3 that ends the sending state.
  EXPECT_FALSE(done->checkIsSending());
}

TEST_F(AlbumMediaTest, AlbumItemsComeInAlbumOrderAndByShowFlag) {
  // Inserted with indexes 2, 0, 1, so a listing in row order would fail the order check.
  AlbumMediaPtr third = item("album", 2);
  AlbumMediaPtr first = item("album", 0);
  AlbumMediaPtr hidden = item("album", 1);
  item("other", 0);
  // Hiding index 1 leaves 0 and 2 for the shown listing and puts index 1 alone in the hidden one.
  inDB([&](Connection& db) { hidden->hideNoNotifyNoDeleteFileWithDB(db); });

  inDB([&](Connection& db) {
    const QList<AlbumMediaPtr> shown = AlbumMedia::loadMediaByAlbumId("album", 1, db);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0]->albumMediaId, first->albumMediaId);
    EXPECT_EQ(shown[1]->albumMediaId, third->albumMediaId);
    const QList<AlbumMediaPtr> gone = AlbumMedia::loadMediaByAlbumId("album", 0, db);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0]->albumMediaId, hidden->albumMediaId);
    EXPECT_TRUE(AlbumMedia::loadMediaByAlbumId("none", 1, db).isEmpty());
  });
}

TEST_F(AlbumMediaTest, SingleColumnUpdatesAndLookups) {
  AlbumMediaPtr media = item("album", 0);
  AlbumMediaPtr other = item("album", 1);
  // These assignments change only the object. Each update call below writes its own columns, so a
  // value whose call is left out would stay old in the row.
  media->sendStatus = 1;
  media->global_id = 88;
  media->server_time = 1700000100.0;
  media->readCount = 1;
  media->setFeedback_record(QStringLiteral("{\"2\":1}"));
  inDB([&](Connection& db) {
    media->updateSendStatus(db);
    media->updateGlobalIdAndServerTimeWithDB(db);
    media->updateReadCountWithDB(db);
    EXPECT_TRUE(media->updateFeedbackRecordWithDB(db));
  });
  media->setText(QStringLiteral("{\"image_path\":\"b.jpg\"}"));
  // Called outside the database block, unlike the updates above; the read below already sees the
  // new text.
  media->updateText();  // runs on the account's write queue

  AlbumMediaPtr back = stored(*media->albumMediaId);
  EXPECT_EQ(back->sendStatus, 1);
  EXPECT_EQ(back->global_id, 88);
  EXPECT_DOUBLE_EQ(*back->server_time, 1700000100.0);
  EXPECT_EQ(back->readCount, 1);
  EXPECT_EQ(back->feedback_record(), QStringLiteral("{\"2\":1}"));
  EXPECT_EQ(back->text(), QStringLiteral("{\"image_path\":\"b.jpg\"}"));
  EXPECT_EQ(stored(*other->albumMediaId)->readCount, 0);  // keyed by row id only

  inDB([&](Connection& db) {
    // The second argument filters on the show flag: none takes the row either way, 0 wants a
    // hidden row, and another number wants a shown one.
    EXPECT_EQ(AlbumMedia::readByGlobalId(88, std::nullopt, db)->albumMediaId, media->albumMediaId);
    EXPECT_EQ(AlbumMedia::readByGlobalId(88, 5, db)->albumMediaId, media->albumMediaId);  // any non-zero: shown
    EXPECT_FALSE(AlbumMedia::readByGlobalId(88, 0, db));
    EXPECT_FALSE(AlbumMedia::readByGlobalId(89, std::nullopt, db));
    // Only the not yet finished photo with status 1 is listed for resending.
    const QList<AlbumMediaPtr> unsent = AlbumMedia::listUnSentMediasDb(db);
    // The other item has status 3 and stays off the list. Having global id 88 does not take this
    // one off it.
    ASSERT_EQ(unsent.size(), 1);
    EXPECT_EQ(unsent[0]->albumMediaId, media->albumMediaId);
  });
}

TEST_F(AlbumMediaTest, FirstUnreadIsTheOldestShownUnreadOfTheRoom) {
  AlbumMediaPtr later = item("a", 0, 7);
  AlbumMediaPtr early = item("a", 1, 7);
  AlbumMediaPtr unsent = item("a", 2, 7);
  AlbumMediaPtr read = item("a", 3, 7);
  item("b", 0, 8);
  item("c", 0, 7, true);
  // The row inserted first gets the later server time, so insertion order cannot pass for time
  // order.
  exec("UPDATE AlbumMedia SET server_time = ? WHERE id = ?", {2000.0, *later->albumMediaId});
  exec("UPDATE AlbumMedia SET server_time = ? WHERE id = ?", {1000.0, *early->albumMediaId});
  // With server time 1 this row would come before 1000 and 2000; only its read mark keeps it out.
  exec("UPDATE AlbumMedia SET server_time = ?, read_count = 1 WHERE id = ?", {1.0, *read->albumMediaId});

  inDB([&](Connection& db) {
    AlbumMediaPtr first = AlbumMedia::getFirstUnreadMedia(false, 7, db);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->albumMediaId, unsent->albumMediaId);  // no server time sorts first
  });
  // With the row lacking a server time hidden, 1000 wins over 2000.
  exec("UPDATE AlbumMedia SET show = 0 WHERE id = ?", {*unsent->albumMediaId});
  inDB([&](Connection& db) {
    EXPECT_EQ(AlbumMedia::getFirstUnreadMedia(false, 7, db)->albumMediaId, early->albumMediaId);
    // Room 8 has an unread item, but a one-to-one one, so asking for group 8 finds nothing.
    EXPECT_FALSE(AlbumMedia::getFirstUnreadMedia(true, 8, db));
  });
}

TEST_F(AlbumMediaTest, ReadMarkingByTimeChoosesOwnerByRoomKind) {
  // One-to-one: the given owner's items; group: everyone else's. Items without a server time are
  // compared by their local time.
  struct Case {
    bool group;
    QString owner;
    double serverTime;  // < 0: none
    double localTime;
    bool marked;
  };
  // The limit is 200 and the account is "me". Case 0 is marked on server time 100 although its
  // local time is 500; case 1 is not, as server time 300 outranks local time 100. Case 2 has no
  // server time and is marked on local time 150. In groups the owner test flips: peer's 100 is
  // marked, the account's own 100 is not.
  const std::vector<Case> cases = {
      {false, "me", 100, 500, true}, {false, "me", 300, 100, false},   {false, "me", -1, 150, true},
      {false, "me", -1, 250, false}, {false, "peer", 100, 100, false}, {true, "peer", 100, 100, true},
      {true, "me", 100, 100, false}, {true, "peer", -1, 199, true},    {true, "peer", 201, 100, false},
  };
  // Items are kept in case order, so one index serves both lists in the check further down.
  std::vector<AlbumMediaPtr> items;
  for (const Case& c : cases) {
    AlbumMediaPtr media = item("a", static_cast<qint64>(items.size()), 7, c.group, c.owner);
    // An empty QVariant stores NULL, which is what "no server time" means in the row; a stored -1
    // would count as a very old time.
    exec("UPDATE AlbumMedia SET server_time = ?, tr_time = ? WHERE id = ?",
         {c.serverTime < 0 ? QVariant() : QVariant(c.serverTime), c.localTime, *media->albumMediaId});
    items.push_back(media);
  }
  // Owner and time would both qualify this item, so only its room number keeps it unread.
  AlbumMediaPtr otherRoom = item("z", 0, 8, false, "me");
  exec("UPDATE AlbumMedia SET tr_time = 1 WHERE id = ?", {*otherRoom->albumMediaId});

  // Cleared first, so finding it true afterwards proves that marking raised it.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  inDB([&](Connection& db) {
    // Both kinds run over the same rows, so each call must leave the other kind alone. Without
    // that, the group call would mark case 4, a one-to-one item from peer.
    AlbumMedia::updateMsgReadCountByTime(200, "me", 7, false, db);
    AlbumMedia::updateMsgReadCountByTime(200, "me", 7, true, db);
  });
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(stored(*items[i]->albumMediaId)->readCount, cases[i].marked ? 1 : 0) << "case " << i;
  EXPECT_EQ(stored(*otherRoom->albumMediaId)->readCount, 0);

  // This variant takes no time or owner and marks the whole room; room 7 keeps its unread items.
  inDB([&](Connection& db) { AlbumMedia::readMessage(false, 8, db); });
  EXPECT_EQ(stored(*otherRoom->albumMediaId)->readCount, 1);
  EXPECT_EQ(stored(*items[1]->albumMediaId)->readCount, 0);
}

TEST_F(AlbumMediaTest, UnreadCountsOverRoomsAndJoinedGroups) {
  // Relation 1 means joined here: groups 20 and 22 are, 21 is not. Types 0 and 3 let the per-type
  // counts be told apart.
  exec("INSERT INTO GroupInfo (id, relation, type) VALUES (20, 1, 0), (21, 0, 0), (22, 1, 3)");
  item("a", 0, 7, false, "peer");
  item("a", 1, 7, false, "peer");
  item("a", 2, 7, false);  // own: left out of the account-wide count only
  item("b", 0, 8, false, "peer");
  item("c", 0, 20, true, "peer");
  item("d", 0, 21, true, "peer");  // not joined
  item("e", 0, 22, true, "peer");
  AlbumMediaPtr read = item("a", 3, 7, false, "peer");
  AlbumMediaPtr hidden = item("a", 4, 7, false, "peer");
  AlbumMediaPtr undecoded = item("a", 5, 7, false, "peer");
  exec("UPDATE AlbumMedia SET read_count = 1 WHERE id = ?", {*read->albumMediaId});
  exec("UPDATE AlbumMedia SET show = 0 WHERE id = ?", {*hidden->albumMediaId});
  exec("UPDATE AlbumMedia SET show = 0, status = -2 WHERE id = ?", {*undecoded->albumMediaId});

  // A hidden item with status -2 counts towards a single room only when this feature is on, so the
  // expected numbers move with it.
  const int undecodedExtra = FeatureControl::instance().showNeedDecodeMsg() ? 1 : 0;
  inDB([&](Connection& db) {
    // Peer's items only: two in room 7, one in room 8, and one each in groups 20 and 22 make 5.
    EXPECT_EQ(AlbumMedia::unreadMessagesWithDB(db), 5);
    // Own items count here: three in room 7 and one in room 8.
    EXPECT_EQ(AlbumMedia::notGroupUnreadMessagesWithDB(db), 4);
    EXPECT_EQ(AlbumMedia::groupUnreadMessagesWithDB(db, 0), 1);
    EXPECT_EQ(AlbumMedia::groupUnreadMessagesWithDB(db, 3), 1);
    EXPECT_EQ(AlbumMedia::groupUnreadMessagesWithDB(db, 9), 0);
    EXPECT_EQ(AlbumMedia::unreadMessagesCount(false, 7, db), 3 + undecodedExtra);
    EXPECT_EQ(AlbumMedia::unreadMessagesCount(true, 7, db), 0);
    // Asking for one group by id ignores membership, so group 21 still reports its item.
    EXPECT_EQ(AlbumMedia::unreadMessagesCount(true, 21, db), 1);
    // The account-wide 5 less the room's own count of 3, or 4 with the feature on, leaves 2 or 1.
    EXPECT_EQ(AlbumMedia::unreadMessagesAvoidChatroomId(7, false, db), 5 - 3 - undecodedExtra);
    EXPECT_EQ(AlbumMedia::unreadMessagesAvoidChatroomId(20, true, db), 4);
    // Keys are room ids as text. The undecoded item is absent whatever the feature says, and the
    // group map includes group 21, which is not joined.
    const QMap<QString, int> rooms = AlbumMedia::unreadMessagesGroupByRoomID(false, db);
    EXPECT_EQ(rooms, (QMap<QString, int>{{"7", 3}, {"8", 1}}));
    const QMap<QString, int> groups = AlbumMedia::unreadMessagesGroupByRoomID(true, db);
    EXPECT_EQ(groups, (QMap<QString, int>{{"20", 1}, {"21", 1}, {"22", 1}}));
  });
}

TEST_F(AlbumMediaTest, ClearingAPhotoDeletesItsFilesAndEmptiesTheRow) {
  const QString thumb = mediaFile("album-thumb.jpg");
  const QString image = mediaFile("album-image.jpg");
  const QString kept = mediaFile("album-kept.jpg");
  AlbumMediaPtr media = item("a", 0, 7, false, QString(), photoFiles("album-thumb.jpg", "album-image.jpg"));
  AlbumMediaPtr keep = item("a", 1, 7, false, QString(), photoFiles("album-kept.jpg", "album-kept.jpg"));
  inDB([&](Connection& db) {
    // Both calls empty the text, clear the show flag and set kind 400; they differ in whether the
    // files go.
    media->clearWithDB(db);
    keep->hideNoNotifyNoDeleteFileWithDB(db);
  });
  // Deletion is queued, so the existence checks would race with it without this wait.
  drainMediaQueue();
  EXPECT_FALSE(QFileInfo::exists(thumb));
  EXPECT_FALSE(QFileInfo::exists(image));
  EXPECT_TRUE(QFileInfo::exists(kept));
  for (const AlbumMediaPtr& hidden : {media, keep}) {
    AlbumMediaPtr back = stored(*hidden->albumMediaId);
    EXPECT_EQ(back->text(), QString(""));
    EXPECT_EQ(back->show, 0);
    EXPECT_EQ(back->messageType, 400);
  }
  EXPECT_TRUE(media->text().isEmpty());
}

TEST_F(AlbumMediaTest, FileNamesThatLeaveTheMediaFolderAreNeverDeleted) {
  const QString mediaDir = QFileInfo(mediaFile("probe.jpg")).absolutePath();
  // Resolves to a file beside the media folder, one level above where photos may be removed.
  const QString outside = QDir(mediaDir).absoluteFilePath("../victim.jpg");
  {
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  // Three ways to reach the same file: a parent step, an absolute path, and a subfolder followed
  // by two parent steps, which cancels the subfolder and then leaves the folder.
  for (const QString& name : {QString("../victim.jpg"), QDir::cleanPath(outside), QString("sub/../../victim.jpg")}) {
    AlbumMediaPtr media = item("a", 0, 7, false, QString(), photoFiles(name, name));
    inDB([&](Connection& db) { media->hideNoNotifyWithDB(db); });
    // Without draining, the file could still exist merely because a deletion had not run yet.
    drainMediaQueue();
    EXPECT_TRUE(QFileInfo::exists(outside)) << name.toStdString();
    EXPECT_EQ(stored(*media->albumMediaId)->show, 0);  // the row is hidden regardless
  }
}

TEST_F(AlbumMediaTest, HidingARoomClearsOnlyItsShownItems) {
  const QString file = mediaFile("room-image.jpg");
  // The thumbnail is never created, so this also shows that a missing file does not stop the image
  // from being removed.
  AlbumMediaPtr mine = item("a", 0, 7, false, QString(), photoFiles("room-missing.jpg", "room-image.jpg"));
  AlbumMediaPtr group = item("g", 0, 7, true);
  AlbumMediaPtr other = item("b", 0, 8);
  inDB([&](Connection& db) { AlbumMedia::hideByChatRoomid(7, false, db); });
  drainMediaQueue();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(stored(*mine->albumMediaId)->messageType, 400);
  EXPECT_EQ(stored(*group->albumMediaId)->show, 1);
  EXPECT_EQ(stored(*other->albumMediaId)->show, 1);
}

TEST_F(AlbumMediaTest, HidingByDeleteTimeUsesServerTimeElseLocalTimeAndNotifies) {
  AlbumMediaPtr oldServer = item("a", 0, 7);
  AlbumMediaPtr newServer = item("a", 1, 7);
  AlbumMediaPtr oldLocal = item("a", 2, 7);
  AlbumMediaPtr oldGroup = item("g", 0, 7, true);
  AlbumMediaPtr oldOtherRoom = item("b", 0, 8);
  // No WHERE clause: every row becomes old first, then two rows are given their exceptions.
  exec("UPDATE AlbumMedia SET tr_time = 10, server_time = 50");
  exec("UPDATE AlbumMedia SET server_time = 500 WHERE id = ?", {*newServer->albumMediaId});
  exec("UPDATE AlbumMedia SET server_time = NULL WHERE id = ?", {*oldLocal->albumMediaId});

  // With limit 100, server time 50 hides the first item, while 500 protects the second despite its
  // local time of 10. The third has no server time and goes by its local 10.
  inDB([&](Connection& db) { AlbumMedia::hideByChatRoomid(7, false, 100, true, db); });
  EXPECT_EQ(stored(*oldServer->albumMediaId)->show, 0);
  EXPECT_EQ(stored(*oldLocal->albumMediaId)->show, 0);
  EXPECT_EQ(stored(*newServer->albumMediaId)->show, 1);
  EXPECT_EQ(stored(*oldGroup->albumMediaId)->show, 1);
  EXPECT_EQ(stored(*oldOtherRoom->albumMediaId)->show, 1);
  // An assertion that stops the test, since the next lines index into the queue.
  ASSERT_EQ(hub->queued.size(), 2u);
  EXPECT_EQ(hub->queued[0]->chatId(), oldServer->albumMediaId);
  EXPECT_EQ(hub->queued[1]->chatId(), oldLocal->albumMediaId);

  // No room or kind is given, so this reaches the group item and room 8 as well.
  inDB([&](Connection& db) { AlbumMedia::hideByDeleteTime(100, false, db); });
  EXPECT_EQ(stored(*oldGroup->albumMediaId)->show, 0);
  EXPECT_EQ(stored(*oldOtherRoom->albumMediaId)->show, 0);
  EXPECT_EQ(stored(*newServer->albumMediaId)->show, 1);
  EXPECT_EQ(hub->queued.size(), 2u);  // no notice asked
}

TEST_F(AlbumMediaTest, AlbumMessageIsHiddenOnceNoItemIsShownAndLoadsItsItems) {
  // The qualifier is required: the fixture's own stored(id) hides the base class function of that
  // name.
  ChatPtr album = ChatTest::stored(Chat::kTypeAlbum, "{}", 3);
  album->unique_id = QStringLiteral("alb-9");
  // The id must be in the row before the lookup by unique id below can find the album.
  inDB([&](Connection& db) { album->updateUniqueId(db); });
  AlbumMediaPtr first = item("alb-9", 0);
  AlbumMediaPtr second = item("alb-9", 1);

  inDB([&](Connection& db) {
    ChatPtr read = Chat::readByUniqueID("alb-9", 1, db);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->medias.size(), 2);
    EXPECT_EQ(read->medias[0]->albumMediaId, first->albumMediaId);

    first->hideNoNotifyWithDB(db);
    // Runs after the hide on the same connection, so it already sees the item as hidden.
    first->checkAllMediaIsAllDelete(db);
    EXPECT_EQ(Chat::readByUniqueID("alb-9", 1, db)->medias.size(), 1);  // one item left: album stays
    second->hideNoNotifyWithDB(db);
    second->checkAllMediaIsAllDelete(db);
    EXPECT_FALSE(Chat::readByUniqueID("alb-9", 1, db));
    ChatPtr hidden = Chat::readByUniqueID("alb-9", 0, db);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->messageType, 400);
  });
}

TEST_F(AlbumMediaTest, GroupAlbumSettlesOnlyWhenEveryShownItemIsAdminDeleted) {
  const QString file = mediaFile("admin-image.jpg");
  GroupChatPtr album = groupAlbum("galb");
  AlbumMediaPtr first = item("galb", 0, 20, true);
  AlbumMediaPtr second = item("galb", 1, 20, true);
  // Only the first row gets the administrator mark, so the check that follows must change nothing.
  exec("UPDATE AlbumMedia SET msg_type = 400, album_msg = ? WHERE id = ?",
       {"{\"isAdminDelete\":true,\"image_path\":\"admin-image.jpg\"}", *first->albumMediaId});

  inDB([&](Connection& db) { first->checkAllMediaIsAllDelete(db); });
  EXPECT_EQ(stored(*first->albumMediaId)->show, 1);  // the second is not admin-deleted
  EXPECT_EQ(stored(*second->albumMediaId)->show, 1);

  // The mark is written as the number 1 here and as true above; both forms count.
  exec("UPDATE AlbumMedia SET msg_type = 400, album_msg = '{\"isAdminDelete\":1}' WHERE id = ?",
       {*second->albumMediaId});
  // The object still holds its original kind and text, as SQL changed only the rows, so the
  // outcome rests on what is stored.
  inDB([&](Connection& db) { first->checkAllMediaIsAllDelete(db); });
  drainMediaQueue();
  for (const AlbumMediaPtr& media : {first, second}) {
    AlbumMediaPtr back = stored(*media->albumMediaId);
    EXPECT_EQ(back->show, 0);
    EXPECT_TRUE(back->isAdminDelete());  // the marker text stays
  }
  // A hidden item keeps no files.
  EXPECT_FALSE(QFileInfo::exists(file));
  inDB([&](Connection& db) {
    GroupChatPtr settled = GroupChat::readByUniqueID("galb", 1, db);
    ASSERT_TRUE(settled);  // still shown, as removed by an administrator
    EXPECT_EQ(settled->messageType, 400);
    EXPECT_EQ(settled->text(), QStringLiteral("{\"isAdminDelete\":1}"));
    // The album stays shown while its items are hidden, so it loads with none.
    EXPECT_TRUE(settled->medias.isEmpty());
  });
}

TEST_F(AlbumMediaTest, GroupAlbumMessageIsHiddenOnceNoItemIsShown) {
  groupAlbum("galb2");
  // Carries no administrator mark, so the album ends hidden, unlike the settled one in the test
  // before.
  AlbumMediaPtr only = item("galb2", 0, 20, true);
  inDB([&](Connection& db) {
    only->hideNoNotifyWithDB(db);
    only->checkAllMediaIsAllDelete(db);
    EXPECT_FALSE(GroupChat::readByUniqueID("galb2", 1, db));
    GroupChatPtr hidden = GroupChat::readByUniqueID("galb2", 0, db);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->messageType, 400);
  });
}

TEST_F(AlbumMediaTest, SendingExpiresAfter302Seconds) {
  // Kind 2, status 1 and no global id make this a photo still being sent, the state in which
  // expiry applies.
  AlbumMediaPtr media = AlbumMedia::createMedia({}, 2, 7, accountName, 1, "a", 0, false);
  // Whole seconds, retried if the clock ticks over a second boundary during the checks.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // With the clock at 1000.4 the times become 698 and 697, ages of 302 and 303 whole seconds. A
    // tick between the checks would turn 302 into 303, hence the comparison before the results are
    // used.
    const double second = std::floor(networkNow());
    media->time = second - 302;
    const bool at302 = media->checkChatIsExpired();
    media->time = second - 303;
    const bool at303 = media->checkChatIsExpired();
    if (std::floor(networkNow()) != second) continue;
    EXPECT_FALSE(at302);
    EXPECT_TRUE(at303);
    break;
  }
  media->global_id = 1;  // accepted by the server: no longer sending
  EXPECT_FALSE(media->checkChatIsExpired());
}

TEST_F(AlbumMediaTest, ChecksFollowKindStatusAndAge) {
  AlbumMediaPtr media = AlbumMedia::createMedia({}, 2, 7, "ann", 3, "a", 0, false);
  media->global_id = 5;
  EXPECT_TRUE(media->checkChatTypeCanForward());
  EXPECT_TRUE(media->checkChatCanForward());
  EXPECT_TRUE(media->checkChatCanKeep());
  // Forty days old, past the 30-day limit asked for below.
  media->time = networkNow() - 40 * 86400.0;
  EXPECT_FALSE(media->checkFileAliveByDays(30));
  EXPECT_FALSE(media->checkChatCanForward());
  EXPECT_FALSE(media->checkChatCanKeep());
  media->setText(QStringLiteral("{\"image_path\":\"x.jpg\"}"));
  EXPECT_TRUE(media->checkChatCanKeep());  // an old photo with its file named can still be kept
  // The time is still 40 days back, yet kind 9 passes the age check; forwarding and keeping are
  // now refused because of the kind.
  media->messageType = 9;
  EXPECT_TRUE(media->checkFileAliveByDays(30));
  EXPECT_FALSE(media->checkChatTypeCanForward());
  EXPECT_FALSE(media->checkChatCanKeep());

  media->messageType = 2;
  media->sendStatus = 5;
  // Status 5 counts as read only for the name that matches the sender.
  EXPECT_TRUE(media->isReadedMsg("ann"));
  EXPECT_FALSE(media->isReadedMsg("bob"));
  EXPECT_FALSE(media->notDecoded());
  media->sendStatus = -2;
  EXPECT_TRUE(media->notDecoded());

  media->messageType = 400;
  // Kind 400 alone is not enough; the text must also carry the mark with a true value.
  EXPECT_FALSE(media->isAdminDelete());
  media->setText(QStringLiteral("{\"isAdminDelete\":true}"));
  EXPECT_TRUE(media->isAdminDelete());
  media->setText(QStringLiteral("{\"isAdminDelete\":false}"));
  EXPECT_FALSE(media->isAdminDelete());
  EXPECT_EQ(media->getParseMode(), 0);
  EXPECT_FALSE(media->getMessageString().isEmpty());
}

TEST_F(AlbumMediaTest, CopyAndEquality) {
  AlbumMediaPtr media = AlbumMedia::createMedia({}, 2, 7, "ann", 3, "a", 2, true);
  media->albumMediaId = 4;
  media->topicSequenceId = 9;
  media->global_id = 0;
  AlbumMediaPtr copy = media->copy();
  EXPECT_NE(copy, media);
  // The copy drops the topic sequence id but keeps the row id, which is enough for equality.
  EXPECT_FALSE(copy->topicSequenceId);
  EXPECT_EQ(copy->album_index, 2);
  EXPECT_TRUE(copy->isGroup());
  EXPECT_TRUE(copy->isEqual(*media));  // same row id

  // Has no row id, so equality falls back to the global id. Matching album, index and sender do
  // not make the two equal.
  AlbumMediaPtr sameGlobal = AlbumMedia::createMedia({}, 2, 7, "ann", 3, "a", 2, true);
  sameGlobal->global_id = 0;
  EXPECT_FALSE(media->isEqual(*sameGlobal));  // a global id of 0 never matches
  media->global_id = 77;
  sameGlobal->global_id = 77;
  EXPECT_TRUE(media->isEqual(*sameGlobal));
  Chat chat;
  chat.global_id = 77;
  // A chat message with the same global id 77 is still a different kind of object, so the ids are
  // not compared across types.
  EXPECT_FALSE(media->isEqual(chat));
}
}  // namespace
