// Kanban, viewer, list and label calls against the service emulator: what each call sends
// (method, path, query, body, authorization), over HTTPS and through the account's web socket,
// the replies and failures as the kanban window receives them, and the calls that send nothing
// because an argument the service needs is missing.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-login-token");
// The same 7 stands in the literal inside path(), so both have to change together.
constexpr qint64 kUserId = 7;
// The "invite viewers" row expects this id as 8 in its body, and the final state is checked for
// the key "8".
constexpr qint64 kBobId = 8;

using apitest::bearer;

// Invalid text gives an empty object without an error, so a slip in an expected body appears as a
// mismatch against {}.
QJsonObject parse(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The ids of the seeded kanban.
struct Seed {
  // The ids stay 0 until SetUp has read them from the emulator's answer.
  qint64 kanban = 0;
  qint64 todo = 0;
  qint64 done = 0;
  qint64 tag = 0;
  qint64 card = 0;
};

// One call of the table: what it sends. `query` for GET and DELETE (values as texts), `json` the
// exact body of POST and PUT (null for none).
struct Row {
  QString name;
  // Takes the completion as its argument, so the same row can be run several times, each time with
  // a fresh one.
  std::function<void(api::DataCompletion)> call;
  QString method;
  QString path;
  QJsonObject query;
  QJsonValue json;
};

class BoardCallsTest : public apitest::EmulatorTest {
 protected:
  // Both accounts are registered before seeding, since the kanban names alice as owner and bob as
  // viewer.
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    // An assertion that fails in the base SetUp returns from that function alone; this check keeps
    // the rest from using an emulator that may be missing.
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
    emulator->addAccount("bob", kBobToken, kBobId);
    const QJsonObject ids =
        emulator
            ->control(
                "board.seed",
                {{"owner", "alice"},
                 {"roomId", "room-1"},
                 {"title", "Plans"},
                 {"boards", QJsonArray{"Todo", "Done"}},
                 {"tags", QJsonArray{QJsonObject{{"title", "urgent"}, {"color", 3}}}},
                 {"cards", QJsonArray{QJsonObject{{"board", 0}, {"title", "write"}, {"expire", 1700000000000.0}}}},
                 {"viewers", QJsonArray{QJsonObject{{"account", "bob"}, {"editAuth", 0}}}}})
            .toObject();
    seed.kanban = ids.value("kanbanId").toInteger();
    seed.todo = ids.value("boardIds").toArray().at(0).toInteger();
    seed.done = ids.value("boardIds").toArray().at(1).toInteger();
    seed.tag = ids.value("tagIds").toArray().at(0).toInteger();
    seed.card = ids.value("cardIds").toArray().at(0).toInteger();
  }
  // The tail is added unencoded, which suits the fixed texts used here: path("/info") gives
  // "/message/v2/kanban/7/info".
  QString path(const char* tail) const { return QStringLiteral("/message/v2/kanban/7") + QLatin1String(tail); }
  QString id(qint64 value) const { return QString::number(value); }

  // Every call of the area in an order the service accepts; later rows rely on earlier ones.
  std::vector<Row> rows() {
    const qint64 k = seed.kanban;
    return {
        {"create kanban",
         [=, this](auto c) { api_.board_createKanbanWithUserID(kUserId, "alice", kToken, "room-2", c); },
         "POST",
         path("/start"),
         {},
         parse(R"({"roomId":"room-2"})")},
        {"kanban info",
         [=, this](auto c) { api_.board_getKanbanInfoWithUserID(kUserId, "alice", kToken, "room-1", c); },
         "GET",
         path("/info"),
         {{"roomId", "room-1"}},
         QJsonValue::Null},
        {"all kanbans",
         [=, this](auto c) { api_.board_getAllKanbanInfoWithUserID(kUserId, "alice", kToken, c); },
         "GET",
         path("/all"),
         {},
         QJsonValue::Null},
        {"all kanbans short",
         [=, this](auto c) { api_.board_simpleGetAllKanban(kUserId, "alice", kToken, c); },
         "GET",
         path("/all/simple"),
         {},
         QJsonValue::Null},
        {"default titles",
         [=, this](auto c) {
           // Just "room-1" was seeded with a kanban; the list of rooms must be sent whole,
           // including "room-9".
           api_.board_getKanbanDefaultNameWithUserID(kUserId, "alice", kToken, QStringList{"room-1", "room-9"}, c);
         },
         "POST",
         path("/default/title"),
         {},
         parse(R"({"roomIds":["room-1","room-9"]})")},
        {"rename kanban",
         [=, this](auto c) {
           // An unset colour and a null cover are left out of the body instead of being sent as 0
           // or "", which would read as a change.
           api_.board_changeKanbanWithUserID(kUserId, "alice", kToken, k, "Roadmap", std::nullopt, QString(), c);
         },
         "PUT",
         path("/info"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"title":"Roadmap"})").arg(k))},
        {"kanban colour only",
         [=, this](auto c) {
           // The mirror case: a null title is dropped and the colour alone is sent.
           api_.board_changeKanbanWithUserID(kUserId, "alice", kToken, k, QString(), 4, QString(), c);
         },
         "PUT",
         path("/info"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"background":4})").arg(k))},
        {"kanban cover",
         [=, this](auto c) {
           // The last of the three changes to the kanban, so its title, colour and cover are the
           // ones the final state must show.
           api_.board_changeKanbanWithUserID(kUserId, "alice", kToken, k, "T", 2, "kanban/7/cover.png", c);
         },
         "PUT",
         path("/info"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"title":"T","background":2,"coverObject":"kanban/7/cover.png"})")
                   .arg(k))},
        {"read mark",
         [=, this](auto c) { api_.board_setKanbanReadWithUserID(kUserId, "alice", kToken, k, 1, c); },
         "POST",
         path("/read"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"readType":1})").arg(k))},
        {"favourite",
         [=, this](auto c) { api_.board_addKanbanToFavoriteWithUserID(kUserId, "alice", kToken, k, c); },
         "POST",
         path("/favorite"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1})").arg(k))},
        {"unfavourite",
         [=, this](auto c) { api_.board_deleteKanbanFromFavoriteWithUserID(kUserId, "alice", kToken, k, c); },
         "DELETE",
         path("/favorite"),
         {{"kanbanId", id(k)}},
         QJsonValue::Null},
        {"newest log page",
         [=, this](auto c) { api_.board_getKanbanLogWithUserID(kUserId, "alice", kToken, k, std::nullopt, c); },
         "GET",
         path("/log"),
         {{"kanbanId", id(k)}},
         QJsonValue::Null},
        {"older log page",
         [=, this](auto c) { api_.board_getKanbanLogWithUserID(kUserId, "alice", kToken, k, 3, c); },
         "GET",
         path("/log"),
         {{"kanbanId", id(k)}, {"queryLogId", "3"}},
         QJsonValue::Null},
        {"kanban calendar",
         [=, this](auto c) { api_.board_getKanbanDuedateCardsWithUserID(kUserId, "alice", kToken, k, c); },
         "GET",
         path("/kanban/calendar"),
         {{"kanbanId", id(k)}},
         QJsonValue::Null},
        {"calendar",
         [=, this](auto c) { api_.board_getDuedateCardsWithUserID(kUserId, "alice", kToken, c); },
         "GET",
         path("/calendar"),
         {},
         QJsonValue::Null},
        {"invite viewers",
         [=, this](auto c) {
           // Bob was seeded with editAuth 0, and this raises him to 1. Viewer 9 is removed again
           // by "kick viewers", which leaves {"8":1}.
           api_.board_inviteKanbanViewersWithUserID(kUserId, "alice", kToken, k, QVariantList{kBobId, 9}, 1, c);
         },
         "PUT",
         path("/share/invite"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"viewers":[8,9],"editAuth":1})").arg(k))},
        {"viewers",
         [=, this](auto c) { api_.board_kanbanViewersWithUserID(kUserId, "alice", kToken, k, c); },
         "GET",
         path("/share"),
         {{"kanbanId", id(k)}},
         QJsonValue::Null},
        {"kick viewers",
         [=, this](auto c) { api_.board_kickKanbanViewersWithUserID(kUserId, "alice", kToken, k, QVariantList{9}, c); },
         "PUT",
         path("/share/kick"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"viewers":[9]})").arg(k))},
        {"new list",
         [=, this](auto c) { api_.board_createBoardWithUserID(kUserId, "alice", k, kToken, 1.5, "Doing", c); },
         "POST",
         path("/board"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"title":"Doing","position":1.5})").arg(k))},
        {"new list at the end",
         [=, this](auto c) { api_.board_createBoardWithUserID(kUserId, "alice", k, kToken, std::nullopt, "Later", c); },
         "POST",
         path("/board"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"title":"Later"})").arg(k))},
        {"rename list",
         [=, this](auto c) {
           // The new title is gone from the final state because "delete list" removes this list at
           // the end.
           api_.board_changeBoardNameWithUserID(kUserId, "alice", kToken, k, seed.todo, "To do", c);
         },
         "PUT",
         path("/board/title"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2,"title":"To do"})").arg(k).arg(seed.todo))},
        {"move list",
         [=, this](auto c) {
           // 0.5 is below the 1.5 given to "Doing", so Done comes before it in the final order.
           api_.board_changeBoardPositionWithUserID(kUserId, "alice", kToken, k, seed.done, 0.5, c);
         },
         "PUT",
         path("/board/position"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2,"position":0.5})").arg(k).arg(seed.done))},
        {"sort list",
         [=, this](auto c) { api_.board_sortCardInBoardWithUserID(kUserId, "alice", kToken, k, seed.todo, 4, c); },
         "POST",
         path("/board/sort"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2,"sortBy":4})").arg(k).arg(seed.todo))},
        {"move all cards",
         [=, this](auto c) { api_.board_moveAllCardsWithUserID(kUserId, "alice", kToken, k, seed.todo, seed.done, c); },
         "PUT",
         path("/card/position/all"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"sourceBoardId":%2,"targetBoardId":%3})")
                   .arg(k)
                   .arg(seed.todo)
                   .arg(seed.done))},
        {"archive list",
         [=, this](auto c) { api_.board_archiveAllCardWithUserID(kUserId, "alice", kToken, k, seed.done, c); },
         "PUT",
         path("/card/archive/all"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2})").arg(k).arg(seed.done))},
        {"labels",
         [=, this](auto c) { api_.board_getKanbanTagsWithUserID(kUserId, "alice", kToken, k, c); },
         "GET",
         path("/tag"),
         {{"kanbanId", id(k)}},
         QJsonValue::Null},
        {"new label",
         [=, this](auto c) { api_.board_createKanbanTagWithUserID(kUserId, "alice", kToken, k, "later", 5, c); },
         "POST",
         path("/tag"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"title":"later","color":5})").arg(k))},
        {"edit label",
         [=, this](auto c) { api_.board_editKanbanTagWithUserID(kUserId, "alice", kToken, k, seed.tag, "now", 1, c); },
         "PUT",
         path("/tag"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"title":"now","color":1,"tagId":%2})").arg(k).arg(seed.tag))},
        {"delete label",
         [=, this](auto c) { api_.board_deleteKanbanTagWithUserID(kUserId, "alice", kToken, k, seed.tag, c); },
         "DELETE",
         path("/tag"),
         {{"kanbanId", id(k)}, {"tagId", id(seed.tag)}},
         QJsonValue::Null},
        {"delete list",
         [=, this](auto c) { api_.board_deleteBoardWithUserID(kUserId, "alice", k, kToken, seed.todo, c); },
         "DELETE",
         path("/board"),
         {{"kanbanId", id(k)}, {"boardId", id(seed.todo)}},
         QJsonValue::Null},
    };
  }

  // What the service saw of the row's request.
  void expectSent(const Row& row, bool tunnelled) {
    // Takes the newest request for the path, so it has to follow the row's call directly;
    // EveryCallOverHttps calls it before sending the same request again.
    const QJsonObject seen = emulator->lastRequest(row.path);
    EXPECT_EQ(seen.value("method").toString(), row.method);
    // Compares the path before decoding, so that a wrongly encoded character would not go
    // unnoticed.
    EXPECT_EQ(seen.value("rawPath").toString(), row.path);
    // The whole object is compared: an extra parameter fails just as a missing one does.
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    // A row with null `json` must send an empty body, not "null" or "{}". Other rows compare
    // parsed JSON, where the order of keys plays no part.
    if (row.json.isNull())
      EXPECT_EQ(seen.value("body").toString(), "");
    else
      EXPECT_EQ(seen.value("json"), row.json);
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    EXPECT_EQ(headers.value("device").toString(), "desktop");
    // Checked for presence alone, so the test does not depend on which language is set.
    EXPECT_TRUE(headers.contains("language"));
    // The socket names the account it carries calls for.
    EXPECT_EQ(headers.contains("user_name"), tunnelled);
  }

  Seed seed;
  // One instance for the whole process, so a tunnel or setting it still uses could affect a later
  // test.
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// Each call: what the service sees and its success; then a service error and an HTTP failure
// that reach the completion unchanged.
TEST_F(BoardCallsTest, EveryCallOverHttps) {
  // Each row runs three times, but the service acts on the first call alone: the other two get
  // prepared answers. That is why the final state shows "Doing" and "Later" once each.
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name.toStdString());
    apitest::CallResult result = run(row.call);
    // Stops the whole test, because later rows build on what this one changed and would fail for
    // no reason of their own.
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.response.statusCode, 200);
    // "status" in the body is the service's own result, where 1 means success; it is separate from
    // the HTTP status checked above.
    EXPECT_EQ(result.data.object().value("status").toInt(), 1)
        << QJsonDocument(result.data.object()).toJson().constData();
    // The completion does not run on the main queue, so a receiver that works on the user
    // interface has to switch over itself.
    EXPECT_NE(result.threadLabel, platform::DispatchQueue::main()->label());
    expectSent(row, false);

    // A prepared answer serves one matching request and is then used up. The three PUT rows on
    // "/info" show it: each first call succeeds again after the previous row's failures.
    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"json", QJsonObject{{"status", 0}, {"message", "busy"}}}});
    result = run(row.call);
    // A refusal inside an HTTP 200 reply is not an error for the API layer; the caller has to look
    // at "status" in the data.
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.data.object().value("status").toInt(), 0);
    EXPECT_EQ(result.data.object().value("message").toString(), "busy");

    // Here the HTTP status itself is a failure, so an error is set in addition to the data.
    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"status", 502}, {"json", QJsonObject{{"status", 0}}}});
    result = run(row.call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 502);
    // The body is still delivered beside the error, so a caller can read the service's answer even
    // after a 502.
    EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  }
  // What the calls did to the kanban.
  const QJsonObject state = emulator->control("board.state").toObject();
  // Index 0 is the seeded kanban and index 1 the one made by "create kanban".
  const QJsonObject kanban = state.value("kanbans").toArray().at(0).toObject();
  EXPECT_EQ(kanban.value("title").toString(), "T");
  EXPECT_EQ(kanban.value("background").toInt(), 2);
  EXPECT_EQ(kanban.value("coverObject").toString(), "kanban/7/cover.png");
  // Bob's right rose from 0 to 1 and viewer 9 came and went, so one entry is left.
  EXPECT_EQ(kanban.value("viewers").toObject(), parse(R"({"8":1})"));
  EXPECT_EQ(state.value("kanbans").toArray().at(1).toObject().value("roomId").toString(), "room-2");
  EXPECT_EQ(state.value("reads").toArray().at(0).toObject().value("readType").toInt(), 1);
  // Added by "favourite" and taken away by "unfavourite", so user 7 has an empty list.
  EXPECT_EQ(state.value("favorites").toObject().value("7").toArray(), QJsonArray());
  QStringList lists;
  for (const QJsonValue board : kanban.value("boards").toArray()) lists << board.toObject().value("title").toString();
  EXPECT_EQ(lists, (QStringList{"Done", "Doing", "Later"}));
  const QJsonObject card = state.value("cards").toArray().at(0).toObject();
  // The card moved to Done before its first list was deleted, so it survived the deletion, and it
  // was then archived together with the list.
  EXPECT_EQ(card.value("boardId").toInteger(), seed.done);
  EXPECT_TRUE(card.value("archived").toBool());
  EXPECT_EQ(kanban.value("tags").toArray().size(), 1);  // "later"; the seeded one was deleted
}

// With the account's web socket usable every call travels through it: the path without scheme and
// host, the parameters as a map, the token headers; failures come back as the socket reports them.
TEST_F(BoardCallsTest, EveryCallThroughTheWebSocket) {
  // Hands each call on to the emulator and records it, so both the call as the socket got it and
  // the request as the service saw it can be checked.
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  // Kept in a variable because the index and the size are needed for counting the calls.
  const std::vector<Row> table = rows();
  for (size_t i = 0; i < table.size(); ++i) {
    const Row& row = table[i];
    SCOPED_TRACE(row.name.toStdString());
    apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    // Each earlier row made two calls, so after the first call of row i there are 2 * i + 1: 1 for
    // the first row, 3 for the second, 5 for the third. The check is fatal because back() below
    // needs an entry.
    ASSERT_EQ(tunnel->calls().size(), 2 * i + 1);
    // A copy, so it stays as it was when the second run adds another call to the tunnel's list.
    const apitest::ForwardingTunnel::Call call = tunnel->calls().back();
    EXPECT_EQ(call.path, row.path);
    EXPECT_EQ(api::HttpHelper::getHTTPMethodString(call.method), row.method);
    // The header name has its capital here as the API layer wrote it; expectSent looks up the
    // lower-case form in the emulator's record.
    EXPECT_EQ(call.header.value("Authorization"), bearer(kToken));
    if (row.query.isEmpty() && row.json.isNull()) {
      EXPECT_FALSE(call.body.isValid());  // rows without parameters hand over no map
    }
    expectSent(row, true);

    // The failure is prepared at the emulator, so it travels back through the tunnel as a real
    // reply would.
    emulator->respond(
        {{"method", row.method}, {"path", row.path}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
    result = run(row.call);
    ASSERT_TRUE(result.error);
    // The domain differs from that of the same kind of failure over HTTPS,
    // api::kHttpResponseStatusCodeError, while the code is the HTTP status in both cases.
    EXPECT_EQ(result.error->domain, "ws.http.proxy");
    EXPECT_EQ(result.error->code, 503);
  }
  // A failed tunnelled call is not repeated over HTTPS.
  EXPECT_EQ(emulator->requests("/message/v2/kanban/").size(), static_cast<qsizetype>(2 * table.size()));

  // A send on the socket failed a moment ago: HTTPS again.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc());
  // The tunnel is still installed; the recent failure alone makes the API layer pass it by.
  const apitest::CallResult direct =
      run([&](auto c) { api_.board_getAllKanbanInfoWithUserID(kUserId, "alice", kToken, c); });
  ASSERT_FALSE(direct.error);
  // Unchanged since the loop, so this call did not go through the tunnel, and the missing
  // "user_name" below confirms the direct way.
  EXPECT_EQ(tunnel->calls().size(), 2 * table.size());
  EXPECT_FALSE(emulator->lastRequest(path("/all")).value("headers").toObject().contains("user_name"));
}

// A call whose needed arguments are not all given sends nothing and never answers.
TEST_F(BoardCallsTest, MissingNeededArgumentsSendNothing) {
  // With a tunnel in place a request would be noticed on either way: its own list shows calls over
  // the socket, and the emulator shows what reached the service.
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  // An invalid variant. One entry below passes a variant holding nullptr instead, which has to
  // count as no user too.
  const QVariant noUser;
  // A null string, which means "not given". An empty but present text is a different case, treated
  // in EmptyTokenGoesOutWithoutAuthorization.
  const QString noToken;
  const qint64 k = seed.kanban;
  // Each entry leaves out one needed argument and gives the others, so that argument alone can be
  // what stops the call. The lambdas hold references to the locals above and are run before those
  // go out of scope.
  const std::vector<std::pair<const char*, std::function<void(api::DataCompletion)>>> calls = {
      {"create: no user", [&](auto c) { api_.board_createKanbanWithUserID(noUser, "alice", kToken, "r", c); }},
      {"create: no token", [&](auto c) { api_.board_createKanbanWithUserID(kUserId, "alice", noToken, "r", c); }},
      {"create: no room", [&](auto c) { api_.board_createKanbanWithUserID(kUserId, "alice", kToken, QString(), c); }},
      {"info: no room", [&](auto c) { api_.board_getKanbanInfoWithUserID(kUserId, "alice", kToken, QString(), c); }},
      {"info: null user id",
       [&](auto c) { api_.board_getKanbanInfoWithUserID(QVariant::fromValue(nullptr), "alice", kToken, "r", c); }},
      {"all: no token", [&](auto c) { api_.board_getAllKanbanInfoWithUserID(kUserId, "alice", noToken, c); }},
      {"simple: no user", [&](auto c) { api_.board_simpleGetAllKanban(noUser, "alice", kToken, c); }},
      {"titles: no rooms",
       [&](auto c) { api_.board_getKanbanDefaultNameWithUserID(kUserId, "alice", kToken, std::nullopt, c); }},
      {"change: no kanban",
       [&](auto c) { api_.board_changeKanbanWithUserID(kUserId, "alice", kToken, std::nullopt, "t", 1, "o", c); }},
      {"read: no read type",
       [&](auto c) { api_.board_setKanbanReadWithUserID(kUserId, "alice", kToken, k, std::nullopt, c); }},
      {"read: no kanban",
       [&](auto c) { api_.board_setKanbanReadWithUserID(kUserId, "alice", kToken, std::nullopt, 0, c); }},
      {"favourite: no token",
       [&](auto c) { api_.board_addKanbanToFavoriteWithUserID(kUserId, "alice", noToken, k, c); }},
      {"unfavourite: no user",
       [&](auto c) { api_.board_deleteKanbanFromFavoriteWithUserID(noUser, "alice", kToken, k, c); }},
      {"log: no kanban",
       [&](auto c) { api_.board_getKanbanLogWithUserID(kUserId, "alice", kToken, std::nullopt, 3, c); }},
      {"kanban calendar: no kanban",
       [&](auto c) { api_.board_getKanbanDuedateCardsWithUserID(kUserId, "alice", kToken, std::nullopt, c); }},
      {"calendar: no token", [&](auto c) { api_.board_getDuedateCardsWithUserID(kUserId, "alice", noToken, c); }},
      // An empty token counts as none for the viewer list only.
      {"viewers: empty token", [&](auto c) { api_.board_kanbanViewersWithUserID(kUserId, "alice", "", k, c); }},
      {"viewers: no kanban",
       [&](auto c) { api_.board_kanbanViewersWithUserID(kUserId, "alice", kToken, std::nullopt, c); }},
      {"invite: no kanban",
       [&](auto c) { api_.board_inviteKanbanViewersWithUserID(kUserId, "alice", kToken, std::nullopt, {8}, 1, c); }},
      {"kick: no token", [&](auto c) { api_.board_kickKanbanViewersWithUserID(kUserId, "alice", noToken, k, {8}, c); }},
      {"new list: no kanban",
       [&](auto c) { api_.board_createBoardWithUserID(kUserId, "alice", std::nullopt, kToken, 1, "t", c); }},
      {"rename list: no list",
       [&](auto c) { api_.board_changeBoardNameWithUserID(kUserId, "alice", kToken, k, std::nullopt, "t", c); }},
      {"move list: no position",
       [&](auto c) {
         // The position is needed here, unlike in board_createBoardWithUserID, where leaving it
         // out puts the list at the end.
         api_.board_changeBoardPositionWithUserID(kUserId, "alice", kToken, k, seed.todo, std::nullopt, c);
       }},
      {"delete list: no list",
       [&](auto c) { api_.board_deleteBoardWithUserID(kUserId, "alice", k, kToken, std::nullopt, c); }},
      {"sort: no order",
       [&](auto c) { api_.board_sortCardInBoardWithUserID(kUserId, "alice", kToken, k, seed.todo, std::nullopt, c); }},
      {"archive list: no kanban",
       [&](auto c) { api_.board_archiveAllCardWithUserID(kUserId, "alice", kToken, std::nullopt, seed.todo, c); }},
      {"move all: no user",
       [&](auto c) { api_.board_moveAllCardsWithUserID(noUser, "alice", kToken, k, seed.todo, seed.done, c); }},
      {"labels: no kanban",
       [&](auto c) { api_.board_getKanbanTagsWithUserID(kUserId, "alice", kToken, std::nullopt, c); }},
      {"new label: no token",
       [&](auto c) { api_.board_createKanbanTagWithUserID(kUserId, "alice", noToken, k, "t", 1, c); }},
      {"edit label: no label",
       [&](auto c) { api_.board_editKanbanTagWithUserID(kUserId, "alice", kToken, k, std::nullopt, "t", 1, c); }},
      {"delete label: no label",
       [&](auto c) { api_.board_deleteKanbanTagWithUserID(kUserId, "alice", kToken, k, std::nullopt, c); }},
  };
  // Sized once and not changed afterwards, so no capture moves while its completion is still held
  // somewhere.
  std::vector<apitest::Capture> captures(calls.size());
  // Started without waiting, because run() would sit waiting for an answer that is not expected.
  for (size_t i = 0; i < calls.size(); ++i) calls[i].second(captures[i].completion());
  // A marker call that is sent: everything before it had its chance to go out.
  run([&](auto c) { api_.board_getKanbanTagsWithUserID(kUserId, "alice", kToken, k, c); });
  // Lets outstanding work finish before counting; a count of 0 taken too early would prove
  // nothing.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(captures[i].count(), 0) << calls[i].first;
  // The one call is the marker. The emulator's count below is 1 as well, since the tunnel
  // forwarded that same call.
  EXPECT_EQ(tunnel->calls().size(), 1u);
  EXPECT_EQ(emulator->requests("/message/v2/kanban/").size(), 1);
}

// An empty but present token is sent without "Authorization", and the service refuses it.
TEST_F(BoardCallsTest, EmptyTokenGoesOutWithoutAuthorization) {
  // The label list takes "" as a token that is there, whereas the viewer list in the test above
  // sends nothing for it.
  const apitest::CallResult result =
      run([&](auto c) { api_.board_getKanbanTagsWithUserID(kUserId, "alice", "", seed.kanban, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  // Finding the request on record shows that the 401 came from the service and was not made up
  // locally.
  const QJsonObject seen = emulator->lastRequest(path("/tag"));
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_FALSE(seen.value("headers").toObject().contains("authorization"));
}

// The service's own refusals: another user's token, a kanban that does not exist, a viewer
// without the edit right.
TEST_F(BoardCallsTest, ServiceRefusalsReachTheCompletion) {
  // The path is built from user id 7 while the token belongs to user 8.
  apitest::CallResult result =
      run([&](auto c) { api_.board_getAllKanbanInfoWithUserID(kUserId, "bob", kBobToken, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 401);

  // An unknown kanban is answered with HTTP 200 and status 2, so there is no error and the data
  // must be checked.
  result = run([&](auto c) { api_.board_getKanbanTagsWithUserID(kUserId, "alice", kToken, 9999, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 2);

  // Bob may look but not edit.
  result = run([&](auto c) { api_.board_getKanbanTagsWithUserID(kBobId, "bob", kBobToken, seed.kanban, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  // Bob sees the seeded label "urgent", which shows that reading works without the edit right.
  EXPECT_EQ(result.data.object().value("data").toArray().size(), 1);
  result =
      run([&](auto c) { api_.board_createKanbanTagWithUserID(kBobId, "bob", kBobToken, seed.kanban, "mine", 1, c); });
  ASSERT_FALSE(result.error);
  // Status 3 is the refusal for the missing right, again without an error, because the seed gave
  // bob editAuth 0.
  EXPECT_EQ(result.data.object().value("status").toInt(), 3);

  // A read type the service does not know is a malformed request.
  result = run([&](auto c) { api_.board_setKanbanReadWithUserID(kUserId, "alice", kToken, seed.kanban, 7, c); });
  ASSERT_TRUE(result.error);
  // This one is refused at the HTTP level with 400, so it arrives as an error, unlike the statuses
  // 2 and 3 above.
  EXPECT_EQ(result.error->code, 400);
}

// Outside values keep their place: a user id stays one path segment, a room id one query value.
TEST_F(BoardCallsTest, OutsideValuesInUrlsArriveIntact) {
  // Each of these characters has a meaning in a URL: unencoded, "#" would start the fragment and
  // cut off the rest, and "&" would begin a second parameter named "e f".
  const QString odd = QStringLiteral("a/b?c#d&e f=1");
  // A kanban is seeded for this room so that the service can find it, and the reply then proves
  // that the id arrived whole.
  emulator->control("board.seed", {{"owner", "alice"}, {"roomId", odd}});
  apitest::CallResult result =
      run([&](auto c) { api_.board_getKanbanInfoWithUserID(kUserId, "alice", kToken, odd, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("data").toObject().value("roomId").toString(), odd);
  QJsonObject seen = emulator->lastRequest(path("/info"));
  // One parameter with the full text, so nothing was split off at "&", "=" or "#".
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"roomId", odd}}));

  // The same through the socket.
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  result = run([&](auto c) { api_.board_getKanbanInfoWithUserID(kUserId, "alice", kToken, odd, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("data").toObject().value("roomId").toString(), odd);
  // The path alone, without "?roomId=...": over the socket the parameters travel in the map.
  EXPECT_EQ(tunnel->calls().at(0).path, path("/info"));
  // Takes the tunnel out again, so that the last part of the test goes over HTTPS.
  api::tunnel::setSocketServicerLookup({});

  // A user id that is not a number cannot reach another path.
  const QString user = QStringLiteral("7/../8?x#y &z");
  result = run([&](auto c) { api_.board_getAllKanbanInfoWithUserID(user, "alice", kToken, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);  // the token is not this user's
  // Searches by the beginning of the path, because what follows it is the encoded user id.
  seen = emulator->lastRequest("/message/v2/kanban/");
  // "path" is the decoded form: the odd id stands between its two slashes as one piece, still
  // followed by "/all".
  EXPECT_EQ(seen.value("path").toString(), "/message/v2/kanban/" + user + "/all");
  EXPECT_TRUE(seen.value("query").toObject().isEmpty());
}

// A reply that does not come in time reaches the completion as the transport's time-out.
TEST_F(BoardCallsTest, SlowReplyTimesOut) {
  // The answer is held back for 12 seconds, longer than the time-out that the bounds below place
  // at about 10 seconds.
  emulator->respond({{"path", path("/calendar")}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  // Waits up to 20 seconds, more than the 12 second delay, so the test itself does not give up
  // before the transport does.
  const apitest::CallResult result =
      run([&](auto c) { api_.board_getDuedateCardsWithUserID(kUserId, "alice", kToken, c); }, 20000);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  // The lower bound rules out a call that failed at once. The upper one stays under the 12000 ms
  // delay, so the completion must have run before the late reply could arrive.
  EXPECT_GE(timer.elapsed(), 9500);
  EXPECT_LT(timer.elapsed(), 11900);
}

}  // namespace
