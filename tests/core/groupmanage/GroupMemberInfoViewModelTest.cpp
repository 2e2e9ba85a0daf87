// Owner transfer against the emulator: the member list after a confirmed transfer (also for a new
// owner without a local entry), a refused transfer that changes nothing, the transfer-and-leave
// path, and the member-list corrections.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>

#include "ChatRoomActionsTestSupport.h"
#include "NetworkDrain.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupMemberInfoViewModel.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"

namespace {

using groupmembers::memberArray;

class OwnerTransfer : public chatlisttest::ChatListActionsTest {
 protected:
  void SetUp() override {
    ChatListActionsTest::SetUp();
    if (HasFatalFailure()) return;
    useRecordingReceiver();
    useRecordingRetained();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
    model = std::make_unique<GroupMemberInfoViewModel>();
    model->setDataLoading([this](bool on) { loading << on; });
    model->setErrorAlert([this](const QString& text) { errors << text; });
  }
  void TearDown() override {
    model.reset();
    groupmembers::waitForStores();
    ChatListActionsTest::TearDown();
  }
  qint64 userIdOn(qint64 groupId, const QString& name) {
    return emulator->control("groups.state", {{"id", groupId}})
        .toObject()
        .value("members")
        .toObject()
        .value(name)
        .toObject()
        .value("userId")
        .toInteger();
  }
  static ContactPtr memberContact(const QString& name, qint64 userId) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    c->userId = userId;
    return c;
  }
  // The stored member list's position per user id.
  QMap<qint64, int> storedPositions(qint64 groupId) {
    groupmembers::waitForStores();
    QMap<qint64, int> out;
    const GroupInfoPtr stored = GroupInfo::readByGroupID(groupId);
    if (!stored) return out;
    for (const QJsonValue& v : memberArray(stored->memberList))
      out.insert(v.toObject().value("userId").toInteger(), v.toObject().value("position").toInt());
    return out;
  }

  std::unique_ptr<GroupMemberInfoViewModel> model;
  QList<bool> loading;
  QStringList errors;
};

TEST_F(OwnerTransfer, AConfirmedTransferMakesTheNewOwnerAndTheFormerOwnerAMemberHere) {
  emulator->control("groups.create", {{"id", 400}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const qint64 alice = LoginManager::instance().user_id();
  const qint64 bob = userIdOn(400, "bob");
  // bob has no local entry yet: his entry is appended.
  addGroup(400, "Team", {member("alice", 11, alice)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(400);
  bool done = false;
  model->doTranferRootTo(memberContact("bob", bob), group, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done || !errors.isEmpty(); }, 15000));
  // The model tells its loading state through the main queue: the end may come a turn after the
  // completion.
  ASSERT_TRUE(testsupport::spinUntil([&] { return loading.size() >= 2; }, 15000));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  EXPECT_EQ(emulator->control("groups.state", {{"id", 400}}).toObject().value("root").toString(), "bob");
  EXPECT_EQ(group->memberPositionWithUserName("alice").toInt(-1), 0);
  const QJsonArray members = memberArray(group->memberList);
  ASSERT_EQ(members.size(), 2);
  EXPECT_EQ(members.last().toObject(),
            (QJsonObject{{"userId", alice}, {"position", 0}, {"userName", "alice"}, {"displayName", "alice-display"}}));
  EXPECT_EQ(members.first().toObject(), (QJsonObject{{"userId", bob}, {"position", 11}}));
  EXPECT_EQ(storedPositions(400), (QMap<qint64, int>{{alice, 0}, {bob, 11}}));
  EXPECT_TRUE(journal->entries().contains(QStringLiteral("retained members 400")));
}

TEST_F(OwnerTransfer, ARefusedTransferShowsItsErrorAndChangesNothing) {
  // alice is not the owner on the service: it refuses with 31.
  emulator->control("groups.create", {{"id", 401}, {"root", "bob"}, {"members", QJsonArray{"alice"}}});
  const qint64 alice = LoginManager::instance().user_id();
  const qint64 bob = userIdOn(401, "bob");
  addGroup(401, "Theirs", {member("alice", 11, alice), member("bob", 0, bob)});
  const GroupInfoPtr group = GroupInfo::readByGroupID(401);
  const QString before = group->memberList;
  bool done = false;
  model->doTranferRootTo(memberContact("bob", bob), group, [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(done);
  EXPECT_EQ(errors, QStringList{DNMRBaseModel::getErrorMsgWithObj(QVariant(31))});
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  EXPECT_EQ(group->memberList, before);
  EXPECT_EQ(storedPositions(401), (QMap<qint64, int>{{alice, 11}, {bob, 0}}));
  EXPECT_FALSE(journal->entries().contains(QStringLiteral("retained members 401")));
}

TEST_F(OwnerTransfer, TransferAndLeaveDropsTheGroupHereAtOnce) {
  emulator->control("groups.create", {{"id", 402}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const qint64 bob = userIdOn(402, "bob");
  addGroup(402, "Leaving", {member("alice", 11, LoginManager::instance().user_id()), member("bob", 0, bob)});
  int chatListUpdates = 0;
  const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kChatlistDataUpdateNotification, QVariant(), nullptr,
      [&](const platform::Notification&) { ++chatListUpdates; });
  bool done = false;
  model->doTranferRootAndLeaveTo(memberContact("bob", bob), GroupInfo::readByGroupID(402), [&] { done = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return done || !errors.isEmpty(); }, 15000));
  // The model tells its loading state through the main queue, a hop after the completion.
  ASSERT_TRUE(testsupport::spinUntil([&] { return loading.size() >= 2; }, 15000));
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  EXPECT_FALSE(GroupInfo::readByGroupID(402));
  EXPECT_EQ(chatListUpdates, 1);
}

TEST(GroupMemberListCorrections, EntriesMoveToTheEndWithTheirNewValues) {
  const QString list =
      QStringLiteral(R"([{"userId":1,"userName":"a","position":9},{"userId":"2","userName":"b","banExpiredTime":0},)"
                     R"({"userId":3,"userName":"c"}])");
  struct Case {
    QString got;
    QJsonObject last;
    int size;
  };
  const QList<Case> cases = {
      {groupmembers::withPosition(list, 1, 0), {{"userId", 1}, {"userName", "a"}, {"position", 0}}, 3},
      // A user id stored as text still matches as a number.
      {groupmembers::withPosition(list, 2, 9),
       {{"userId", 2}, {"userName", "b"}, {"banExpiredTime", 0}, {"position", 9}},
       3},
      {groupmembers::withPosition(list, 7, 9), {{"userId", 7}, {"position", 9}}, 4},
      {groupmembers::withBanExpiredTime(list, "c", 9999),
       {{"userId", 3}, {"userName", "c"}, {"banExpiredTime", 9999}},
       3},
      {groupmembers::withBanExpiredTime(list, "zed", 0), {{"userName", "zed"}, {"banExpiredTime", 0}}, 4},
      {groupmembers::withPosition(QStringLiteral("not json"), 5, 11), {{"userId", 5}, {"position", 11}}, 1},
  };
  for (const Case& c : cases) {
    const QJsonArray got = memberArray(c.got);
    ASSERT_EQ(got.size(), c.size) << c.got.toStdString();
    EXPECT_EQ(got.last().toObject(), c.last) << c.got.toStdString();
  }
  // Bot lists: only object entries are examined; bare ids stay.
  const QJsonArray bots = memberArray(groupmembers::withBotPosition(
      QStringLiteral(R"([17,{"id":3,"name":"helper","position":0}])"), QStringLiteral("helper"), 9));
  EXPECT_EQ(bots, (QJsonArray{17, QJsonObject{{"id", 3}, {"name", "helper"}, {"position", 9}}}));
}

}  // namespace
