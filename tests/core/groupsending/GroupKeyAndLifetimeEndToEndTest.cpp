// Groups over time, between three people on the emulator, each client in a process of its own:
// a member added later gets only the texts sent after its join; the owner hands in a new group
// key and a member that was away decodes texts of both key versions; a survival time set by the
// owner clears the older texts and dates the younger ones on every member.
#include <QDateTime>

#include "GroupConversationTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/database/DatabaseQueue.h"

using namespace grouptest;

namespace {

constexpr int kCleared = 401;
constexpr qint64 kSurvivalMs = 1800000;  // the shortest survival time that is not "never"
constexpr qint64 kTwoHoursMs = 2 * 3600 * 1000;

const QString kFirst = QStringLiteral("under the first key");
const QString kSecond = QStringLiteral("under the second key");
const QString kLongAgo = QStringLiteral("from long ago");
const QString kJustNow = QStringLiteral("from just now");

GroupChatPtr waitForDelivered(const QString& text) {
  const GroupChatPtr row = waitForGroupText(QStringLiteral("alice"), text);
  GroupChatPtr delivered;
  if (row)
    testsupport::spinUntil([&] {
      delivered = reread(row);
      return delivered && delivered->global_id.value_or(0) > 0;
    });
  return delivered && delivered->global_id.value_or(0) > 0 ? delivered : nullptr;
}

// The group data of the group, fetched again each time the fetch before ended, until `reached`.
bool fetchGroupDataUntil(const GroupInfoPtr& group, const std::function<bool()>& reached) {
  return repeatUntil(
      [group](DNMRIMRetainMessageServicer::Done done) {
        if (const auto servicer = retained())
          servicer->getChatRoomInfoAndUpdateByObject(group, done);
        else
          done(-1);
      },
      reached);
}

bool clearedBySurvivalTime(const GroupChatPtr& row) {
  const GroupChatPtr now = reread(row);
  return now && now->messageType == kCleared;
}

// A younger row keeps its text and expires the survival time after the service stamped it.
void expectDatedBySurvivalTime(const GroupChatPtr& row) {
  const GroupChatPtr now = reread(row);
  ASSERT_TRUE(now && now->server_time);
  EXPECT_NE(now->messageType.value_or(-1), kCleared);
  EXPECT_EQ(now->getMessageString(), kJustNow);
  ASSERT_TRUE(now->dueDate);
  EXPECT_NEAR(*now->dueDate, *now->server_time + kSurvivalMs / 1000, 1.0);
}

void expectClearedBySurvivalTime(const GroupChatPtr& row) {
  const GroupChatPtr now = reread(row);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->messageType.value_or(-1), kCleared);
  EXPECT_EQ(now->show.value_or(-1), 0);
  EXPECT_TRUE(now->getMessageString().isEmpty());
}

}  // namespace

TEST_F(GroupConversation, AMemberAddedLaterGetsOnlyLaterTextsAndTextsOfBothKeyVersionsDecode) {
  createGroup({"bob"});
  // Bob learns the group and its first key, then his client stops.
  QProcess* bobBefore = startPeer(QStringLiteral("GroupLaterPeer.BobBefore"));
  ASSERT_TRUE(waitForGroupWithKey()) << "the group and its key reached alice";
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-down")));
  peertest::expectPassed(peertest::finishPeer(*bobBefore));

  auto& groups = GroupIMManager::instance();
  groups.sendMessage(kFirst, kGroupId);
  ASSERT_TRUE(waitForDelivered(kFirst));

  // The service asks alice for a new key: her client makes one, wraps it and hands it in.
  emulator->control("groups.askUpload", {{"id", kGroupId}, {"account", "alice"}, {"fresh", true}});
  // One synchronisation: another one before the key is handed in would be asked again.
  retained()->groupTopic_syncGroup();
  qint64 rotated = 0;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const GroupInfoPtr group = GroupInfo::readByGroupID(kGroupId);
    if (!group || group->keyVer.value_or(0) <= kKeyVersion || group->getGroupEncrypt().isEmpty()) return false;
    rotated = *group->keyVer;
    return true;
  })) << "alice stored a new key version";
  EXPECT_EQ(emulator->control("groups.state", {{"id", kGroupId}}).toObject().value("keyVer").toVariant().toLongLong(),
            rotated)
      << "the service holds the version alice handed in";

  // Carol joins after the first text.
  auto invited = std::make_shared<std::atomic<qint64>>(-100);
  api::AccountSysAPI::instance().inviteUser({QStringLiteral("carol")}, kGroupId, alice.name, alice.token(),
                                            std::nullopt, QString(), QVariant(),
                                            [invited](qint64 status, const QJsonValue&) { *invited = status; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *invited != -100; }));
  ASSERT_EQ(*invited, 1);
  QProcess* carolProcess = startPeer(QStringLiteral("GroupLaterPeer.Carol"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  groups.sendMessage(kSecond, kGroupId);
  ASSERT_TRUE(waitForDelivered(kSecond));
  share().mark(QStringLiteral("second-sent"), QJsonDocument(QJsonObject{{"keyVer", rotated}}).toJson());
  QProcess* bobAfter = startPeer(QStringLiteral("GroupLaterPeer.BobAfter"));

  peertest::expectPassed(peertest::finishPeer(*carolProcess));
  peertest::expectPassed(peertest::finishPeer(*bobAfter));
  // The service never put the first text into carol's box.
  const QJsonObject topics =
      emulator->control("message.box", {{"account", "carol"}}).toObject().value("topics").toObject();
  int fromAlice = 0;
  for (const QJsonValue& topic : topics)
    for (const QJsonValue& entry : topic.toArray()) fromAlice += entry.toObject().value("sender") == "alice";
  EXPECT_EQ(fromAlice, 1);
}

TEST(GroupLaterPeer, BobBefore) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached bob";
  EXPECT_EQ(group->keyVer, kKeyVersion);
  conversationtest::bringDown();
  share.mark(QStringLiteral("bob-down"));
}

TEST(GroupLaterPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("carol")));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached carol";
  EXPECT_GT(group->keyVer.value_or(0), kKeyVersion) << "a member joining after the new key gets only that one";
  share.mark(QStringLiteral("carol-up"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("second-sent")));
  ASSERT_TRUE(waitForGroupText(QStringLiteral("alice"), kSecond));
  for (const GroupChatPtr& row : GroupChat::listAll())
    EXPECT_NE(row->getMessageString(), kFirst) << "a text from before the join reached carol";
  conversationtest::bringDown();
}

TEST(GroupLaterPeer, BobAfter) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  const qint64 rotated = share.readMark(QStringLiteral("second-sent")).value("keyVer").toVariant().toLongLong();
  ASSERT_GT(rotated, kKeyVersion);
  ASSERT_TRUE(bringUpChild(share, QStringLiteral("bob")));
  const GroupChatPtr first = waitForGroupText(QStringLiteral("alice"), kFirst);
  const GroupChatPtr second = waitForGroupText(QStringLiteral("alice"), kSecond);
  ASSERT_TRUE(first) << "the text under the first key decoded";
  ASSERT_TRUE(second) << "the text under the second key decoded";
  EXPECT_EQ(first->hash_id, kKeyVersion);
  EXPECT_EQ(second->hash_id, rotated);
  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->keyVer, rotated);
  conversationtest::bringDown();
}

TEST_F(GroupConversation, ASurvivalTimeClearsOlderTextsAndDatesYoungerOnesOnEveryMember) {
  createGroup({"bob", "carol"});
  QProcess* bobProcess = startPeer(QStringLiteral("GroupLifetimePeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("GroupLifetimePeer.Carol"));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group);
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-up")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-up")));

  // One text as if sent two hours ago, one now.
  auto& groups = GroupIMManager::instance();
  emulator->control("message.stampShift", {{"ms", -kTwoHoursMs}});
  groups.sendMessage(kLongAgo, kGroupId);
  const GroupChatPtr old = waitForDelivered(kLongAgo);
  emulator->control("message.stampShift", {{"ms", 0}});
  groups.sendMessage(kJustNow, kGroupId);
  const GroupChatPtr young = waitForDelivered(kJustNow);
  ASSERT_TRUE(old && young);
  share().mark(QStringLiteral("sent"));
  // Each member looks at the younger text before the survival time exists: a fetch of the group's
  // data after it is set (the member's own, at any moment) would date the text already.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-read")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-read")));

  auto set = std::make_shared<std::atomic<int>>(-1);
  api::AccountSysAPI::instance().setMessageSurvivalTimeWithUserId(
      alice.userId, kGroupId, kSurvivalMs, alice.token(), false,
      [set](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        *set = !error && data.object().value("status").toInt() == 1 ? 1 : 0;
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return *set >= 0; }));
  ASSERT_EQ(*set, 1);
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  share().mark(QStringLiteral("lifetime-set"));

  ASSERT_TRUE(fetchGroupDataUntil(group, [&] { return clearedBySurvivalTime(old); }));
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  expectClearedBySurvivalTime(old);
  expectDatedBySurvivalTime(young);
  EXPECT_EQ(GroupInfo::readByGroupID(kGroupId)->sendToDeleteTime, kSurvivalMs / 1000);
  // The service is told to clear the room up to the cut-off moment.
  QJsonObject clear;
  testsupport::spinUntil([&] {
    for (const QJsonValue& entry : emulator->control("sync.state", {}).toObject().value("clearedRooms").toArray())
      if (entry.toObject().value("account") == "alice") clear = entry.toObject();
    return !clear.isEmpty();
  });
  ASSERT_FALSE(clear.isEmpty()) << "alice's client asked the service to clear the room";
  EXPECT_EQ(clear.value("chatroomName").toString(), QStringLiteral("g-%1").arg(kGroupId));
  const qint64 cutOff = clear.value("periodMs").toVariant().toLongLong();
  EXPECT_GE(cutOff, before - kSurvivalMs - 60000);
  EXPECT_LE(cutOff, after - kSurvivalMs + 60000);

  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

namespace {

// The member joined the group three hours ago, before the older text was sent.
void joinedThreeHoursAgo() {
  const auto queue = DataBaseManager::instance().getDBQueue();
  ASSERT_TRUE(queue);
  queue->inDatabase([](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET receive_invite_time = ? WHERE id = ?"),
                                 {QDateTime::currentMSecsSinceEpoch() / 1000.0 - 3 * 3600, kGroupId}));
  });
}

void memberSeesTheSurvivalTime(const QString& name) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of a group conversation test";
  ASSERT_TRUE(bringUpChild(share, name));
  const GroupInfoPtr group = waitForGroupWithKey();
  ASSERT_TRUE(group) << "the group and its key reached " << name.toStdString();
  joinedThreeHoursAgo();
  share.mark(name + QStringLiteral("-up"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  const GroupChatPtr old = waitForGroupText(QStringLiteral("alice"), kLongAgo);
  const GroupChatPtr young = waitForGroupText(QStringLiteral("alice"), kJustNow);
  ASSERT_TRUE(old && young && old->server_time && young->server_time);
  EXPECT_NEAR(*young->server_time - *old->server_time, kTwoHoursMs / 1000, 60.0);
  EXPECT_TRUE(!young->dueDate || *young->dueDate > *young->server_time + 86400) << "no survival time yet";
  share.mark(name + QStringLiteral("-read"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("lifetime-set")));
  ASSERT_TRUE(fetchGroupDataUntil(group, [&] { return clearedBySurvivalTime(old); }));
  expectClearedBySurvivalTime(old);
  expectDatedBySurvivalTime(young);
  conversationtest::bringDown();
}

}  // namespace

TEST(GroupLifetimePeer, Bob) {
  memberSeesTheSurvivalTime(QStringLiteral("bob"));
}

TEST(GroupLifetimePeer, Carol) {
  memberSeesTheSurvivalTime(QStringLiteral("carol"));
}
