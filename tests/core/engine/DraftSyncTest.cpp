// Draft sync against the emulator, with the switch on: a draft typed on one device travels as a
// stored job, encrypted for the account alone, and appears on another device of the account from
// the service's list; drafts from the service are applied by time and topic, an unreadable one is
// skipped without holding back the others; stale and failing jobs; the switch off does nothing.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

#include "EngineTestSupport.h"
#include "LogCapture.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DraftArea.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "platform/NotificationCenter.h"

namespace {

using engine::DraftArea;
using enginetest::EngineTest;

constexpr qint64 kGroupId = 55;
// A person's topic names the other side of the conversation: in alice's account this one belongs
// to her room with bob.
const QString kBobTopic = QStringLiteral("user/bob/MessageBox");

// A device here is a web servicer for alice with its own login UUID. All devices share alice's one
// local database, so a test has to clear a draft locally before it can show that the service's
// list brought it back.
class DraftSyncTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setDraftSyncEnabledForTesting(true);
    // Installed before any servicer is made, as startDevice expects each new servicer to have a
    // draft area.
    DraftArea::install();
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kUpdateDraftSyncNotification, {}, nullptr, [this](const platform::Notification& n) {
          // The handler can run on another thread than the test, hence the lock. It keeps the
          // number of rooms in each notification: {2} means one notification for two rooms, not
          // two notifications.
          std::lock_guard lock(notesMutex_);
          notes_ << n.userInfo.value("roomObjects").toList().size();
        });
  }
  void TearDown() override {
    // The order matters. The observer goes first, since it writes into this fixture; then the
    // areas finish their work while their servicers still exist; only then are the servicers
    // released and the switch override removed.
    platform::NotificationCenter::defaultCenter().removeObserver(token_);
    for (const auto& servicer : servicers_) {
      if (const auto area = DraftArea::of(*servicer)) settle(area);
    }
    servicers_.clear();
    DNMRIMWebServicer::setDraftSyncEnabledForTesting(std::nullopt);
    EngineTest::TearDown();
  }

  // A device of alice with its own login UUID; only the draft area is started.
  std::shared_ptr<DraftArea> startDevice(const QString& uuid) {
    auto servicer = std::make_shared<DNMRIMWebServicer>();
    servicer->setUserName("alice");
    servicer->setToken(tokenOf("alice"));
    servicer->setUser_id(
        AccountPreferenceManager::instance()
            .getAccountPreferenceByKey(QString::fromLatin1(AccountPreferenceManager::kAccountID), "alice")
            .toLongLong());
    servicer->setUuid(uuid);
    // The caller gets only the area, so the fixture keeps the servicer alive. Tests that need it
    // take the last entry of this list.
    servicers_ << servicer;
    const auto area = DraftArea::of(*servicer);
    EXPECT_TRUE(area);
    area->launchSchedule();
    // On return the list fetched at the start has been handled, so a draft from it can be checked
    // straight away.
    settle(area);
    return area;
  }
  static void settle(const std::shared_ptr<DraftArea>& area) {
    // The first drain lets queued work raise the flags, the wait sees uploads and list fetches
    // through, and the second drain finishes what their answers queued. With the wait alone, work
    // not yet begun would look like idleness.
    area->drain();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !area->isSetting() && !area->isListGetting(); }, 20000));
    area->drain();
  }

  static void inAccount(const std::function<void(database::Connection&)>& block) {
    DataBaseManager::instance().getDBQueueWithAccountName("alice")->inDatabase(block);
  }
  // Counts the draft jobs stored in alice's database. A job leaves it when it was sent or dropped
  // as stale, so 0 alone does not tell which; draftPosts() does.
  static qsizetype storedJobs() {
    qsizetype count = 0;
    inAccount([&](database::Connection& db) {
      count = UnFinishedControl::listWithControlType(UnFinishedControl::kDraftSync, db).size();
    });
    return count;
  }
  // The room with bob, its draft and draft time set as the chat view would.
  static ChatRoomPtr bobRoom(const QString& draft, std::optional<double> draftTime) {
    const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName("bob", ChatRoom::kTypePerson);
    inAccount([&](database::Connection& db) {
      // The text goes into the JSON unescaped, so drafts used here must not contain quotes or
      // backslashes. An empty draft is stored as an empty string, not as JSON with an empty text.
      room->inputText = draft.isEmpty() ? QString("") : QString(R"({"type":0,"text":"%1"})").arg(draft);
      room->draftServerTime = draftTime;
      room->updateInpuTextAndDraftTimeWithDB(db);
    });
    return room;
  }
  // Drafts are applied to the stored room, so the checks read it again by ID and do not rely on
  // the object a test already holds.
  static ChatRoomPtr reread(const ChatRoomPtr& room) { return ChatRoom::readByID(room->chatRoomId()); }
  static QJsonObject item(const QString& uuid, const QString& topic, const QString& payload, qint64 serverTimeMs) {
    return {{"uuid", uuid}, {"topic", topic}, {"payload", payload}, {"serverTime", serverTimeMs}};
  }
  QList<int> notes() {
    std::lock_guard lock(notesMutex_);
    return notes_;
  }
  int draftPosts() {
    int count = 0;
    // Uploads are told by their method, as other requests can use the same path.
    for (const QJsonValue& r : emulator->requests("/message/draft"))
      if (r.toObject().value("method") == "POST") ++count;
    return count;
  }

  QList<std::shared_ptr<DNMRIMWebServicer>> servicers_;
  platform::NotificationCenter::ObserverToken token_ = 0;
  std::mutex notesMutex_;
  QList<int> notes_;
};

TEST_F(DraftSyncTest, PayloadIsEncryptedForTheAccountAlone) {
  const QString payload = DNMRIMWebServicer::draft_createPayload("meet at noon", "alice");
  const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
  EXPECT_EQ(object.value("hash_type"), 6);
  EXPECT_EQ(object.value("hash_content_key").toString().size(), 40);
  EXPECT_FALSE(payload.contains("meet at noon"));
  EXPECT_EQ(DNMRIMWebServicer::draft_decodePayload(payload, "alice"), QString("meet at noon"));
  // Only the plain text is ruled out: for the wrong account, no result and unreadable text both
  // pass.
  EXPECT_NE(DNMRIMWebServicer::draft_decodePayload(payload, "bob"), QString("meet at noon"));
  EXPECT_EQ(DNMRIMWebServicer::draft_decodePayload("{}", "alice"), std::nullopt);
  // A hash type of 2^32 + 6 is no type 6.
  QJsonObject wide = object;
  // 4294967302 is 4294967296 + 6, so its low 32 bits are 6. A reader that cut the number to 32
  // bits would take it for the valid type.
  wide.insert("hash_type", 4294967302.0);
  EXPECT_EQ(DNMRIMWebServicer::draft_decodePayload(QString::fromUtf8(QJsonDocument(wide).toJson()), "alice"),
            std::nullopt);
}

TEST_F(DraftSyncTest, TypedOnOneDeviceAppearsOnAnother) {
  const ChatRoomPtr room = bobRoom("see you at 8", std::nullopt);
  const auto deviceA = startDevice("device-a");
  const auto servicerA = servicers_.last();
  const QString payload = DNMRIMWebServicer::draft_createPayload("see you at 8", "alice");
  // The text given with the job matches the draft stored in the room; a job whose text differs is
  // dropped without being sent.
  ASSERT_TRUE(
      servicerA->draft_addSyncDraftJobFromTopic(kBobTopic, payload, "see you at 8", false, *room->chatRoomId()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs() == 0; }, 20000));
  settle(deviceA);

  const QJsonObject posted = emulator->lastRequest("/message/draft").value("json").toObject();
  // The upload carries the UUID of the writing device, which is how that device later recognises
  // the draft as its own.
  EXPECT_EQ(posted.value("messages").toArray().at(0).toObject(),
            QJsonObject({{"uuid", "device-a"}, {"topic", kBobTopic}, {"payload", payload}}));
  const qint64 serverTimeMs = emulator->control("message.state")
                                  .toObject()
                                  .value("drafts")
                                  .toObject()
                                  .value("alice")
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value("serverTime")
                                  .toInteger();
  ASSERT_GT(serverTimeMs, 0);
  // After an upload the time keeps its milliseconds.
  EXPECT_DOUBLE_EQ(reread(room)->draftServerTime.value_or(0), serverTimeMs / 1000.0);

  // The same list on the writing device changes nothing: the draft is its own.
  bobRoom("", std::nullopt);
  // The local draft and its time were just cleared, so no newer time stands in the way: only the
  // matching UUID keeps the listed draft from being applied.
  deviceA->draft_getDraftList();
  settle(deviceA);
  EXPECT_EQ(reread(room)->getInputTextString(), "");

  // Another device of the account gets the draft from the list at its start.
  startDevice("device-b");
  const ChatRoomPtr onB = reread(room);
  EXPECT_EQ(onB->getInputTextString(), "see you at 8");
  // The integer division drops the milliseconds: 1700000000123 would give 1700000000 here, against
  // 1700000000.123 on the device that uploaded it.
  EXPECT_EQ(onB->draftServerTime, static_cast<double>(serverTimeMs / 1000));
  // The single notification is the second device's. Neither the upload nor the writer's own list
  // announced anything.
  EXPECT_EQ(notes(), QList<int>({1}));
}

TEST_F(DraftSyncTest, AnUndecryptableDraftIsSkippedAndTheOthersAreAppliedAndAnnounced) {
  const ChatRoomPtr room = bobRoom("", std::nullopt);
  // The group has to exist locally, because a draft for an unknown group is ignored.
  inAccount([](database::Connection& db) {
    GroupInfo group;
    group.groupId = kGroupId;
    ASSERT_TRUE(group.createWithDB(db));
  });
  const auto area = startDevice("device-a");
  testlog::LogCapture log;
  // All three fields are there, with a key of 40 characters and type 6, so the payload fails on
  // decoding and not for a missing field.
  const QString broken = R"({"hash_content":"AAAA","hash_content_key":"0123456789012345678901234567890123456789",)"
                         R"("hash_type":6})";
  // The unreadable draft stands between two good ones, so the group's draft shows that handling
  // goes on after the failure. The times end in 999 ms, which would show if they were rounded up
  // or kept.
  area->handleDraftWSEvent(
      QJsonArray{item("device-b", kBobTopic, DNMRIMWebServicer::draft_createPayload("for bob", "alice"), 1700000000999),
                 item("device-b", "user/carol/MessageBox", broken, 1700000000999),
                 item("device-b", "chatroom/55/MessageBox",
                      DNMRIMWebServicer::draft_createPayload("for group", "alice"), 1700000000999)});
  settle(area);

  EXPECT_TRUE(log.waitFor("draft_handleDraftWSEvent decode fail"));
  const ChatRoomPtr bob = reread(room);
  EXPECT_EQ(bob->getInputTextString(), "for bob");
  // From an event the time is whole seconds.
  EXPECT_EQ(bob->draftServerTime, 1700000000.0);
  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->getInputTextString(), "for group");
  // The unreadable draft must not leave an empty room for carol behind.
  EXPECT_EQ(ChatRoom::readByAccountName("carol", ChatRoom::kTypePerson), nullptr);
  EXPECT_EQ(notes(), QList<int>({2}));
}

TEST_F(DraftSyncTest, DraftsApplyOnlyWhenNewerAndForKnownConversations) {
  const ChatRoomPtr room = bobRoom("typed here", 1700000000.0);
  const auto area = startDevice("device-a");
  const QString later = DNMRIMWebServicer::draft_createPayload("later", "alice");
  struct Case {
    const char* name;
    QJsonObject item;
    QString expected;  // bob's draft afterwards
  };
  // The cases share bob's room and run in order, so the one that changes it comes last. In the
  // first, 1700000000500 ms becomes 1700000000 s, equal to the stored time and therefore not
  // newer.
  const QList<Case> cases = {
      {"same time", item("device-b", kBobTopic, later, 1700000000500), "typed here"},
      {"own device", item("device-a", kBobTopic, later, 1700000005000), "typed here"},
      {"unknown group", item("device-b", "chatroom/999/MessageBox", later, 1700000005000), "typed here"},
      {"anonymous topic", item("device-b", "anonymous/55/MessageBox", later, 1700000005000), "typed here"},
      {"cleared later", item("device-b", kBobTopic, "", 1700000006000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area->handleDraftWSEvent(QJsonArray{c.item});
    settle(area);
    EXPECT_EQ(reread(room)->getInputTextString(), c.expected);
  }
  // The raw field is empty too, not JSON around an empty text.
  EXPECT_EQ(reread(room)->inputText, "");
  EXPECT_EQ(GroupInfo::readByGroupID(999), nullptr);
  // Four cases change nothing and stay silent; the clearing is announced like any other change.
  EXPECT_EQ(notes(), QList<int>({1}));
}

TEST_F(DraftSyncTest, StaleAndFailingJobs) {
  const ChatRoomPtr room = bobRoom("newer edit", std::nullopt);
  const auto area = startDevice("device-a");
  const auto servicer = servicers_.last();
  // A job for text the user has since changed is dropped unsent.
  ASSERT_TRUE(servicer->draft_addSyncDraftJobFromTopic(
      kBobTopic, DNMRIMWebServicer::draft_createPayload("old", "alice"), "old", false, *room->chatRoomId()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs() == 0; }, 20000));
  settle(area);
  // The row is gone and nothing was posted, so the job was dropped and not uploaded.
  EXPECT_EQ(draftPosts(), 0);

  // A 701 answer sends the same job again; failures are tried four times, then the row waits.
  emulator->respond({{"method", "POST"}, {"path", "/message/draft"}, {"json", QJsonObject{{"status", 701}}}});
  // The scripted answers are used up in turn: one 701, then four failures, which makes five posts
  // for one job.
  emulator->respond({{"method", "POST"},
                     {"path", "/message/draft"},
                     {"status", 500},
                     {"json", QJsonObject{{"status", 0}}},
                     {"times", 4}});
  const auto row =
      servicer->draft_addSyncDraftJobFromTopic(kBobTopic, DNMRIMWebServicer::draft_createPayload("newer edit", "alice"),
                                               "newer edit", false, *room->chatRoomId());
  ASSERT_TRUE(row);
  // The 701 does not count as a failure, so the count stops at 4 after five posts. Waiting for the
  // upload flag as well makes sure the last attempt is over.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return area->failCount(*row->identifier) == 4 && !area->isSetting(); }, 20000));
  EXPECT_EQ(draftPosts(), 5);
  // After the fourth failure the job leaves the queue in memory but keeps its row, from which the
  // next start picks it up.
  EXPECT_TRUE(area->queuedIdentifiers().isEmpty());
  EXPECT_EQ(storedJobs(), 1);

  // The next start tries it again and it goes through.
  startDevice("device-a");
  // The scripted failures are used up by now, so the sixth post gets the emulator's normal answer
  // and the row is removed.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedJobs() == 0; }, 20000));
  EXPECT_EQ(draftPosts(), 6);
}

TEST_F(DraftSyncTest, SwitchedOffNothingIsStoredFetchedOrApplied) {
  // Overrides the switch set in SetUp, and does so before the device starts, so that the start is
  // covered too.
  DNMRIMWebServicer::setDraftSyncEnabledForTesting(false);
  const ChatRoomPtr room = bobRoom("mine", 1.0);
  EXPECT_EQ(DNMRIMWebServicer::draft_createSyncDraftJobFromTopic(
                kBobTopic, DNMRIMWebServicer::draft_createPayload("x", "alice"), "alice", "x", false, 1),
            nullptr);
  EXPECT_EQ(storedJobs(), 0);
  const auto area = startDevice("device-a");
  // The event is from another device and far newer than the stored time of 1.0, so nothing but the
  // switch keeps it from replacing the draft.
  area->handleDraftWSEvent(QJsonArray{
      item("device-b", kBobTopic, DNMRIMWebServicer::draft_createPayload("theirs", "alice"), 1800000000000)});
  settle(area);
  EXPECT_EQ(reread(room)->getInputTextString(), "mine");
  EXPECT_TRUE(emulator->requests("/message/draft").isEmpty());
  EXPECT_TRUE(notes().isEmpty());
}

}  // namespace
