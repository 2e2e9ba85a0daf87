// The sub-group list's model: the three lists made from the service's reply (types checked key by
// key, favourites marked, joined entries marked as joined) and the disband request.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

#include "GroupManagementServiceFixture.h"
#include "core/groupmanage/SubGroupListViewModel.h"

namespace {

QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

class SubGroupListViewModelTest : public managetest::ServiceGroupTest {
 protected:
  struct Lists {
    SubGroupListViewModel::GroupList joined, publicList, privateList;
    int calls = 0;
  };
  Lists parsed(const QJsonValue& reply) {
    Lists lists;
    model.parseSubGroupListReply(reply, [&](const auto& j, const auto& pu, const auto& pr) {
      lists.joined = j;
      lists.publicList = pu;
      lists.privateList = pr;
      ++lists.calls;
    });
    return lists;
  }
  SubGroupListViewModel model;
};

TEST_F(SubGroupListViewModelTest, RepliesWithoutListsGiveThreeEmptyLists) {
  for (const QJsonValue& reply : {QJsonValue(), QJsonValue(QJsonArray{}), QJsonValue(parse(R"({"status":1})")),
                                  QJsonValue(parse(R"({"subChatrooms":[]})")),
                                  QJsonValue(parse(R"({"subChatrooms":{"joined":{},"public":"x"}})"))}) {
    const Lists lists = parsed(reply);
    EXPECT_EQ(lists.calls, 1);
    EXPECT_TRUE(lists.joined.isEmpty() && lists.publicList.isEmpty() && lists.privateList.isEmpty());
  }
}

TEST_F(SubGroupListViewModelTest, EntriesBecomeRecordsKeyByKey) {
  auto favorite = std::make_shared<GroupInfo>();
  favorite->groupId = 31;
  favorite->groupName = QStringLiteral("fav");
  favorite->relation = 1;
  favorite->favorite = true;
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(favorite->createWithDB(db));
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET favorite = 1, status = 1 WHERE id = 31"), {}));
  });

  ASSERT_EQ(GroupInfo::listFavoriteGroups().size(), 1);
  const Lists lists = parsed(parse(R"({"subChatrooms":{
      "joined":[{"id":31,"title":"Climbers","isPrivate":true,"adminLevel":1024,"position":11,"memberCount":4,
                 "mainChatroomId":100,"messageSurvivalLimit":86400,"photoKey":"p-31"}],
      "public":[{"id":32,"title":7,"adminLevel":"x","isPrivate":"yes"}, 5],
      "private":[{"id":33,"isPrivate":1}]}})"));
  ASSERT_EQ(lists.joined.size(), 1);
  ASSERT_EQ(lists.publicList.size(), 1) << "an entry that is no object is left out";
  ASSERT_EQ(lists.privateList.size(), 1);
  const GroupInfoPtr joined = lists.joined.first();
  EXPECT_EQ(joined->groupId, 31);
  EXPECT_EQ(joined->groupName, "Climbers");
  EXPECT_TRUE(joined->isPrivateGroup);
  EXPECT_EQ(joined->relation, 1) << "joined even when private";
  EXPECT_EQ(joined->member_admin_level, 1024);
  EXPECT_EQ(joined->subGroupPosition, 11);
  EXPECT_EQ(joined->mainGroupId, 100);
  EXPECT_EQ(joined->photoKey, "p-31");
  EXPECT_TRUE(joined->favorite);
  EXPECT_EQ(joined->disbandTimestamp, 0);
  const GroupInfoPtr other = lists.publicList.first();
  EXPECT_TRUE(other->groupName.isNull()) << "a title of another type is none";
  EXPECT_EQ(other->member_admin_level, 0);
  EXPECT_FALSE(other->isPrivateGroup);
  EXPECT_EQ(other->relation, 0);
  EXPECT_FALSE(other->favorite);
  EXPECT_TRUE(lists.privateList.first()->isPrivateGroup);
  EXPECT_EQ(model.subGroupList.size(), 3);
}

TEST_F(SubGroupListViewModelTest, DisbandAnswersWhetherTheServiceAgreed) {
  emulator->addAccount(accountName, managetest::kToken, managetest::kUserId, {{"uuid", "manage-device"}});
  const QString jwt = emulator->control("issueJwt", {{"name", accountName}}).toString();
  ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(QStringLiteral("manage-device"), accountName));
  const qint64 main = emulator->control("groupcreate.seed", {{"root", accountName}, {"members", QJsonArray{"bob"}}})
                          .toObject()
                          .value("id")
                          .toInteger();
  const qint64 sub =
      emulator->control("groupcreate.seed", {{"root", accountName}, {"kind", "sub"}, {"mainChatroomId", main}})
          .toObject()
          .value("id")
          .toInteger();
  std::optional<bool> answer;
  const auto disband = [&](const QList<qint64>& ids) {
    answer.reset();
    model.disbandSubGroups(main, accountName, jwt, ids, [&](bool ok) { answer = ok; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return answer.has_value(); }, 15000));
    return answer.value_or(false);
  };
  EXPECT_TRUE(disband({}));
  EXPECT_EQ(
      QJsonDocument::fromJson(emulator->lastRequest("/api/v5/sub-chatroom/disband").value("body").toString().toUtf8())
          .object()
          .value("subChatroomIds")
          .toArray()
          .size(),
      0);
  EXPECT_TRUE(disband({sub}));
  EXPECT_TRUE(emulator->control("groupcreate.state", {{"id", sub}}).isNull());
  EXPECT_FALSE(disband({sub})) << "no such sub-group any more";
}

}  // namespace
