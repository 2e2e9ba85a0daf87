/*
 * Checks Announce as a stored record: how it is filled from server items and dictionaries, saved
 * and read back, counted as unread, and deleted. Most objects come from one builder, pass through
 * the account's database and are then judged by what a fresh read or listing returns. Deletes and
 * read marks also touch state outside the record, namely the room's last message, the chat room
 * update flag, the message hub and the badge notification, so tests clear the flag before an
 * action and take their hub or observer away afterwards.
 */
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Announce.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>

#include "ChatTestSupport.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"

using database::Connection;
using recordtest::LogCapture;

namespace {

// Builds an announcement without saving it. Its row id stays unset until create or setID gives it
// one.
AnnouncePtr makeAnnounce(int room, double start, int status = Announce::kStatusNormal, int read = 0,
                         const QString& subject = QStringLiteral("Maintenance")) {
  auto a = std::make_shared<Announce>();
  a->status = status;
  a->readCount = read;
  a->sender = QStringLiteral("system");
  a->subject = subject;
  a->content = QStringLiteral("Tonight 02:00-03:00");
  a->chatroomId = room;
  a->time = start;
  a->endDate = start + 3600;
  // Every object built here gets the same server id. Tests that look up by it set their own, and
  // the failing-insert test relies on the clash.
  a->announceId = 900;
  a->type = 1;
  a->messageType = 0;
  return a;
}

QJsonObject item(const char* json) {
  // Text that does not parse gives an empty object, so a typo in a case would look like missing
  // fields.
  return QJsonDocument::fromJson(json).object();
}

}  // namespace

class AnnounceTest : public recordtest::SignedInTest {
 protected:
  // A contact and its room of the type; the room's id.
  qint64 roomFor(const QString& name, qint64 type) {
    // An ASSERT inside the lambda leaves just the lambda, so after a failure the caller goes on
    // with -1.
    qint64 id = -1;
    inDB([&](Connection& db) {
      auto contact = std::make_shared<Contact>();
      contact->accountName = name;
      // The contact may exist from an earlier call with another room type, so it is created once
      // per name.
      if (!Contact::readByAccountName(name, db)) {
        ASSERT_TRUE(contact->createWithDB(db));
      }
      ChatRoomPtr room = ChatRoom::initWithAccount(name, type, db);
      ASSERT_TRUE(room && room->chatRoomId());
      id = *room->chatRoomId();
    });
    return id;
  }
  void setRoomLast(qint64 roomId, qint64 lastId, double time) {
    inDB([&](Connection& db) {
      ChatRoomPtr room = ChatRoom::simpleReadByID(roomId, db);
      ASSERT_TRUE(room);
      room->lastReceiveMessageId = lastId;
      room->lastUpdateTime = time;
      room->updateLastMsgIDAndTimeWithDB(db);
    });
  }
  // The texts a row held at the moment it was deleted (recorded by a trigger).
  QList<QStringList> textsAtDeletion() {
    QList<QStringList> rows;
    inDB([&](Connection& db) {
      // rowid order is the order of deletion, so a test can match rows to its calls by position.
      auto rs = db.executeQuery(QStringLiteral("SELECT owner, subject, content FROM DeletedAnnounce ORDER BY rowid"));
      while (rs.next()) rows.append({rs.stringForColumn(0), rs.stringForColumn(1), rs.stringForColumn(2)});
    });
    return rows;
  }
  // Must run before the deletes under test, and before textsAtDeletion, which reads the table
  // created here. The trigger copies OLD as the row stands just before removal, so texts blanked
  // by an earlier UPDATE show up as empty.
  void recordTextsAtDeletion() {
    inDB([](Connection& db) {
      ASSERT_TRUE(db.executeStatements(
          QStringLiteral("CREATE TABLE DeletedAnnounce (owner TEXT, subject TEXT, content TEXT);"
                         "CREATE TRIGGER announce_deleted BEFORE DELETE ON Announce BEGIN "
                         "INSERT INTO DeletedAnnounce VALUES (OLD.owner, OLD.subject, OLD.content); END;")));
    });
  }
};

TEST(AnnounceItemTest, ServerItemsFillTheObjectAndDeriveTheEndKind) {
  const auto full = Announce::initWithJSONDic(
      item(R"({"id":77,"subject":"S","content":"C","start_date":1700000000123,"end_date":1700086400500,"type":5,)"
           R"("sender":"system","chatroom_id":42,"key_id":8000000000,"hash_key_id":9000000000,)"
           R"("hash_content_key":"k","attaches":[{"name":"a.pdf"}],"client":3})"));
  EXPECT_EQ(full->announceId, 77);
  EXPECT_EQ(full->subject, "S");
  EXPECT_EQ(full->content, "C");
  // Server times are milliseconds and become seconds with the fraction kept: 1700000000123 gives
  // 1700000000.123.
  EXPECT_DOUBLE_EQ(*full->time, 1700000000.123);
  EXPECT_EQ(full->endDateType, 1);
  EXPECT_DOUBLE_EQ(*full->endDate, 1700086400.5);
  EXPECT_EQ(full->type, 5);
  EXPECT_EQ(full->sender, "system");
  EXPECT_EQ(full->groupID, 42);
  // 8000000000 and 9000000000 do not fit in 32 bits, so a narrower field would lose them.
  EXPECT_EQ(full->hashID, 8000000000LL);
  EXPECT_EQ(full->hashKeyID, 9000000000LL);
  EXPECT_EQ(full->hashContentKey, "k");
  ASSERT_TRUE(full->attaches);
  EXPECT_EQ(full->attaches->first().toObject().value("name").toString(), "a.pdf");
  EXPECT_EQ(full->client, 3);
  // The server's id 77 goes to announceId; the row id stays unset because nothing has been stored.
  EXPECT_FALSE(full->chatId());

  struct Case {
    const char* json;
    int endDateType;
    std::optional<double> endDate;
  };
  // endDateType tells apart what endDate cannot: -1 is kept as its own kind, while 0, null and a
  // missing key share kind 0, and in all these cases endDate is unset. A positive end gives kind 1
  // and a date.
  const Case cases[] = {
      {R"({"end_date":-1})", -1, std::nullopt},
      {R"({"end_date":0})", 0, std::nullopt},
      {R"({})", 0, std::nullopt},
      {R"({"end_date":null})", 0, std::nullopt},
      // Low 32 bits all zero: still a real end date (1970-02-19), not "no end date".
      {R"({"end_date":4294967296})", 1, 4294967.296},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto a = Announce::initWithJSONDic(item(c.json));
    EXPECT_EQ(a->endDateType, c.endDateType);
    EXPECT_EQ(a->endDate, c.endDate);
    // Missing texts become empty texts, a missing client 1.
    EXPECT_EQ(a->subject, QStringLiteral(""));
    // Needed beside the comparison above, since a null QString equals an empty one.
    EXPECT_FALSE(a->subject.isNull());
    EXPECT_FALSE(a->content.isNull());
    EXPECT_EQ(a->client, 1);
    EXPECT_FALSE(a->time);
    EXPECT_FALSE(a->attaches);
  }
  // A JSON null counts as absent.
  const auto nulls = Announce::initWithJSONDic(item(R"({"subject":null,"client":null,"sender":null})"));
  EXPECT_EQ(nulls->subject, QStringLiteral(""));
  EXPECT_EQ(nulls->client, 1);
  // Unlike the subject, an absent sender stays null instead of becoming an empty text.
  EXPECT_TRUE(nulls->sender.isNull());
}

TEST(AnnounceItemTest, CopyKeepsEverythingButTheAttachments) {
  auto a = Announce::initWithJSONDic(item(R"({"id":1,"subject":"S","attaches":[1],"end_date":-1,"client":2})"));
  a->setID(5);
  a->chatroomId = 3;
  const AnnouncePtr c = a->copy();
  EXPECT_NE(c.get(), a.get());
  EXPECT_EQ(c->chatId(), 5);
  EXPECT_EQ(c->chatroomId, 3);
  EXPECT_EQ(c->subject, "S");
  EXPECT_EQ(c->endDateType, -1);
  EXPECT_EQ(c->client, 2);
  EXPECT_FALSE(c->attaches);
  EXPECT_TRUE(a->attaches);
  EXPECT_FALSE(c->isSelfInprogressMsg());
  EXPECT_FALSE(c->checkChatIsExpired());
}

TEST_F(AnnounceTest, CreateReadUpdateRoundTripEveryColumn) {
  // A quarter second has an exact binary form, so the time can survive storage as a double without
  // rounding.
  auto a = makeAnnounce(4, 1700000000.25, Announce::kStatusFileMissing);
  a->messageType = foundation::kTypeAnnouncementFile;
  ASSERT_TRUE(a->create());
  ASSERT_TRUE(a->chatId());

  AnnouncePtr read = Announce::read(*a->chatId());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->chatId(), a->chatId());
  // kStatusFileMissing is stored as -1, and the file kind below as 103; changing either constant
  // would misread rows already saved.
  EXPECT_EQ(read->status, -1);
  EXPECT_EQ(read->readCount, 0);
  EXPECT_EQ(read->sender, "system");
  EXPECT_EQ(read->subject, "Maintenance");
  EXPECT_EQ(read->content, "Tonight 02:00-03:00");
  EXPECT_EQ(read->chatroomId, 4);
  EXPECT_DOUBLE_EQ(*read->time, 1700000000.25);
  EXPECT_DOUBLE_EQ(*read->endDate, 1700003600.25);
  EXPECT_EQ(read->announceId, 900);
  EXPECT_EQ(read->type, 1);
  EXPECT_EQ(read->messageType, 103);

  read->subject = QStringLiteral("Done");
  read->status = 0;
  read->endDate.reset();
  read->update();
  AnnouncePtr again = Announce::read(*a->chatId());
  EXPECT_EQ(again->subject, "Done");
  EXPECT_EQ(again->status, 0);
  EXPECT_FALSE(again->endDate);  // no end stays nil, not 0

  // Cleared first, so that the true found below comes from updating the read count.
  DataBaseManager::instance().setChatRoomDataUpdate(false);
  again->readCount = 1;
  again->updateReadCount();
  EXPECT_EQ(Announce::read(*a->chatId())->readCount, 1);
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());

  EXPECT_FALSE(Announce::read(*a->chatId() + 100));
  inDB([&](Connection& db) { EXPECT_EQ(Announce::read(*a->chatId(), db)->subject, "Done"); });
}

TEST_F(AnnounceTest, AFailedInsertLeavesTheRowIdAlone) {
  inDB([](Connection& db) {
    // makeAnnounce gives both objects announce id 900, so with this index the second insert fails.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE UNIQUE INDEX one_announce ON Announce(announce_id)")));
  });
  auto first = makeAnnounce(1, 100);
  ASSERT_TRUE(first->create());
  auto second = makeAnnounce(1, 200);
  second->setID(std::nullopt);
  EXPECT_FALSE(second->create());
  EXPECT_FALSE(second->chatId());
  // The other overload is checked with an id already set: a failed insert must neither clear 55
  // nor replace it.
  second->setID(55);
  inDB([&](Connection& db) { EXPECT_FALSE(second->createWithDB(db)); });
  EXPECT_EQ(second->chatId(), 55);
}

TEST_F(AnnounceTest, DictionaryFormWritesMillisecondTextsAndReadsBack) {
  auto a = makeAnnounce(4, 1700000000.5);
  a->endDate.reset();
  a->setID(12);
  const QVariantMap dict = a->toDictionary();
  EXPECT_EQ(dict.value("id").toLongLong(), 12);
  EXPECT_EQ(dict.value("start_date").toString(), "1700000000500");
  EXPECT_FALSE(dict.contains("end_date"));
  EXPECT_EQ(dict.value("owner").toString(), "system");
  EXPECT_EQ(dict.value("chat_room_id").toInt(), 4);
  EXPECT_EQ(dict.value("announce_id").toLongLong(), 900);
  EXPECT_EQ(dict.value("announce_type").toInt(), 1);
  EXPECT_EQ(dict.value("msg_type").toInt(), 0);
  EXPECT_EQ(dict.value("read_count").toInt(), 0);
  EXPECT_EQ(dict.value("status").toInt(), 0);
  // The nine values checked above plus subject and content; the count catches a key added or lost.
  EXPECT_EQ(dict.size(), 11);

  // Template entries win over the record's own: status becomes 9 instead of 0, and keys the record
  // lacks are added.
  const QVariantMap withTemplate = a->toDictionaryWithTemplate({{"status", 9}, {"extra", "x"}});
  EXPECT_EQ(withTemplate.value("status").toInt(), 9);
  EXPECT_EQ(withTemplate.value("extra").toString(), "x");

  // Without a person room of the sender the room id stays as given ...
  Announce back;
  ASSERT_TRUE(back.initWithDictionary(dict));
  EXPECT_EQ(back.chatId(), 12);
  EXPECT_EQ(back.chatroomId, 4);
  EXPECT_DOUBLE_EQ(*back.time, 1700000000);  // whole seconds from milliseconds
  EXPECT_FALSE(back.endDate);
  EXPECT_EQ(back.subject, "Maintenance");
  EXPECT_EQ(back.announceId, 900);

  // ... and with one it becomes that room.
  const qint64 personRoom = roomFor(QStringLiteral("system"), ChatRoom::kTypePerson);
  // A second room of the same sender, with another type, shows that the person room is chosen and
  // not just the latest room.
  roomFor(QStringLiteral("system"), ChatRoom::kTypeAnnounce);
  Announce withRoom;
  ASSERT_TRUE(withRoom.initWithDictionary(dict));
  EXPECT_EQ(withRoom.chatroomId, personRoom);
}

TEST_F(AnnounceTest, UnreadCountsSkipReadRowsRowsWithoutFileAndRowsWithoutRoom) {
  auto noRoom = makeAnnounce(0, 1);
  noRoom->chatroomId.reset();
  // Room 1 holds two countable rows, one read and one without its file; room 2 holds one, and the
  // last row has no room. That makes 2 for room 1 and 3 in total, and leaving out room 1 or room 2
  // gives 1 or 2.
  const QList<AnnouncePtr> rows = {makeAnnounce(1, 1),       makeAnnounce(1, 2),
                                   makeAnnounce(1, 3, 0, 1), makeAnnounce(1, 4, Announce::kStatusFileMissing),
                                   makeAnnounce(2, 5),       noRoom};
  for (const auto& a : rows) ASSERT_TRUE(a->create());

  EXPECT_EQ(Announce::unreadAnnouncesByRoom(1), 2);
  EXPECT_EQ(Announce::unreadAnnouncesByRoom(3), 0);
  inDB([](Connection& db) {
    EXPECT_EQ(Announce::unreadAnnouncesWithDB(db), 3);
    EXPECT_EQ(Announce::unreadAnnouncesByRoom(2, db), 1);
    EXPECT_EQ(Announce::unreadAnnouncesAvoidChatroom(1, db), 1);
    EXPECT_EQ(Announce::unreadAnnouncesAvoidChatroom(2, db), 2);
  });
}

TEST_F(AnnounceTest, ReadingARoomLeavesRowsWithoutFileUnreadAndUpdatesTheBadge) {
  // Atomic, so the count stays correct even if the notification is delivered on another thread;
  // the wait below gives it time to arrive.
  std::atomic<int> badges{0};
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kUpdateTabbarAppIconBadgeNotification, {}, nullptr, [&](const platform::Notification&) { ++badges; });
  auto plain = makeAnnounce(1, 1);
  auto missing = makeAnnounce(1, 2, Announce::kStatusFileMissing);
  auto other = makeAnnounce(2, 3);
  for (const auto& a : {plain, missing, other}) ASSERT_TRUE(a->create());
  DataBaseManager::instance().setChatRoomDataUpdate(false);

  Announce::readAnnounceByChatRoomID(1);
  EXPECT_EQ(Announce::read(*plain->chatId())->readCount, 1);
  EXPECT_EQ(Announce::read(*missing->chatId())->readCount, 0);
  EXPECT_EQ(Announce::read(*other->chatId())->readCount, 0);
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
  EXPECT_TRUE(testsupport::spinUntil([&] { return badges.load() == 1; }));
  // The observer refers to the local counter, so it has to go before the counter does.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AnnounceTest, DeletingErasesTheTextsFirstExceptRemoveByID) {
  recordTextsAtDeletion();
  auto viaQueue = makeAnnounce(1, 1, 0, 0, QStringLiteral("first"));
  auto viaHandle = makeAnnounce(1, 2, 0, 0, QStringLiteral("second"));
  auto viaId = makeAnnounce(1, 3, 0, 0, QStringLiteral("third"));
  for (const auto& a : {viaQueue, viaHandle, viaId}) ASSERT_TRUE(a->create());

  // The first two ways blank the texts in the row before removing it, while removecAnnounceByID
  // removes it as it is. The order of these calls fixes the positions checked below.
  viaQueue->deleteNoNotify();
  inDB([&](Connection& db) { viaHandle->deleteWithDB(db); });
  Announce::removecAnnounceByID(*viaId->chatId());

  const QList<QStringList> seen = textsAtDeletion();
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0], QStringList({"", "", ""}));
  EXPECT_EQ(seen[1], QStringList({"", "", ""}));
  EXPECT_EQ(seen[2], QStringList({"system", "third", "Tonight 02:00-03:00"}));
  EXPECT_TRUE(Announce::listAll().isEmpty());
}

TEST_F(AnnounceTest, DeleteTellsTheMessageHubAndDeleteNoNotifyDoesNot) {
  auto hub = std::make_shared<chattest::FakeHub>();
  MessageHooks::setMessageUpdateHub(hub);
  auto quiet = makeAnnounce(1, 1, 0, 0, QStringLiteral("quiet"));
  auto told = makeAnnounce(1, 2, 0, 0, QStringLiteral("told"));
  ASSERT_TRUE(quiet->create());
  ASSERT_TRUE(told->create());

  quiet->deleteNoNotify();
  told->deleteRecord();
  // Removed before the ASSERTs, which return early on failure and would leave this hub in place
  // for later tests.
  MessageHooks::setMessageUpdateHub(nullptr);

  ASSERT_EQ(hub->announcePosts.size(), 1u);
  EXPECT_EQ(hub->announcePosts[0].second, 2);
  ASSERT_TRUE(hub->announcePosts[0].first);
  EXPECT_EQ(hub->announcePosts[0].first->chatId(), told->chatId());
  EXPECT_TRUE(hub->posts.empty());
  EXPECT_TRUE(Announce::listAll().isEmpty());
}

TEST_F(AnnounceTest, DeletingTheLastAnnouncementMovesTheRoomsLastMessage) {
  const qint64 room = roomFor(QStringLiteral("system"), ChatRoom::kTypeAnnounce);
  auto older = makeAnnounce(int(room), 1000);
  auto newest = makeAnnounce(int(room), 3000);
  auto pending = makeAnnounce(int(room), 2500, Announce::kStatusFileMissing);  // never a last message
  auto last = makeAnnounce(int(room), 4000);
  // pending is saved after newest and so gets the higher row id, while its time is lower. Once
  // last is gone, the room must fall back to newest at 3000, not to pending.
  for (const auto& a : {older, newest, pending, last}) ASSERT_TRUE(a->create());
  setRoomLast(room, *last->chatId(), 4000);

  // Not the last message: the room keeps it.
  older->deleteNoNotify();
  ChatRoomPtr r = ChatRoom::simpleReadByID(room);
  EXPECT_EQ(r->lastReceiveMessageId, *last->chatId());
  EXPECT_DOUBLE_EQ(*r->lastUpdateTime, 4000);

  last->deleteRecord();
  r = ChatRoom::simpleReadByID(room);
  EXPECT_EQ(r->lastReceiveMessageId, *newest->chatId());
  EXPECT_DOUBLE_EQ(*r->lastUpdateTime, 3000);

  // The room's only shown announcement goes: no last message, time now.
  const double before = QDateTime::currentSecsSinceEpoch() - 5;
  newest->deleteNoNotify();
  r = ChatRoom::simpleReadByID(room);
  // pending is still in the table at this point, yet it does not count, so the room is left with
  // -1.
  EXPECT_EQ(r->lastReceiveMessageId, -1);
  // The current time is read separately by the test and by the delete, so five seconds of slack
  // are allowed.
  EXPECT_GE(*r->lastUpdateTime, before);
  EXPECT_LE(*r->lastUpdateTime, QDateTime::currentSecsSinceEpoch() + 5.0);
}

TEST_F(AnnounceTest, DeletingByRoomKeepsOtherRooms) {
  for (const auto& a : {makeAnnounce(1, 1), makeAnnounce(1, 2), makeAnnounce(2, 3), makeAnnounce(3, 4)})
    ASSERT_TRUE(a->create());
  Announce::deleteByChatRoomid(1);
  inDB([](Connection& db) { Announce::deleteByChatRoomid(2, db); });
  const QList<AnnouncePtr> left = Announce::listAll();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left.first()->chatroomId, 3);
}

TEST_F(AnnounceTest, CreateModelsKeepsGoingPastAFailedInsert) {
  LogCapture log;
  auto a = makeAnnounce(1, 1);
  a->setID(10);
  auto clash = makeAnnounce(7, 2);
  // Sharing id 10 with the first object makes this insert fail while the ones before and after it
  // succeed. Its room id 7 is the number that ends the log line.
  clash->setID(10);
  auto c = makeAnnounce(3, 3);
  c->setID(std::nullopt);  // the database picks the id
  DataBaseManager::instance().setChatRoomDataUpdate(false);

  Announce::createModels({a, clash, c});
  EXPECT_TRUE(log.contains(QStringLiteral("createModels -- create announce fail -- 7")));
  EXPECT_EQ(log.lines(QStringLiteral("createModels")).size(), 1);
  const QList<AnnouncePtr> all = Announce::listAll();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0]->chatId(), 10);
  EXPECT_EQ(all[0]->chatroomId, 1);
  EXPECT_EQ(all[1]->chatroomId, 3);
  EXPECT_EQ(c->chatId(), all[1]->chatId());
  EXPECT_TRUE(DataBaseManager::instance().chatRoomDataUpdate());
}

TEST_F(AnnounceTest, LookupsAndListings) {
  const double now = QDateTime::currentSecsSinceEpoch();
  // 31 and 29 days lie on either side of the one-month limit, far enough from it that the seconds
  // the test takes do not matter.
  auto old = makeAnnounce(5, now - 31 * 86400.0);
  old->announceId = 1;
  auto recent = makeAnnounce(6, now - 29 * 86400.0, Announce::kStatusFileMissing);
  recent->announceId = 2;
  recent->messageType = foundation::kTypeAnnouncementFile;
  // Same kind as recent but with normal status, so it must be absent from the list of files still
  // waiting.
  auto withFileDone = makeAnnounce(6, now);
  withFileDone->messageType = foundation::kTypeAnnouncementFile;
  for (const auto& a : {old, recent, withFileDone}) ASSERT_TRUE(a->create());

  // Server id and sender have to match together: id 1 from another sender counts as unknown.
  EXPECT_TRUE(Announce::checkAnnounceExist(1, QStringLiteral("system")));
  EXPECT_FALSE(Announce::checkAnnounceExist(1, QStringLiteral("someone")));
  EXPECT_FALSE(Announce::checkAnnounceExist(3, QStringLiteral("system")));
  inDB([](Connection& db) { EXPECT_TRUE(Announce::checkAnnounceExist(2, QStringLiteral("system"), db)); });

  const QList<AnnouncePtr> expired = Announce::undDeleteAndMoreOneMonthAnnounce();
  ASSERT_EQ(expired.size(), 1);
  EXPECT_EQ(expired[0]->chatId(), old->chatId());
  EXPECT_EQ(expired[0]->chatroomId, 5);
  EXPECT_TRUE(expired[0]->subject.isNull());  // ids only
  EXPECT_FALSE(expired[0]->time);

  inDB([&](Connection& db) {
    const QList<AnnouncePtr> waiting = Announce::unDownloadAttacheFileAnnounceWithDB(db);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0]->chatId(), recent->chatId());
    EXPECT_EQ(waiting[0]->subject, "Maintenance");
  });

  // The template applies to each record, so the stored room 6 shows as 99; the call without a
  // template below still gives 6.
  const QList<QVariantMap> dicts = Announce::allConvertToDictionaryWithTemplate({{"chat_room_id", 99}});
  ASSERT_EQ(dicts.size(), 3);
  EXPECT_EQ(dicts[0].value("id").toLongLong(), *old->chatId());
  EXPECT_EQ(dicts[2].value("id").toLongLong(), *withFileDone->chatId());
  EXPECT_EQ(dicts[1].value("chat_room_id").toInt(), 99);
  EXPECT_EQ(Announce::allConvertToDictionary()[1].value("chat_room_id").toInt(), 6);
}
