// The reminder model against the service emulator and alice's keyed database: a day's reminders
// as records (stored messages of each kind, removed messages placed by their topic, entries that
// name no conversation dropped), the reminding times, the request's time and offset, a month's
// marked days, deleting with its failure texts, and the stored-message lookup.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/reminders/ReminderModel.h"
#include "core/reminders/ReminderRecord.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"

namespace {

namespace rr = reminderrecord;
using Records = ReminderModel::Records;

constexpr qint64 kCreate = 1700000000000LL;  // 2023-11-14, 22:13:20 UTC
constexpr qint64 kGroupId = 12;

QString dateText(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

class ReminderModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    model = std::make_unique<ReminderModel>();
    model->setErrorAlert([this](const QString& text) {
      std::lock_guard lock(mutex);
      errors.push_back(text);
    });
  }
  void TearDown() override {
    ASSERT_TRUE(testsupport::drainWithNetwork());
    model.reset();
    EngineTest::TearDown();
  }
  void inDB(const std::function<void(database::Connection&)>& work) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(work));
  }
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
      group.groupName = QStringLiteral("Team");
      group.photoKey = QStringLiteral("group-photo");
      ASSERT_TRUE(group.createWithDB(db));
    });
  }
  // Seeds a reminder of alice that does not fire; answers its id.
  QString seed(const QString& topic, const QJsonValue& messageId, qint64 every = 300000, qint64 limit = 1, int self = 1,
               qint64 createTime = kCreate) {
    const QJsonObject made = emulator
                                 ->control(QStringLiteral("sync.addReminder"), {{"account", "alice"},
                                                                                {"topic", topic},
                                                                                {"messageId", messageId},
                                                                                {"every", every},
                                                                                {"limit", limit},
                                                                                {"self", self},
                                                                                {"createTime", createTime}})
                                 .toObject();
    return made.value("id").toString();
  }
  Records dayList(double date) {
    auto answer = std::make_shared<Records>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->getReminderListByDate(date, [answer, done](const Records& records) {
      *answer = records;
      *done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *answer;
  }
  QList<double> overview(double date) {
    auto answer = std::make_shared<QList<double>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->getMonthReminderOverViewByDate(date, [answer, done](const QList<double>& days) {
      *answer = days;
      *done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *answer;
  }
  std::pair<bool, QString> remove(const QString& uuid) {
    auto answer = std::make_shared<std::pair<bool, QString>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->deleteReminderListWithUUID(uuid, [answer, done](bool ok, const QString& text) {
      *answer = {ok, text};
      *done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *answer;
  }
  static const ReminderModel::Record* byUUID(const Records& records, const QString& uuid) {
    for (const auto& r : records)
      if (r.value(rr::kUUID).toString() == uuid) return &r;
    return nullptr;
  }
  std::vector<QString> errorTexts() {
    std::lock_guard lock(mutex);
    return errors;
  }

  std::unique_ptr<ReminderModel> model;
  std::mutex mutex;
  std::vector<QString> errors;
};

TEST_F(ReminderModelTest, DayListBuildsRecordsOfStoredMessages) {
  const int bobRoom = roomOf("bob");
  addGroup();
  messagerows::chat(bobRoom).sender("bob").globalId(9001).text(R"({"msg":"lunch at noon"})").store();
  messagerows::group(int(kGroupId))
      .sender("bob")
      .kind(2)
      .globalId(9002)
      .text(R"({"thumb_path":"thumbs/9002.jpg","image_path":"i.jpg"})")
      .store();
  messagerows::chat(bobRoom).sender("bob").kind(34).globalId(9003).text(R"({"name":"carol"})").store();
  messagerows::chat(bobRoom).sender("bob").kind(3).globalId(9004).text(R"({"file_path":"v.m4a"})").store();

  const QString text = seed("user/bob/MessageBox", "9001", 90000, 1, 1);
  const QString photo = seed(QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId), 9002, 60000, 5, 0, kCreate - 5000);
  const QString card = seed("user/bob/MessageBox", "9003", 30000, 10, 0);
  const QString voice = seed("user/bob/MessageBox", "9004", 300000, 1, 1);

  const Records records = dayList(double(kCreate / 1000));
  ASSERT_EQ(records.size(), 4u);

  const auto* t = byUUID(records, text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->value(rr::kText).toString(), "lunch at noon");
  EXPECT_EQ(t->value(rr::kImageKey).toString(), "");
  EXPECT_EQ(t->value(rr::kChatRoom).toString(), "bob");
  EXPECT_EQ(t->value(rr::kIsGroup).toBool(), false);
  EXPECT_FALSE(t->contains(rr::kIsDelete));
  EXPECT_EQ(t->value(rr::kMessageID).toInteger(), 9001);
  EXPECT_EQ(t->value(rr::kDuration).toInteger(), 1) << "90 s is one whole minute";
  EXPECT_EQ(t->value(rr::kCreateTimeNumber).toInteger(), kCreate);
  EXPECT_EQ(t->value(rr::kCreateTime).toString(), dateText(1700000000));
  EXPECT_EQ(t->value(rr::kEndTime).toString(), dateText(1700000090));
  EXPECT_EQ(t->value(rr::kRemindSelf).toInt(), 1);
  EXPECT_EQ(t->value(rr::kPhotoKey).toString(), "") << "no photo is an empty text";
  EXPECT_FALSE(t->value(rr::kDisplayName).toString().isEmpty());

  const auto* p = byUUID(records, photo);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->value(rr::kText).toString(), "") << "a picture has no text";
  EXPECT_EQ(p->value(rr::kImageKey).toString(), "thumbs/9002.jpg");
  EXPECT_EQ(p->value(rr::kChatRoom).toString(), "12");
  EXPECT_EQ(p->value(rr::kIsGroup).toBool(), true);
  EXPECT_EQ(p->value(rr::kDisplayName).toString(), "Team");
  EXPECT_EQ(p->value(rr::kPhotoKey).toString(), "group-photo");
  EXPECT_EQ(p->value(rr::kEndTime).toString(), dateText((kCreate - 5000 + 5 * 60000) / 1000));
  EXPECT_EQ(p->value(rr::kRemindSelf).toInt(), 0);

  const auto* c = byUUID(records, card);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value(rr::kText).toString(), foundation::localized(rr::kContactCardKey));
  EXPECT_NE(c->value(rr::kText).toString(), QString::fromLatin1(rr::kContactCardKey)) << "the key has a text";
  EXPECT_EQ(c->value(rr::kDuration).toInteger(), 0) << "below a minute";
  EXPECT_EQ(c->value(rr::kEndTime).toString(), dateText(1700000300));

  const auto* v = byUUID(records, voice);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->value(rr::kText).toString(), foundation::localized(rr::kVoiceKey));
  EXPECT_EQ(v->value(rr::kEndTime).toString(), dateText(1700000300)) << "remind me: its one reminding time";

  // The request: the date in whole milliseconds and the zone's whole hours.
  const QJsonObject query = emulator->lastRequest("/message/reminder/alice")["query"].toObject();
  EXPECT_EQ(query["time"].toVariant().toLongLong(), kCreate);
  EXPECT_EQ(query["offset"].toVariant().toLongLong(),
            ReminderModel::utcOffsetHours(QDateTime::currentDateTime().offsetFromUtc()));
}

TEST_F(ReminderModelTest, RemovedMessagesArePlacedByTheirTopicOrDropped) {
  addGroup();
  const QString group = seed(QStringLiteral("chatroom/%1/MessageBox").arg(kGroupId), 8001);
  seed(QStringLiteral("chatroom/%1").arg(kGroupId), 8002);  // two parts: dropped
  seed("user/alice/MessageBox", 8003);                      // the account's own box: dropped
  seed("bot/@news/MessageBox", 8004);                       // another kind of topic: dropped
  seed("user//MessageBox", 8005);                           // no peer: dropped
  const QString carol = seed("user/carol/MessageBox", 8006);
  const QString hideout = seed("user/alice/SecretBase", 8007);
  const QString hideoutName = QStringLiteral("#secretbase_alice");
  ASSERT_FALSE(Contact::readByAccountName(hideoutName));
  ASSERT_FALSE(Contact::readByAccountName("carol"));

  const Records records = dayList(double(kCreate / 1000));
  ASSERT_EQ(records.size(), 3u);
  for (const auto& r : records) {
    EXPECT_TRUE(r.value(rr::kIsDelete).toBool());
    EXPECT_EQ(r.value(rr::kText).toString(), foundation::localized(rr::kMessageRemovedKey));
    EXPECT_FALSE(r.contains(rr::kImageKey));
    for (const QString& key : {rr::kUUID, rr::kMessageID, rr::kChatRoom, rr::kDisplayName, rr::kPhotoKey, rr::kIsGroup,
                               rr::kCreateTime, rr::kCreateTimeNumber, rr::kEndTime, rr::kRemindSelf, rr::kDuration})
      EXPECT_TRUE(r.contains(key)) << key.toStdString();
  }
  const auto* g = byUUID(records, group);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->value(rr::kChatRoom).toString(), "12");
  EXPECT_TRUE(g->value(rr::kIsGroup).toBool());
  EXPECT_EQ(g->value(rr::kDisplayName).toString(), "Team");

  const auto* c = byUUID(records, carol);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value(rr::kChatRoom).toString(), "carol");
  EXPECT_FALSE(c->value(rr::kIsGroup).toBool());
  EXPECT_TRUE(Contact::readByAccountName("carol")) << "the peer became a contact";

  const auto* h = byUUID(records, hideout);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->value(rr::kChatRoom).toString(), hideoutName);
  EXPECT_TRUE(Contact::readByAccountName(hideoutName)) << "the hideout's contact was made";
  EXPECT_TRUE(ChatRoom::getOrCreateChatRoomByAccountName(hideoutName, 0));

  // Asked again, the hideout's contact is found, not made twice.
  EXPECT_EQ(dayList(double(kCreate / 1000)).size(), 3u);
  int hideouts = 0;
  inDB([&](database::Connection& db) {
    auto rs = db.executeQuery("SELECT COUNT(*) AS n FROM Contact WHERE account_name = ?", {hideoutName});
    if (rs.next()) hideouts = rs.intForColumn("n");
  });
  EXPECT_EQ(hideouts, 1);
}

TEST_F(ReminderModelTest, EmptyDaysAndFailuresCompleteWithEmptyLists) {
  EXPECT_TRUE(dayList(double(kCreate / 1000)).empty());
  EXPECT_TRUE(overview(double(kCreate / 1000)).isEmpty());
  EXPECT_TRUE(errorTexts().empty());

  seed("user/bob/MessageBox", 1);
  emulator->respond({{"path", "/message/reminder/alice"}, {"status", 200}, {"json", QJsonObject{{"status", 5}}}});
  EXPECT_TRUE(dayList(double(kCreate / 1000)).empty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errorTexts().empty(); }, 10000));
  EXPECT_EQ(errorTexts().back(), DNMRBaseModel::getErrorMsgWithObj(QVariant(qint64(5))));
}

TEST_F(ReminderModelTest, MonthOverviewGivesTheMarkedDayStarts) {
  // Two reminders on one day, one on another day of the month, one in the next month.
  const QDateTime first(QDate(2031, 3, 10), QTime(9, 30));
  const QDateTime second(QDate(2031, 3, 21), QTime(23, 50));
  const QDateTime later(QDate(2031, 4, 2), QTime(8, 0));
  seed("user/bob/MessageBox", 1, 60000, 1, 1, first.toMSecsSinceEpoch() - 60000);
  seed("user/bob/MessageBox", 2, 60000, 2, 1, first.toMSecsSinceEpoch() + 60000);
  seed("user/bob/MessageBox", 3, 60000, 1, 1, second.toMSecsSinceEpoch() - 60000);
  seed("user/bob/MessageBox", 4, 60000, 1, 1, later.toMSecsSinceEpoch() - 60000);

  const QList<double> days = overview(double(QDateTime(QDate(2031, 3, 1), QTime(12, 0)).toSecsSinceEpoch()));
  const qint64 offset = ReminderModel::utcOffsetHours(QDateTime::currentDateTime().offsetFromUtc());
  // The service's day starts, for the whole-hour offset the client sent.
  const auto dayStart = [offset](const QDateTime& moment) {
    const qint64 shift = offset * 3600;
    const qint64 s = moment.toSecsSinceEpoch() + shift;
    return double(s - ((s % 86400) + 86400) % 86400 - shift);
  };
  EXPECT_EQ(days, (QList<double>{dayStart(first), dayStart(second)}));
}

// Numbers of the reply beyond 64 bits mark no day; the others mark theirs in whole seconds.
TEST_F(ReminderModelTest, MonthOverviewSkipsNumbersBeyond64Bits) {
  emulator->respond({{"method", "GET"},
                     {"path", "/message/reminder/alice/overview"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{1999, 1e300, -1e300, 86400000}}}}});
  EXPECT_EQ(overview(double(kCreate / 1000)), (QList<double>{1.0, 86400.0}));
}

TEST_F(ReminderModelTest, OffsetIsWholeHoursHalvesAwayFromZero) {
  const std::vector<std::pair<int, qint64>> cases = {{19800, 6}, {-12600, -4}, {0, 0},     {3600, 1},    {-1800, -1},
                                                     {1799, 0},  {-1799, 0},   {20700, 6}, {-34200, -10}};
  for (const auto& [seconds, hours] : cases) EXPECT_EQ(ReminderModel::utcOffsetHours(seconds), hours) << seconds;
}

TEST_F(ReminderModelTest, DeleteRemovesTheReminderOrGivesTheFailureText) {
  const QString id = seed("user/bob/MessageBox", 1);
  const auto [ok, text] = remove(id);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(text.isNull());
  EXPECT_TRUE(emulator->control("sync.state").toObject()["reminders"].toArray().isEmpty());
  EXPECT_EQ(emulator->lastRequest("/message/reminder/alice")["query"].toObject()["id"].toString(), id);

  const QString other = seed("user/bob/MessageBox", 2);
  emulator->respond({{"method", "DELETE"},
                     {"path", "/message/reminder/alice"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 5}}}});
  const auto [refused, refusedText] = remove(other);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refusedText, QStringLiteral("%1 (5)").arg(foundation::localized(rr::kUnknownErrorKey)));
  EXPECT_EQ(emulator->control("sync.state").toObject()["reminders"].toArray().size(), 1);
  EXPECT_TRUE(errorTexts().empty()) << "a delete reports through its completion only";

  // A reminder the service no longer has: an HTTP failure with its code.
  const auto [gone, goneText] = remove(id);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(goneText.startsWith(foundation::localized(rr::kUnknownErrorKey) + " (")) << goneText.toStdString();
}

TEST_F(ReminderModelTest, MessageContentByKind) {
  const QJsonObject media{{"msg", "hello"}, {"thumb_path", "t.jpg"}};
  const std::vector<std::pair<int, QString>> cases = {
      {0, "hello"},
      {3, foundation::localized(rr::kVoiceKey)},
      {6, foundation::localized(rr::kVideoKey)},
      {8, foundation::localized(rr::kFileKey)},
      {34, foundation::localized(rr::kContactCardKey)},
      {2, ""},
      {9, ""},
  };
  for (const auto& [kind, text] : cases) {
    const QJsonObject content = ReminderModel::messageContent(kind, media);
    EXPECT_EQ(content.value(rr::kText).toString(), text) << kind;
    EXPECT_EQ(content.value(rr::kImageKey).toString(), "t.jpg") << kind;
  }
  const QJsonObject bare = ReminderModel::messageContent(0, {});
  EXPECT_EQ(bare.value(rr::kText).toString(), "");
  EXPECT_FALSE(bare.value(rr::kText).toString().isNull());
  EXPECT_EQ(bare.value(rr::kImageKey).toString(), "");
}

TEST_F(ReminderModelTest, StoredMessageLookupTakesShownRowsInOrder) {
  const int bobRoom = roomOf("bob");
  addGroup();
  messagerows::chat(bobRoom).sender("bob").globalId(7001).store();
  messagerows::group(int(kGroupId)).sender("bob").globalId(7002).store();
  messagerows::chat(bobRoom).sender("bob").globalId(7003).show(0).store();
  inDB([&](database::Connection& db) {
    const auto item = AlbumMedia::createMedia({{"thumb_path", "a.jpg"}}, 2, bobRoom, "bob", 3, "album-1", 0, false);
    item->global_id = 7004;
    item->show = 1;
    ASSERT_TRUE(item->createWithDB(db));
  });
  // A one-to-one row wins over a group row of the same id.
  messagerows::group(int(kGroupId)).sender("bob").globalId(7001).store();

  const auto chat = ReminderModel::getMessageChatObject(7001);
  ASSERT_TRUE(chat);
  EXPECT_FALSE(chat->isGroup());
  const auto group = ReminderModel::getMessageChatObject(7002);
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->isGroup());
  EXPECT_FALSE(ReminderModel::getMessageChatObject(7003)) << "hidden rows are not found";
  const auto album = std::dynamic_pointer_cast<AlbumMedia>(ReminderModel::getMessageChatObject(7004));
  ASSERT_TRUE(album);
  EXPECT_EQ(album->album_id, "album-1");
  EXPECT_FALSE(ReminderModel::getMessageChatObject(7999));
}

}  // namespace
