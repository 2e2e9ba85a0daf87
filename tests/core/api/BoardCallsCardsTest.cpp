// Card calls of the common form against the service emulator: cards, the archive, comments, the
// card log, checklist items, copying, sharing and files, over HTTPS and through the account's web
// socket; the calls that send nothing for want of an argument the service needs; and the calls
// filled by name.

// Calls filled by name leave out the fields a case does not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <functional>

#include "BoardCallsCardsTestSupport.h"
#include "ForwardingTunnel.h"
#include "NetworkDrain.h"
#include "RequestMatch.h"

namespace {

using namespace boardcardstest;

TEST_F(BoardCallsCardsTest, EveryCardCallOverHttps) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name.toStdString());
    apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object().value("status").toInt(), 1)
        << QJsonDocument(result.data.object()).toJson().constData();
    expectSent(row, false);

    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"json", QJsonObject{{"status", 0}, {"message", "busy"}}}});
    result = run(row.call);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.data.object().value("message").toString(), "busy");

    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
    result = run(row.call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 500);
  }
  expectTableOutcome();
}

TEST_F(BoardCallsCardsTest, EveryCardCallThroughTheWebSocket) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  const std::vector<Row> table = rows();
  for (size_t i = 0; i < table.size(); ++i) {
    const Row& row = table[i];
    SCOPED_TRACE(row.name.toStdString());
    apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    ASSERT_EQ(tunnel->calls().size(), 2 * i + 1);
    EXPECT_EQ(tunnel->calls().back().path, row.path);
    EXPECT_EQ(api::HttpHelper::getHTTPMethodString(tunnel->calls().back().method), row.method);
    expectSent(row, true);

    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"status", 404}, {"json", QJsonObject{{"status", 0}}}});
    result = run(row.call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "ws.http.proxy");
    EXPECT_EQ(result.error->code, 404);
  }
  expectTableOutcome();
}

TEST_F(BoardCallsCardsTest, MissingNeededArgumentsSendNothing) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  const QVariant noUser;
  const QString noToken;
  const qint64 k = kanban, c0 = card_[0];
  const std::vector<std::pair<const char*, std::function<void(api::DataCompletion)>>> calls = {
      {"list: kanban id as text",
       [&](auto c) {
         api_.board_getCardListWithUserID(kUserId, "alice", QString::number(k), todo, QString(), {}, {}, {}, {}, c);
       }},
      {"list: user id as text",
       [&](auto c) { api_.board_getCardListWithUserID("7", "alice", k, todo, QString(), {}, {}, {}, {}, c); }},
      {"list: no list",
       [&](auto c) {
         api_.board_getCardListWithUserID(kUserId, "alice", k, QVariant(), QString(), {}, {}, {}, {}, c);
       }},
      {"detail: no card",
       [&](auto c) { api_.board_getCardDetailWithUserID(kUserId, "alice", kToken, k, std::nullopt, c); }},
      {"create: no token",
       [&](auto c) {
         api_.board_createCardWithUserID(kUserId, "alice", noToken, k, todo, "t", 0, "", 1, 0, std::nullopt, {}, {},
                                         QString(), std::nullopt, QVariant(), c);
       }},
      {"edit: no user",
       [&](auto c) {
         api_.board_editCardWithUserID(noUser, "alice", kToken, k, std::nullopt, c0, "t", std::nullopt, QString(),
                                       std::nullopt, {}, {}, std::nullopt, QString(), QVariant(), c);
       }},
      {"delete: no kanban",
       [&](auto c) { api_.board_deleteCardWithUserID(kUserId, "alice", kToken, std::nullopt, c0, c); }},
      {"position: no card",
       [&](auto c) { api_.board_changeCardPositionWithUserID(kUserId, "alice", kToken, k, todo, std::nullopt, 1, c); }},
      {"move cards: no token",
       [&](auto c) { api_.board_moveMultiCardsWithUserID(kUserId, "alice", noToken, k, todo, {c0}, c); }},
      {"delete cards: no user",
       [&](auto c) { api_.board_deleteMultiCardsWithUserID(noUser, "alice", kToken, k, {c0}, c); }},
      {"archive: no card",
       [&](auto c) { api_.board_archiveCardViewersWithUserID(kUserId, "alice", kToken, k, std::nullopt, c); }},
      {"restore: no kanban",
       [&](auto c) { api_.board_unArchiveCardViewersWithUserID(kUserId, "alice", kToken, std::nullopt, c0, c); }},
      {"restore cards: no ids",
       [&](auto c) { api_.board_unArchiveCardsWithUserID(kUserId, "alice", kToken, k, std::nullopt, todo, c); }},
      {"archive page: no kanban",
       [&](auto c) { api_.board_getKanbanArchiveCardsWithUserID(kUserId, "alice", kToken, std::nullopt, 1, "s", c); }},
      {"purge: no token", [&](auto c) { api_.board_deleteAllArchiveCardsWithUserID(kUserId, "alice", noToken, k, c); }},
      {"comment: no card",
       [&](auto c) { api_.board_createCardReplyWithUserID(kUserId, "alice", kToken, k, std::nullopt, "p", c); }},
      {"delete comment: no reply",
       [&](auto c) { api_.board_deleteCardReplyWithUserID(kUserId, "alice", kToken, k, std::nullopt, c); }},
      {"card log: no kanban",
       [&](auto c) { api_.board_getCardLogWithUserID(kUserId, "alice", kToken, std::nullopt, c0, 1, c); }},
      {"new item: no title",
       [&](auto c) { api_.board_createTodoForCardWithUserID(kUserId, "alice", kToken, k, c0, QString(), c); }},
      {"edit item: no item",
       [&](auto c) { api_.board_editTodoWithUserID(kUserId, "alice", kToken, k, c0, std::nullopt, "t", 1, 1, c); }},
      {"delete item: no card",
       [&](auto c) { api_.board_deleteTodoWithUserID(kUserId, "alice", kToken, k, std::nullopt, item, c); }},
      {"copy: no source card",
       [&](auto c) {
         api_.board_copyCardsWithUserID(kUserId, "alice", kToken, k, otherKanban, std::nullopt, inbox, 1, 1, 1, 1, 1, 1,
                                        QString(), c);
       }},
      {"copy: no source kanban",
       [&](auto c) {
         api_.board_copyCardsWithUserID(kUserId, "alice", kToken, std::nullopt, otherKanban, c0, inbox, 1, 1, 1, 1, 1,
                                        1, QString(), c);
       }},
      {"share: no user",
       [&](auto c) {
         api_.board_shareCardWithUserID(noUser, "alice", kToken, k, c0, {"user/bob/MessageBox"}, "t", c);
       }},
      {"rename: no token",
       [&](auto c) { api_.board_renameCardFileWithUserID(kUserId, "alice", noToken, k, c0, "kanban/7/a", "n", c); }},
      {"rename: no card",
       [&](auto c) {
         api_.board_renameCardFileWithUserID(kUserId, "alice", kToken, k, std::nullopt, "kanban/7/a", "n", c);
       }},
  };
  std::vector<apitest::Capture> captures(calls.size());
  for (size_t i = 0; i < calls.size(); ++i) calls[i].second(captures[i].completion());
  // The three file calls of the common form check nothing: they go out whatever they are given.
  run([&](auto c) { api_.board_getPresignLinkeWithUserID(kUserId, "alice", "", 1, c); });
  ASSERT_TRUE(testsupport::drainWithNetwork());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(captures[i].count(), 0) << calls[i].first;
  EXPECT_EQ(tunnel->calls().size(), 1u);
  EXPECT_TRUE(emulator->requests("/message/v2/kanban/").isEmpty());
  EXPECT_TRUE(emulator->requests("/api/v5/").isEmpty());
  EXPECT_EQ(emulator->requests("/user_service/v3/kanban/").size(), 1);
}

// Each call filled by name sends what its positional form sends. The values differ from field to
// field, so one taken for another shows.
TEST_F(BoardCallsCardsTest, CardCallsByNameSendWhatThePositionalFormsSend) {
  const qint64 k = kanban, c0 = card_[0];
  const QVariantList files{QVariantMap{{"objectId", "kanban/7/b"}, {"filename", "b.pdf"}, {"size", 2048}}};
  const std::vector<apitest::BothForms> forms = {
      {"create", path("/card"),
       [&](auto c) {
         api_.board_createCardWithUserID(kUserId, "alice", kToken, k, todo, "full", 2, "cipher", 3.5, 1700000000000.0,
                                         QVariantList{8}, files, QVariantList{tag}, "kanban/7/cover",
                                         QStringList{"step"}, true, c);
       },
       [&](auto c) {
         api_.board_createCardWithUserID({.userId = kUserId,
                                          .userName = "alice",
                                          .token = kToken,
                                          .kanbanId = k,
                                          .boardId = todo,
                                          .title = "full",
                                          .colorNumber = 2,
                                          .payload = "cipher",
                                          .position = 3.5,
                                          .expire = 1700000000000.0,
                                          .delegates = QVariantList{8},
                                          .files = files,
                                          .tagIds = QVariantList{tag},
                                          .coverObject = "kanban/7/cover",
                                          .checklist = QStringList{"step"},
                                          .needCalendarMessage = true},
                                         c);
       }},
      {"edit", path("/card/edit"),
       [&](auto c) {
         api_.board_editCardWithUserID(kUserId, "alice", kToken, k, done, c0, "written", 1, "cipher", 5000.0,
                                       QVariantList{9}, QVariantList{8}, QVariantList{tag}, "kanban/7/c2", 0, c);
       },
       [&](auto c) {
         api_.board_editCardWithUserID({.userId = kUserId,
                                        .userName = "alice",
                                        .token = kToken,
                                        .kanbanId = k,
                                        .boardId = done,
                                        .cardId = c0,
                                        .title = "written",
                                        .colorNumber = 1,
                                        .payload = "cipher",
                                        .expire = 5000.0,
                                        .addDelegates = QVariantList{9},
                                        .removeDelegates = QVariantList{8},
                                        .tagIds = QVariantList{tag},
                                        .coverObject = "kanban/7/c2",
                                        .needCalendarMessage = 0},
                                       c);
       }},
      {"copy", path("/card/copy"),
       [&](auto c) {
         api_.board_copyCardsWithUserID(kUserId, "alice", kToken, k, otherKanban, c0, inbox, 2, 3, 4, 5, 6, 7, "re", c);
       },
       [&](auto c) {
         api_.board_copyCardsWithUserID({.userId = kUserId,
                                         .userName = "alice",
                                         .token = kToken,
                                         .sourceKanbanId = k,
                                         .targetKanbanId = otherKanban,
                                         .sourceCardId = c0,
                                         .targetBoardId = inbox,
                                         .copyFile = 2,
                                         .copyTag = 3,
                                         .copyExpire = 4,
                                         .copyDelegate = 5,
                                         .copyReply = 6,
                                         .copyCheckList = 7,
                                         .payload = "re"},
                                        c);
       }},
  };
  apitest::expectSameRequests(*emulator, forms);
  // Left out, a field is absent: the bare named card is the card with defaults.
  run([&](auto c) {
    api_.board_createCardWithUserID({.userId = kUserId, .token = kToken, .kanbanId = k, .title = "t"}, c);
  });
  EXPECT_EQ(
      emulator->lastRequest(path("/card")).value("json").toObject(),
      parse(QStringLiteral(R"({"kanbanId":%1,"boardId":0,"title":"t","color":0,"payload":"","expire":0})").arg(k)));
}

}  // namespace
