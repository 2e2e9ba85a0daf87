// The read area of the web servicer against the emulator: read marks queued per topic and mode,
// kept in the user defaults, uploaded in batches of ten with a back-off after failures and
// removed only once the upload that carried them succeeded; and the read state that comes back
// from the account's other devices, from a peer and from a group's members.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <cmath>

#include "EngineTestSupport.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/GroupRead.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

using engine::ReadArea;
using enginetest::EngineTest;

constexpr double kMoment = 1700000001.2345;  // whole milliseconds: 1700000001234
constexpr qint64 kMomentMs = 1700000001234LL;

class ReadReceiptsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    for (const QString& prefix : QStringList{"D_API_RESEND_CACHE", "D_API_DISABLE_RESEND_CACHE",
                                             "D_API_SILENT_RESEND_CACHE2", "D_OTHER_DEVICE_SYNC_READ_TIME"}) {
      for (const QString& account : QStringList{"alice", "bob"})
        platform::UserDefaults::standard().removeObjectForKey(prefix + "+" + account);
    }
    ReadArea::install();
  }

  // A servicer of the account with the read area, not launched: the tests drive its ticks.
  std::shared_ptr<DNMRIMWebServicer> servicerOf(const QString& account) {
    auto servicer = std::make_shared<DNMRIMWebServicer>();
    servicer->setUserName(account);
    servicer->setToken(tokenOf(account));
    servicer->setUser_id(42);
    servicers_ << servicer;
    return servicer;
  }

  QJsonArray setReads() { return emulator->requests(QStringLiteral("/message/set_read/")); }
  static QJsonObject bodyOf(const QJsonValue& request) {
    return QJsonDocument::fromJson(request.toObject().value("body").toString().toUtf8()).object();
  }
  // Ticks until no upload of the area is in flight.
  static void settle(const std::shared_ptr<ReadArea>& read) {
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return !read->isUploading(0) && !read->isUploading(1) && !read->isUploading(2); }, 15000));
  }

  QList<std::shared_ptr<DNMRIMWebServicer>> servicers_;
};

TEST_F(ReadReceiptsTest, OneMarkPerTopicWithTheLaterMomentAndItsPayload) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  ASSERT_TRUE(read);
  ASSERT_TRUE(servicer->sendReadToTopic("user/bob/MessageBox", kMoment - 1, "bob", 0));
  ASSERT_TRUE(servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0));
  read->checkReadCache();
  settle(read);

  ASSERT_EQ(setReads().size(), 1);
  const QJsonObject body = bodyOf(setReads().at(0));
  EXPECT_FALSE(body.contains("disable"));
  const QJsonArray topics = body.value("topics").toArray();
  ASSERT_EQ(topics.size(), 1);
  const QJsonObject item = topics.at(0).toObject();
  EXPECT_EQ(item.value("topic").toString(), "user/bob/MessageBox");
  EXPECT_EQ(item.value("server_time").toVariant().toLongLong(), kMomentMs);
  const QJsonObject payload = QJsonDocument::fromJson(item.value("payload").toString().toUtf8()).object();
  EXPECT_EQ(payload.value("type").toInt(), 11);
  EXPECT_EQ(payload.value("user_id").toString(), "alice");
  EXPECT_EQ(payload.value("from").toInt(), 0);
  EXPECT_EQ(payload.value("receiver").toString(), "bob");
  // "time" and "server_time" are the same whole milliseconds, rounded down.
  EXPECT_EQ(payload.value("time").toVariant().toLongLong(), kMomentMs);
  EXPECT_GT(payload.value("send_time").toVariant().toLongLong(), 0);
  EXPECT_TRUE(read->readCache(0).isEmpty());
  EXPECT_TRUE(read->getReadCacheFromNSUserDefault().isEmpty());
}

TEST_F(ReadReceiptsTest, EveryModeIncludingSilentGoesOutOnTheSameTick) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  ASSERT_TRUE(servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0));
  ASSERT_TRUE(servicer->sendReadToTopic("user/carol/MessageBox", kMoment, "carol", 1));
  ASSERT_TRUE(servicer->sendReadToTopic("chatroom/7/MessageBox", kMoment, "chatroom#7", 2));
  ASSERT_TRUE(servicer->sendReadToTopic("user/dave/MessageBox", kMoment, "dave", 3));  // counts as 0
  EXPECT_EQ(read->readCache(0).keys(), (QStringList{"user/bob/MessageBox", "user/dave/MessageBox"}));
  EXPECT_EQ(read->readCache(1).keys(), QStringList{"user/carol/MessageBox"});
  EXPECT_EQ(read->readCache(2).keys(), QStringList{"chatroom/7/MessageBox"});

  read->checkReadCache();
  settle(read);
  QMap<int, QStringList> sent;  // "disable" (0: absent) -> topics
  for (const QJsonValue& request : setReads()) {
    const QJsonObject body = bodyOf(request);
    for (const QJsonValue& item : body.value("topics").toArray())
      sent[body.value("disable").toInt(0)] << item.toObject().value("topic").toString();
  }
  EXPECT_EQ(sent.value(0), (QStringList{"user/bob/MessageBox", "user/dave/MessageBox"}));
  EXPECT_EQ(sent.value(1), QStringList{"user/carol/MessageBox"});
  EXPECT_EQ(sent.value(2), QStringList{"chatroom/7/MessageBox"});
  for (int mode : {0, 1, 2}) EXPECT_TRUE(read->readCache(mode).isEmpty()) << mode;
}

TEST_F(ReadReceiptsTest, MissingArgumentsAndAMissingReceiver) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  EXPECT_FALSE(servicer->sendReadToTopic("", kMoment, "bob", 0));
  EXPECT_FALSE(servicer->sendReadToTopic("user/bob/MessageBox", std::nullopt, "bob", 0));
  EXPECT_TRUE(servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "", 0));
  EXPECT_FALSE(read->pushToSilentReadCache("chatroom/7/MessageBox", kMoment, ""));
  for (int mode : {0, 1, 2}) EXPECT_TRUE(read->readCache(mode).isEmpty());
  read->checkReadCache();
  EXPECT_TRUE(setReads().isEmpty());
  // Without the area the servicer queues nothing.
  DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Read, {});
  EXPECT_FALSE(servicerOf("alice")->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0));
}

TEST_F(ReadReceiptsTest, AMarkReadFurtherDuringTheUploadStaysForTheNextTick) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  emulator->respond(
      {{"method", "PUT"}, {"prefix", "/message/set_read/"}, {"delayMs", 1500}, {"json", QJsonObject{{"status", 1}}}});
  servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0);
  read->checkReadCache();
  ASSERT_TRUE(read->isUploading(0));
  servicer->sendReadToTopic("user/bob/MessageBox", kMoment + 5, "bob", 0);
  read->checkReadCache();  // one upload per cache at a time
  settle(read);
  ASSERT_EQ(setReads().size(), 1);
  ASSERT_EQ(read->readCache(0).keys(), QStringList{"user/bob/MessageBox"});
  EXPECT_DOUBLE_EQ(read->readCache(0).value("user/bob/MessageBox").toMap().value("time").toDouble(), kMoment + 5);

  read->checkReadCache();
  settle(read);
  ASSERT_EQ(setReads().size(), 2);
  EXPECT_EQ(
      bodyOf(setReads().at(1)).value("topics").toArray().at(0).toObject().value("server_time").toVariant().toLongLong(),
      kMomentMs + 5000);
  EXPECT_TRUE(read->readCache(0).isEmpty());
}

TEST_F(ReadReceiptsTest, MarksBeyondOneBatchAreKeptAndSentNext) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  for (int i = 0; i < 12; ++i)
    servicer->sendReadToTopic(QStringLiteral("user/peer%1/MessageBox").arg(i, 2, 10, QLatin1Char('0')), kMoment, "peer",
                              0);
  read->checkReadCache();
  settle(read);
  ASSERT_EQ(setReads().size(), 1);
  EXPECT_EQ(bodyOf(setReads().at(0)).value("topics").toArray().size(), ReadArea::kReadBatchSize);
  // Only the marks the upload carried are gone.
  EXPECT_EQ(read->readCache(0).keys(), (QStringList{"user/peer10/MessageBox", "user/peer11/MessageBox"}));
  EXPECT_EQ(read->getReadCacheFromNSUserDefault().keys(), read->readCache(0).keys());

  read->checkReadCache();
  settle(read);
  ASSERT_EQ(setReads().size(), 2);
  EXPECT_EQ(bodyOf(setReads().at(1)).value("topics").toArray().size(), 2);
  EXPECT_TRUE(read->readCache(0).isEmpty());
}

TEST_F(ReadReceiptsTest, FailedUploadsKeepTheirMarksAndBackOff) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  double now = 1000;
  read->setClock([&now] { return now; });
  // Twelve failures, then the service takes the marks.
  emulator->respond(
      {{"method", "PUT"}, {"prefix", "/message/set_read/"}, {"times", 12}, {"json", QJsonObject{{"status", 0}}}});
  servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0);

  int requests = 0;
  const auto failOnce = [&] {
    read->checkReadCache();
    settle(read);
    ASSERT_EQ(setReads().size(), ++requests);
  };
  // (failures so far, seconds after the last failure that still wait, seconds that do not)
  struct Step {
    int failures;
    double waits;
    double goes;
  };
  for (const Step& step : {Step{1, 4, 5}, Step{2, 9, 10}, Step{3, 14, 15}}) {
    if (step.failures == 1) failOnce();
    ASSERT_EQ(read->setReadFailCount(), step.failures);
    const double failedAt = *read->lastSetReadFailTime();
    now = failedAt + step.waits;
    read->checkReadCache();
    settle(read);
    EXPECT_EQ(setReads().size(), requests) << step.failures;
    now = failedAt + step.goes;
    failOnce();
  }
  while (read->setReadFailCount() < 12) {
    now += 60;
    failOnce();
  }
  now = *read->lastSetReadFailTime() + 59;
  read->checkReadCache();
  settle(read);
  EXPECT_EQ(setReads().size(), requests);
  EXPECT_EQ(read->readCache(0).keys(), QStringList{"user/bob/MessageBox"});

  // The first success clears the count.
  now += 1;
  failOnce();
  EXPECT_EQ(read->setReadFailCount(), 0);
  EXPECT_FALSE(read->lastSetReadFailTime());
  EXPECT_TRUE(read->readCache(0).isEmpty());
}

TEST_F(ReadReceiptsTest, AnonymousGroupPayloadsNameTheMember) {
  for (auto [id, type, name] : {std::tuple{31, 1, "hidden-fox"}, std::tuple{32, 0, "unused"}}) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->type = type;
    group->anonymous_name = name;
    ASSERT_TRUE(group->create());
  }
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  const auto userOf = [&](const QString& topic) {
    const QString text = read->createPayloadString(topic, kMoment, "chatroom#1");
    return text.isNull() ? QStringLiteral("<none>")
                         : QJsonDocument::fromJson(text.toUtf8()).object().value("user_id").toString();
  };
  EXPECT_EQ(userOf("anonymous/31/MessageBox"), "hidden-fox");
  EXPECT_EQ(userOf("anonymous/32/MessageBox"), "alice");
  EXPECT_EQ(userOf("anonymous/33/MessageBox"), "<none>");  // not stored
  EXPECT_EQ(userOf("chatroom/31/MessageBox"), "alice");

  // A mark that can never be sent causes no request on its own, and leaves with a successful one.
  servicer->sendReadToTopic("anonymous/33/MessageBox", kMoment, "chatroom#33", 0);
  read->checkReadCache();
  settle(read);
  EXPECT_TRUE(setReads().isEmpty());
  servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0);
  read->checkReadCache();
  settle(read);
  ASSERT_EQ(setReads().size(), 1);
  EXPECT_EQ(bodyOf(setReads().at(0)).value("topics").toArray().size(), 1);
  EXPECT_TRUE(read->readCache(0).isEmpty());
}

TEST_F(ReadReceiptsTest, QueuedMarksSurviveARelaunch) {
  {
    const auto servicer = servicerOf("alice");
    servicer->sendReadToTopic("user/bob/MessageBox", kMoment, "bob", 0);
    servicer->sendReadToTopic("chatroom/7/MessageBox", kMoment, "chatroom#7", 2);
    const auto read = ReadArea::of(*servicer);
    EXPECT_EQ(read->readCacheUserDefaultKey(), "D_API_RESEND_CACHE+alice");
    EXPECT_EQ(read->silentReadCacheUserDefaultKey(), "D_API_SILENT_RESEND_CACHE2+alice");
    const QVariantMap stored = platform::UserDefaults::standard().dictionaryForKey("D_API_SILENT_RESEND_CACHE2+alice");
    const QVariantMap entry = stored.value("chatroom/7/MessageBox").toMap();
    EXPECT_EQ(entry.value("time").toDateTime().toMSecsSinceEpoch(), kMomentMs);
    EXPECT_EQ(entry.value("receiver").toString(), "chatroom#7");
    servicers_.clear();
  }
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  EXPECT_TRUE(read->readCache(0).isEmpty());
  read->launchSchedule();
  EXPECT_EQ(read->readCache(0).keys(), QStringList{"user/bob/MessageBox"});
  EXPECT_EQ(read->readCache(2).keys(), QStringList{"chatroom/7/MessageBox"});
  read->checkReadCache();
  settle(read);
  EXPECT_EQ(setReads().size(), 2);
  EXPECT_TRUE(read->getSilentReadCacheFromNSUserDefault().isEmpty());
}

// ---- Read state from the server and other devices ----

class ReadStateTest : public ReadReceiptsTest {
 protected:
  void SetUp() override {
    // The system's own servicers of alice exist only for the recording receiver: they are made
    // before the read area is installed, so nothing of theirs reads or uploads.
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    emulator->respond(
        {{"prefix", "/message/have_new_message/"},
         {"times", -1},
         {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
    useRecordingReceiver();
    DNMRIMSystem::defaultIMSystem().startWithAccountName("alice");
    ASSERT_TRUE(receiver());
    platform::UserDefaults::standard().removeObjectForKey("D_OTHER_DEVICE_SYNC_READ_TIME+alice");
    QFile::remove(DNMRMediaFileManager::getSyncReadCachePathWithName("alice"));
    ReadArea::install();
  }
  QStringList readJournal() const {
    QStringList out;
    for (const QString& entry : journal->entries())
      if (entry.contains("read") || entry.contains("burn")) out << entry;
    return out;
  }
};

TEST_F(ReadStateTest, OtherDeviceReadsAreAppliedAndBoundTheNextSync) {
  auto anonymous = std::make_shared<GroupInfo>();
  anonymous->groupId = 41;
  anonymous->type = 1;
  anonymous->anonymous_name = "hidden-fox";
  ASSERT_TRUE(anonymous->create());
  const qint64 t = 1700000000000LL;
  const QJsonArray reads{QJsonObject{{"topic", "user/bob/MessageBox"}, {"server_time", t}},
                         QJsonObject{{"topic", "chatroom/7/MessageBox"}, {"server_time", t + 1000}},
                         QJsonObject{{"topic", "anonymous/41/MessageBox"}, {"server_time", t + 2000}},
                         QJsonObject{{"topic", "anonymous/42/MessageBox"}, {"server_time", t + 9000}},
                         QJsonObject{{"topic", "user/bob/reminder"}, {"server_time", t + 8000}}};
  emulator->respond(
      {{"prefix", "/message/sync_read/"}, {"delayMs", 1000}, {"json", QJsonObject{{"status", 1}, {"reads", reads}}}});
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  ASSERT_TRUE(servicer->read_syncOtherDeviceReadStatus());
  EXPECT_FALSE(servicer->read_syncOtherDeviceReadStatus());  // one in flight
  ASSERT_TRUE(testsupport::spinUntil([&] { return !read->isReadSyncing(); }, 15000));
  const QJsonArray syncs = emulator->requests("/message/sync_read/");
  ASSERT_EQ(syncs.size(), 1);
  EXPECT_EQ(syncs.at(0).toObject().value("path").toString(), "/message/sync_read/alice/server_time/0");

  const auto at = [](qint64 ms) { return QString::number(static_cast<double>(ms + 1) / 1000.0, 'f', 3); };
  EXPECT_EQ(readJournal(), (QStringList{"read sync " + at(t) + " bob 0", "group read sync 7 alice 0 " + at(t + 1000),
                                        "group read sync 41 hidden-fox 0 " + at(t + 2000)}));
  // A message stamped exactly at the read moment counts as read; one 2 ms later does not.
  EXPECT_TRUE(servicer->checkSyncMessageRead(t / 1000.0, "user/bob/MessageBox"));
  EXPECT_FALSE(servicer->checkSyncMessageRead((t + 2) / 1000.0, "user/bob/MessageBox"));
  EXPECT_TRUE(servicer->syncReadCache().contains("anonymous/42/MessageBox"));
  // The latest applied moment (the skipped and the non-box entries do not count) is kept.
  ASSERT_TRUE(read->otherDeviceSyncReadTime());
  EXPECT_DOUBLE_EQ(*read->otherDeviceSyncReadTime(), (t + 2001) / 1000.0);
  EXPECT_EQ(platform::UserDefaults::standard()
                .objectForKey("D_OTHER_DEVICE_SYNC_READ_TIME+alice")
                .toDateTime()
                .toMSecsSinceEpoch(),
            t + 2001);
  EXPECT_TRUE(QFile::exists(DNMRMediaFileManager::getSyncReadCachePathWithName("alice")));
  EXPECT_TRUE(read->lastExecuteSyncReadTime());

  // The next sync, also of a new servicer, asks from one day before that moment.
  const auto next = servicerOf("alice");
  ASSERT_TRUE(next->read_syncOtherDeviceReadStatus());
  ASSERT_TRUE(emulator->waitForRequests("/message/sync_read/", 2));
  EXPECT_EQ(emulator->requests("/message/sync_read/").at(1).toObject().value("path").toString(),
            QStringLiteral("/message/sync_read/alice/server_time/%1").arg(t + 2001 - 86400000));
}

TEST_F(ReadStateTest, AnEmptyOrFailedSyncStoresNothing) {
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);
  emulator->respond(
      {{"prefix", "/message/sync_read/"},
       {"json",
        QJsonObject{{"status", 0},
                    {"reads", QJsonArray{QJsonObject{{"topic", "user/bob/MessageBox"}, {"server_time", 5}}}}}}});
  ASSERT_TRUE(servicer->read_syncOtherDeviceReadStatus());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !read->isReadSyncing(); }, 15000));
  EXPECT_TRUE(servicer->syncReadCache().isEmpty());
  EXPECT_FALSE(read->lastExecuteSyncReadTime());

  emulator->respond({{"prefix", "/message/sync_read/"}, {"json", QJsonObject{{"status", 1}, {"reads", QJsonArray()}}}});
  ASSERT_TRUE(servicer->read_syncOtherDeviceReadStatus());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !read->isReadSyncing(); }, 15000));
  EXPECT_TRUE(read->lastExecuteSyncReadTime());
  EXPECT_FALSE(read->otherDeviceSyncReadTime());
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("D_OTHER_DEVICE_SYNC_READ_TIME+alice").isValid());
  EXPECT_FALSE(QFile::exists(DNMRMediaFileManager::getSyncReadCachePathWithName("alice")));
  EXPECT_TRUE(readJournal().isEmpty());
  // Applied just now: the ten-minute check asks nothing.
  read->checkSyncRead();
  EXPECT_FALSE(read->isReadSyncing());
  EXPECT_EQ(emulator->requests("/message/sync_read/").size(), 2);
}

TEST_F(ReadStateTest, APeersReadMomentComesFromItsUploadedMark) {
  EXPECT_FALSE(servicerOf("alice")->checkUserRead("bob#2"));
  EXPECT_FALSE(servicerOf("alice")->checkUserRead(""));
  EXPECT_TRUE(emulator->requests("/message/get_personal_read/").isEmpty());

  // Bob reads alice's messages and his mark goes up.
  const auto bob = servicerOf("bob");
  bob->sendReadToTopic("user/alice/MessageBox", kMoment, "alice", 0);
  ReadArea::of(*bob)->checkReadCache();
  settle(ReadArea::of(*bob));
  ASSERT_EQ(setReads().size(), 1);

  ASSERT_TRUE(servicerOf("alice")->checkUserRead("bob"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !readJournal().isEmpty(); }, 15000));
  EXPECT_EQ(readJournal(), QStringList{"read by bob " + QString::number((kMomentMs + 1) / 1000.0, 'f', 3)});
  EXPECT_EQ(emulator->lastRequest("/message/get_personal_read/").value("headers").toObject().value("topic").toString(),
            "user/alice/MessageBox");
}

TEST_F(ReadStateTest, GroupReadsAreMergedAndOnlyOthersAdvancesAreAnnounced) {
  IMManager& hub = IMManager::instance();
  hub.reset();
  QStringList posted;
  std::mutex postedMutex;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kGroupReadUpdateNotification, {}, nullptr, [&](const platform::Notification& n) {
        std::lock_guard lock(postedMutex);
        posted << n.userInfo.value("groupID").toString();
      });
  const auto flushed = [&] {
    hub.processNotify();
    EXPECT_TRUE(hub.messageNotifyQueue()->sync([] {}));
    std::lock_guard lock(postedMutex);
    QStringList out;
    out.swap(posted);
    return out;
  };
  const auto stored = [](qint64 groupId) {
    QMap<QString, double> out;
    DataBaseManager::instance().getReadOnlyDBPoolWithAccountName("alice")->inDatabase([&](database::Connection& db) {
      if (const auto record = GroupRead::readGroupID(groupId, db))
        for (const auto& m : record->memberReadStats) out.insert(m->account_name, m->read_time.value_or(-1));
    });
    return out;
  };
  const auto reply = [&](const QJsonArray& read) {
    emulator->respond(
        {{"prefix", "/message/get_chatroom_read/"}, {"json", QJsonObject{{"status", 1}, {"read", read}}}});
  };
  const auto member = [](const char* name, qint64 ms) { return QJsonObject{{"user_name", name}, {"server_time", ms}}; };
  const auto servicer = servicerOf("alice");
  const auto read = ReadArea::of(*servicer);

  // Nothing stored: every member with a name is written and the group counts as changed.
  reply({member("alice", 1000), member("bob", 2000), QJsonObject{{"server_time", 5}}});
  ASSERT_TRUE(servicer->checkGroupRead(9, false));
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored(9).size() == 2; }, 15000));
  EXPECT_EQ(emulator->lastRequest("/message/get_chatroom_read/").value("headers").toObject().value("topic").toString(),
            "chatroom/9/MessageBox");
  QStringList announced;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        announced << flushed();
        return !announced.isEmpty();
      },
      15000));
  EXPECT_EQ(announced, QStringList{"9"});
  EXPECT_TRUE(readJournal().isEmpty());

  // Only the account's own moment advanced: written, but no timers and no announcement.
  read->handleGroupRead(QJsonObject{{"read", QJsonArray{member("alice", 5000), member("bob", 2000)}}}, 9);
  EXPECT_EQ(stored(9), (QMap<QString, double>{{"alice", 5.001}, {"bob", 2.001}}));
  EXPECT_TRUE(readJournal().isEmpty());
  EXPECT_TRUE(flushed().isEmpty());

  // Another member advanced (and the account's own went back, which is not written): the
  // read-to-delete timers start at that member's moment and the group is announced.
  read->handleGroupRead(QJsonObject{{"read", QJsonArray{member("alice", 4000), member("bob", 7000)}}}, 9);
  EXPECT_EQ(readJournal(), QStringList{"group burn 9 alice 7.001"});
  EXPECT_EQ(stored(9), (QMap<QString, double>{{"alice", 5.001}, {"bob", 7.001}}));
  EXPECT_EQ(flushed(), QStringList{"9"});
  // A reply whose "read" is no array changes nothing.
  read->handleGroupRead(QJsonObject{{"read", QJsonObject{}}}, 9);
  EXPECT_TRUE(flushed().isEmpty());

  EXPECT_FALSE(servicer->checkGroupRead(std::nullopt, false));
  ASSERT_TRUE(servicer->checkGroupRead(9, true));
  ASSERT_TRUE(emulator->waitForRequests("/message/get_chatroom_read/", 2));
  EXPECT_EQ(emulator->lastRequest("/message/get_chatroom_read/").value("headers").toObject().value("topic").toString(),
            "anonymous/9/MessageBox");
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  hub.reset();
}

}  // namespace
