// The summary model against alice's keyed database and the service emulator: which own messages
// a day list and the month marks read (rooms, groups, an anonymous group), the records it builds,
// the menu questions, delete for this account, save to the device and the keep paths through the
// key-backup route.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <atomic>
#include <cstdlib>
#include <ctime>

#include "EngineTestSupport.h"
#include "MessageRows.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/MessageAdapter.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/summary/SummaryModel.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

constexpr qint64 kGroupId = 21;
constexpr qint64 kAnonGroupId = 22;

// Local seconds of a day and a time of day in the system zone.
double localAt(const QDate& day, int hour, int minute) {
  return static_cast<double>(QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch());
}

class SummaryModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    model = std::make_unique<SummaryModel>();
    SummaryModel::setKeepStep([this](const SummaryModel::Item& item, const QString&) {
      std::lock_guard lock(mutex);
      kept.push_back(item);
    });
  }
  void TearDown() override {
    SummaryModel::setKeepStep({});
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
  SummaryModel::Records dayList(double date) {
    auto answer = std::make_shared<SummaryModel::Records>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->getMessageListByDate(date, [answer, done](const SummaryModel::Records& records) {
      *answer = records;
      *done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *answer;
  }
  QList<double> marks() {
    auto answer = std::make_shared<QList<double>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->getAllOverViewCompletionLoadList([answer, done](const QList<double>& days) {
      *answer = days;
      *done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *answer;
  }
  static QStringList texts(const SummaryModel::Records& records, const QString& key) {
    QStringList out;
    for (const auto& r : records)
      if (r->chatRoomKey == key) out.append(r->topString);
    return out;
  }
  size_t keptCount() {
    std::lock_guard lock(mutex);
    return kept.size();
  }
  int backupRequests() {
    return emulator->control(QStringLiteral("requests"), {{"prefix", "/user_service/v2/"}}).toArray().size();
  }
  static QString text(const char* msg) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"msg", QString::fromUtf8(msg)}}).toJson(QJsonDocument::Compact));
  }

  std::unique_ptr<SummaryModel> model;
  std::mutex mutex;
  std::vector<SummaryModel::Item> kept;
};

TEST_F(SummaryModelTest, DayListHoldsOwnMessagesTenPerChatAndTheSingleListAll) {
  const QDate day(2024, 3, 10);
  const int bob = roomOf(QStringLiteral("bob"));
  addGroup(kGroupId, QStringLiteral("Team"), 0);
  addGroup(kAnonGroupId, QStringLiteral("Masks"), 1, QStringLiteral("Owl-7"));
  // Fifteen own texts in bob's room, newest stored first; a received one never counts.
  for (int i = 14; i >= 0; --i)
    messagerows::chat(bob)
        .sender("alice")
        .globalId(100 + i)
        .serverTime(localAt(day, 9, i))
        .text(text(QString::number(i).toUtf8().constData()))
        .store();
  messagerows::chat(bob).sender("bob").globalId(99).serverTime(localAt(day, 8, 0)).text(text("from bob")).store();
  messagerows::group(int(kGroupId))
      .sender("alice")
      .globalId(200)
      .serverTime(localAt(day, 11, 0))
      .text(text("team"))
      .store();
  // In the anonymous group only the anonymous name is the user.
  messagerows::group(int(kAnonGroupId))
      .sender("alice")
      .globalId(300)
      .serverTime(localAt(day, 12, 0))
      .text(text("not me"))
      .store();
  messagerows::group(int(kAnonGroupId))
      .sender("Owl-7")
      .globalId(301)
      .serverTime(localAt(day, 12, 5))
      .text(text("owl"))
      .store();
  // Another day and a hidden row stay out.
  messagerows::chat(bob)
      .sender("alice")
      .globalId(400)
      .serverTime(localAt(day.addDays(1), 0, 1))
      .text(text("next"))
      .store();
  messagerows::chat(bob)
      .sender("alice")
      .globalId(401)
      .show(0)
      .serverTime(localAt(day, 13, 0))
      .text(text("hidden"))
      .store();

  // The middle of the day selects the whole local day.
  const SummaryModel::Records records = dayList(localAt(day, 15, 30));
  QStringList ten;
  for (int i = 0; i < 10; ++i) ten.append(QString::number(i));
  EXPECT_EQ(texts(records, QStringLiteral("bob")), ten);
  EXPECT_EQ(texts(records, QString::number(kGroupId)), QStringList{QStringLiteral("team")});
  EXPECT_EQ(texts(records, QString::number(kAnonGroupId)), QStringList{QStringLiteral("owl")});
  ASSERT_EQ(records.size(), 12u);
  EXPECT_EQ(records.front()->chatRoomKey, QStringLiteral("bob")) << "rooms come first";
  EXPECT_FALSE(records.front()->isGroup);
  EXPECT_EQ(records.front()->subString, QStringLiteral("09:00"));
  EXPECT_EQ(records.front()->displayName, Contact::readByAccountName(QStringLiteral("bob"))->searchKey());
  const auto anon = records.back();
  EXPECT_TRUE(anon->isGroup);
  EXPECT_TRUE(anon->isAnonymousGroup);
  EXPECT_EQ(anon->displayName, QStringLiteral("Masks"));
  EXPECT_DOUBLE_EQ(*anon->sortNumber, localAt(day, 12, 5));

  // The single-chat list of bob's card: all fifteen, oldest first.
  auto room = std::make_shared<BVMeChatroomUIModel>();
  room->chatRoom = QStringLiteral("bob");
  room->messages().push_back(records.front());
  const SummaryModel::Records all = SummaryModel::loadDetailMessagesNow(room, localAt(day, 1, 0));
  ASSERT_EQ(all.size(), 15u);
  EXPECT_EQ(all.front()->topString, QStringLiteral("0"));
  EXPECT_EQ(all.back()->topString, QStringLiteral("14"));

  EXPECT_TRUE(dayList(localAt(day.addDays(-1), 12, 0)).empty()) << "a day without own messages";
}

TEST_F(SummaryModelTest, AlbumCountsAsOneInTheDayListAndNeverInTheSingleList) {
  const QDate day(2024, 3, 12);
  const int bob = roomOf(QStringLiteral("bob"));
  for (int i = 0; i < 9; ++i)
    messagerows::chat(bob).sender("alice").globalId(500 + i).serverTime(localAt(day, 10, i)).text(text("t")).store();
  messagerows::chat(bob)
      .sender("alice")
      .kind(9)
      .globalId(520)
      .uniqueId(QStringLiteral("album-1"))
      .serverTime(localAt(day, 9, 0))
      .text(R"({"msg":""})")
      .store();
  messagerows::chat(bob)
      .sender("alice")
      .kind(9)
      .globalId(521)
      .uniqueId(QStringLiteral("album-empty"))
      .serverTime(localAt(day, 9, 1))
      .text(R"({"msg":""})")
      .store();
  messagerows::chat(bob).sender("alice").globalId(530).serverTime(localAt(day, 11, 0)).text(text("eleventh")).store();
  inDB([&](database::Connection& db) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(db.executeUpdate(
          QStringLiteral(
              "INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, chatroom_id, "
              "is_group, status, tr_time, server_time, album_msg, global_id) VALUES ('album-1', ?, 2, 1, "
              "'alice', 1, ?, 0, 3, ?, ?, '{\"thumb_path\":\"t.jpg\"}', ?)"),
          {i, bob, localAt(day, 9, 0), localAt(day, 9, 0), 600 + i}));
    }
  });
  const SummaryModel::Records records = dayList(localAt(day, 12, 0));
  // The empty album yields no record, yet it took one of the ten places.
  ASSERT_EQ(records.size(), 9u);
  EXPECT_TRUE(records.front()->isAlbum);
  EXPECT_EQ(records.front()->medias.size(), 3u);
  EXPECT_FALSE(texts(records, QStringLiteral("bob")).contains(QStringLiteral("eleventh")));

  auto room = std::make_shared<BVMeChatroomUIModel>();
  room->messages().push_back(records.front());
  const SummaryModel::Records all = SummaryModel::loadDetailMessagesNow(room, localAt(day, 12, 0));
  EXPECT_EQ(all.size(), 10u);
  for (const auto& r : all) EXPECT_FALSE(r->isAlbum);
}

// Marks and lists use the same exact local day, in whole-hour and half-hour zones alike.
TEST_F(SummaryModelTest, MarksAndListsAgreeOnTheLocalDayInEveryZone) {
  const QByteArray previous = qgetenv("TZ");
  struct Case {
    const char* zone;
    int hour;
    int minute;
    int offsetAtNoon;  // proves the zone is in force
  };
  // St John's changes to summer time on that very day.
  const Case cases[] = {{"Asia/Kolkata", 23, 50, 19800},
                        {"Asia/Kolkata", 0, 10, 19800},
                        {"Europe/Berlin", 23, 50, 3600},
                        {"America/St_Johns", 23, 45, -9000},
                        {"UTC", 0, 0, 0}};
  const int bob = roomOf(QStringLiteral("bob"));
  qint64 id = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    qputenv("TZ", c.zone);
    tzset();
    inDB([&](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Message"), {}); });
    const QDate day(2024, 3, 10);
    ASSERT_EQ(QDateTime(day, QTime(12, 0)).offsetFromUtc(), c.offsetAtNoon);
    messagerows::chat(bob)
        .sender("alice")
        .globalId(++id)
        .serverTime(localAt(day, c.hour, c.minute))
        .text(text("x"))
        .store();
    const QList<double> days = marks();
    ASSERT_EQ(days.size(), 1);
    EXPECT_DOUBLE_EQ(days.front(), static_cast<double>(day.startOfDay().toSecsSinceEpoch()));
    EXPECT_EQ(dayList(days.front()).size(), 1u) << "the marked day lists the message";
    EXPECT_TRUE(dayList(days.front() + 86400 + 3600).empty()) << "the next day does not";
  }
  if (previous.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", previous);
  tzset();
}

TEST_F(SummaryModelTest, MarksListEachChatsDaysAndDateTextsParse) {
  const QDate day(2024, 4, 2);
  const int bob = roomOf(QStringLiteral("bob"));
  const int carol = roomOf(QStringLiteral("carol"));
  addGroup(kGroupId, QStringLiteral("Team"), 0);
  messagerows::chat(bob).sender("alice").globalId(801).serverTime(localAt(day, 10, 0)).text(text("a")).store();
  messagerows::chat(carol).sender("alice").globalId(802).serverTime(localAt(day, 11, 0)).text(text("b")).store();
  messagerows::group(int(kGroupId))
      .sender("alice")
      .globalId(803)
      .serverTime(localAt(day, 12, 0))
      .text(text("c"))
      .store();
  messagerows::chat(bob)
      .sender("bob")
      .globalId(804)
      .serverTime(localAt(day.addDays(1), 10, 0))
      .text(text("in"))
      .store();
  const double midnight = static_cast<double>(day.startOfDay().toSecsSinceEpoch());
  EXPECT_EQ(marks(), (QList<double>{midnight, midnight, midnight})) << "one mark per chat; received days none";

  EXPECT_EQ(SummaryModel::convertStringToDate(QStringLiteral("2024-04-02")), midnight);
  EXPECT_FALSE(SummaryModel::convertStringToDate(QStringLiteral("2024-13-02")));
  EXPECT_FALSE(SummaryModel::convertStringToDate(QStringLiteral("yesterday")));
}

TEST_F(SummaryModelTest, RecordsCarryTagFreeHtmlTextAndImageThumbKeys) {
  const QDate day(2024, 5, 1);
  const int bob = roomOf(QStringLiteral("bob"));
  messagerows::chat(bob)
      .sender("alice")
      .globalId(901)
      .serverTime(localAt(day, 9, 0))
      .text(R"({"msg":"<b>bold</b> and <i>plain</i>","parse_mode":"HTML"})")
      .store();
  messagerows::chat(bob)
      .sender("alice")
      .globalId(902)
      .serverTime(localAt(day, 9, 1))
      .text(R"({"msg":"<b>kept</b>"})")
      .store();
  messagerows::chat(bob)
      .sender("alice")
      .kind(2)
      .globalId(903)
      .serverTime(localAt(day, 9, 2))
      .text(R"({"thumb_path":"thumb-903.jpg","image_path":"img-903.jpg"})")
      .store();
  messagerows::chat(bob)
      .sender("alice")
      .kind(6)
      .globalId(904)
      .serverTime(localAt(day, 9, 3))
      .text(R"({"thumb_path":"thumb-904.jpg"})")
      .store();
  const SummaryModel::Records records = dayList(localAt(day, 12, 0));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0]->topString, QStringLiteral("bold and plain"));
  EXPECT_EQ(records[1]->topString, QStringLiteral("<b>kept</b>"));
  EXPECT_EQ(records[2]->topImageKey, QStringLiteral("thumb-903.jpg"));
  EXPECT_TRUE(records[3]->topImageKey.isEmpty()) << "only images show a thumbnail row";
  EXPECT_EQ(*records[2]->globalId, 903);
}

TEST_F(SummaryModelTest, PermissionsFollowKindsFilesAndWhetherTheMessageIsStillShown) {
  const QDate day(2024, 5, 2);
  const int bob = roomOf(QStringLiteral("bob"));
  const ChatPtr textRow =
      messagerows::chat(bob).sender("alice").globalId(1001).serverTime(localAt(day, 9, 0)).text(text("hi")).store();
  const ChatPtr image = messagerows::chat(bob)
                            .sender("alice")
                            .kind(2)
                            .globalId(1002)
                            .serverTime(localAt(day, 9, 1))
                            .text(R"({"image_path":"perm-img.jpg"})")
                            .store();
  const ChatPtr missing = messagerows::chat(bob)
                              .sender("alice")
                              .kind(2)
                              .globalId(1003)
                              .serverTime(localAt(day, 9, 2))
                              .text(R"({"image_path":"perm-missing.jpg"})")
                              .store();
  QFile file(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("perm-img.jpg")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("jpg");
  file.close();

  EXPECT_TRUE(SummaryModel::canCopyMessage(textRow));
  EXPECT_FALSE(SummaryModel::canCopyMessage(image));
  EXPECT_TRUE(SummaryModel::canSaveToDevice(image));
  EXPECT_FALSE(SummaryModel::canSaveToDevice(missing)) << "no file in the media folder";
  EXPECT_FALSE(SummaryModel::canSaveToDevice(textRow));
  EXPECT_TRUE(SummaryModel::canViewLargeMessage(image));
  EXPECT_TRUE(SummaryModel::canOpenLinkMessage(textRow, QStringLiteral("https://x")));
  EXPECT_FALSE(SummaryModel::canOpenLinkMessage(textRow, QString()));
  ASSERT_TRUE(SummaryModel::isMessageExist(textRow));
  EXPECT_EQ(SummaryModel::canKeepMessage(textRow), textRow->checkChatCanKeep());

  // Hidden elsewhere (deleted on another device): no longer there, so no keep.
  inDB([&](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Message SET show = 0 WHERE global_id = 1001"), {});
  });
  EXPECT_FALSE(SummaryModel::isMessageExist(textRow));
  EXPECT_FALSE(SummaryModel::canKeepMessage(textRow));
}

TEST_F(SummaryModelTest, DeleteHidesAndQueuesAJobOnlyWithAGlobalId) {
  const QDate day(2024, 5, 3);
  const int bob = roomOf(QStringLiteral("bob"));
  const ChatPtr unsent = messagerows::chat(bob).sender("alice").serverTime(localAt(day, 9, 0)).text(text("a")).store();
  const ChatPtr sent =
      messagerows::chat(bob).sender("alice").globalId(1101).serverTime(localAt(day, 9, 1)).text(text("b")).store();
  auto jobs = [&] {
    qint64 count = 0;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral("SELECT COUNT(*) FROM UnFinishedControl"), {});
      if (rs.next()) count = rs.longLongIntForColumn(0);
      rs.close();
    });
    return count;
  };
  std::atomic<int> deletes{0};
  model->deleteMessageCompletion = [&] { ++deletes; };
  const qint64 before = jobs();
  model->onDeleteWithData(unsent);
  ASSERT_TRUE(testsupport::spinUntil([&] { return deletes.load() == 1; }, 20000));
  EXPECT_EQ(jobs(), before) << "no global id, no job";
  model->onDeleteWithData(sent);
  ASSERT_TRUE(testsupport::spinUntil([&] { return deletes.load() == 2; }, 20000));
  EXPECT_EQ(jobs(), before + 1);
  EXPECT_TRUE(dayList(localAt(day, 12, 0)).empty()) << "both are hidden";
}

TEST_F(SummaryModelTest, SaveToDeviceWritesOriPathIntoTheMessagesOwnRow) {
  const QDate day(2024, 5, 4);
  const int bob = roomOf(QStringLiteral("bob"));
  addGroup(kGroupId, QStringLiteral("Team"), 0);
  for (const char* name : {"save-img.jpg", "save-vid.mp4"}) {
    QFile file(DNMRMediaFileManager::getFilePathByFileName(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(name);
  }
  const auto groupImage = messagerows::group(int(kGroupId))
                              .sender("alice")
                              .kind(2)
                              .globalId(1201)
                              .serverTime(localAt(day, 9, 0))
                              .text(R"({"image_path":"save-img.jpg"})")
                              .store();
  const ChatPtr video = messagerows::chat(bob)
                            .sender("alice")
                            .kind(6)
                            .globalId(1202)
                            .serverTime(localAt(day, 9, 1))
                            .text(R"({"video_path":"save-vid.mp4"})")
                            .store();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString suggested;
  model->savePanel = [&](const QString& name, std::function<void(const QString&)> done) {
    suggested = name;
    done(dir.filePath(name + QStringLiteral("-copy")));
  };
  auto save = [&](const SummaryModel::Item& item) {
    auto saved = std::make_shared<QString>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    model->onSaveToDeviceWithData(item, [saved, done](const QString& path) {
      *saved = path;
      *done = true;
    });
    EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 20000));
    return *saved;
  };
  const QString imagePath = save(groupImage);
  EXPECT_EQ(suggested, QStringLiteral("save-img"));
  EXPECT_EQ(imagePath, dir.filePath(QStringLiteral("save-img-copy.jpg")));
  EXPECT_TRUE(QFile::exists(imagePath));
  const QString videoPath = save(video);
  EXPECT_EQ(videoPath, dir.filePath(QStringLiteral("save-vid-copy.mp4")));

  const auto groupRow = GroupChat::readByGlobalID(1201, 1);
  const ChatPtr roomRow = Chat::readByGlobalID(1202, 1);
  ASSERT_TRUE(groupRow && roomRow);
  EXPECT_EQ(groupRow->txtDict()->value("ori_path").toString(), imagePath);
  EXPECT_EQ(roomRow->txtDict()->value("ori_path").toString(), videoPath);
  // Neither table got the other's path.
  EXPECT_FALSE(Chat::readByGlobalID(1201, 1));
  EXPECT_FALSE(GroupChat::readByGlobalID(1202, 1));

  // Cancel changes nothing.
  model->savePanel = [](const QString&, std::function<void(const QString&)> done) { done(QString()); };
  model->onSaveToDeviceWithData(video);
  EXPECT_TRUE(testsupport::drain());
  EXPECT_EQ(Chat::readByGlobalID(1202, 1)->txtDict()->value("ori_path").toString(), videoPath);
}

TEST_F(SummaryModelTest, KeepRunsTheKeepStepByKeyAndBackupStatus) {
  const int bob = roomOf(QStringLiteral("bob"));
  const ChatPtr message =
      messagerows::chat(bob).sender("alice").globalId(1301).serverTime(1714000000).text(text("keep me")).store();
  std::vector<QJsonObject> prompts;
  model->showNeedSafeboxPasswordAlert = [&](const QJsonObject& reply) { prompts.push_back(reply); };

  // No key and no backup on the server (800): kept at once.
  emulator->control(QStringLiteral("clearRequests"), {});
  model->onKeepWithData(message);
  ASSERT_TRUE(testsupport::spinUntil([&] { return keptCount() == 1; }, 20000));
  EXPECT_EQ(backupRequests(), 1);

  // Another status: never kept.
  emulator->control(QStringLiteral("respond"),
                    {{"prefix", "/user_service/v2/"}, {"status", 200}, {"json", QJsonObject{{"status", 5}}}});
  model->onKeepWithData(message);
  ASSERT_TRUE(testsupport::spinUntil([&] { return backupRequests() == 2; }, 20000));
  EXPECT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(keptCount(), 1u);
  EXPECT_TRUE(prompts.empty());

  // A backup on the server (1): nothing is kept until the password was accepted.
  emulator->control(QStringLiteral("clearResponses"), {});
  emulator->control(
      QStringLiteral("respond"),
      {{"prefix", "/user_service/v2/"},
       {"status", 200},
       {"json",
        QJsonObject{{"status", 1}, {"encrypted_key", "ek"}, {"password_hash", "ph"}, {"last_create_time", 5}}}});
  model->onKeepWithData(message);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !prompts.empty(); }, 20000));
  EXPECT_EQ(prompts.front().value("encrypted_key").toString(), QStringLiteral("ek"));
  EXPECT_EQ(keptCount(), 1u);
  EXPECT_EQ(model->lastNeedKeepMessage, message);
  // The password unlocked the key: it is stored, and the remembered message is kept without asking.
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(HashKey::setSafeboxHashKey(QStringLiteral("0123456789abcdef0123456789abcdef"), 1, 1714000000, db));
  });
  emulator->control(QStringLiteral("clearRequests"), {});
  model->doKeepLastMessage();
  EXPECT_EQ(keptCount(), 2u);
  EXPECT_FALSE(model->lastNeedKeepMessage);

  // Key present: at once, no server call.
  model->onKeepWithData(message);
  EXPECT_EQ(keptCount(), 3u);
  EXPECT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(backupRequests(), 0);
}

}  // namespace
