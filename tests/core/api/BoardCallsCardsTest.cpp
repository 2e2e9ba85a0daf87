// Card calls against the service emulator: cards, the archive, comments, the card log,
// checklist items, copying, sharing and files; over HTTPS and through the account's web socket,
// and the two calls of the newer card service, which are signed, carry the account's JWT and
// never travel through the socket.

// Calls filled by name leave out the fields a case does not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "NetworkDrain.h"
#include "RequestMatch.h"
#include "core/api/AccountSysAPI.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;

using apitest::bearer;

QJsonObject parse(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

struct Row {
  QString name;
  std::function<void(api::DataCompletion)> call;
  QString method;
  QString path;
  QJsonObject query;  // GET and DELETE, values as texts
  QJsonValue json;    // POST and PUT: the exact body
};

class BoardCallsCardsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    platform::Keychain::useFileStoreForTesting(testsupport::freshDir(QStringLiteral("keychain")) +
                                               QStringLiteral("/keychain.json"));
    AccountPreferenceManager::instance().clearCacheForTesting();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
    emulator->addAccount("bob", "bob-login-token", 8);
    jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_FALSE(jwt.isEmpty());
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
    const QJsonArray cards{
        QJsonObject{{"board", 0},
                    {"title", "write"},
                    {"delegates", QJsonArray{8}},
                    {"checklistItemTitles", QJsonArray{"one", "two"}},
                    {"replies", QJsonArray{"first"}},
                    {"files", QJsonArray{QJsonObject{{"objectId", "kanban/7/a"}, {"filename", "a.txt"}, {"size", 3}}}}},
        QJsonObject{{"board", 0}, {"title", "read"}}, QJsonObject{{"board", 1}, {"title", "old"}}};
    const QJsonObject ids = emulator
                                ->control("board.seed", {{"owner", "alice"},
                                                         {"roomId", "room-1"},
                                                         {"boards", QJsonArray{"Todo", "Done"}},
                                                         {"tags", QJsonArray{QJsonObject{{"title", "urgent"}}}},
                                                         {"cards", cards}})
                                .toObject();
    kanban = ids.value("kanbanId").toInteger();
    todo = ids.value("boardIds").toArray().at(0).toInteger();
    done = ids.value("boardIds").toArray().at(1).toInteger();
    tag = ids.value("tagIds").toArray().at(0).toInteger();
    for (const QJsonValue card : ids.value("cardIds").toArray()) card_.push_back(card.toInteger());
    item = ids.value("itemIds").toArray().at(0).toArray().at(0).toInteger();
    reply = ids.value("replyIds").toArray().at(0).toArray().at(0).toInteger();
    const QJsonObject other =
        emulator->control("board.seed", {{"owner", "alice"}, {"roomId", "room-2"}, {"boards", QJsonArray{"Inbox"}}})
            .toObject();
    otherKanban = other.value("kanbanId").toInteger();
    inbox = other.value("boardIds").toArray().at(0).toInteger();
  }
  void TearDown() override {
    apitest::EmulatorTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  QString path(const char* tail) const { return QStringLiteral("/message/v2/kanban/7") + QLatin1String(tail); }
  static QString id(qint64 value) { return QString::number(value); }
  // "{"kanbanId":k,...}" with %1 the kanban and %2.. the further arguments.
  QJsonObject body(const QString& json) const { return parse(json); }

  // Every card call that may tunnel, in an order the service accepts.
  std::vector<Row> rows() {
    const qint64 k = kanban;
    const qint64 c0 = card_[0], c1 = card_[1], c2 = card_[2];
    const QString K = id(k);
    const QVariantList files{QVariantMap{{"objectId", "kanban/7/b"}, {"filename", "b.pdf"}, {"size", 2048}}};
    return {
        {"card detail",
         [=, this](auto c) { api_.board_getCardDetailWithUserID(kUserId, "alice", kToken, k, c0, c); },
         "GET",
         path("/card/detail"),
         {{"kanbanId", K}, {"cardId", id(c0)}},
         QJsonValue::Null},
        {"new card with defaults",
         [=, this](auto c) {
           api_.board_createCardWithUserID(kUserId, "alice", kToken, k, todo, "plain", std::nullopt, QString(),
                                           std::nullopt, std::nullopt, std::nullopt, {}, {}, QString(), std::nullopt,
                                           QVariant(), c);
         },
         "POST",
         path("/card"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2,"title":"plain","color":0,"payload":"","expire":0})")
                   .arg(k)
                   .arg(todo))},
        {"new card with everything",
         [=, this](auto c) {
           api_.board_createCardWithUserID(kUserId, "alice", kToken, k, todo, "full", 2,
                                           R"({"hash_content":"x","hash_content_key":"k"})", 3.5, 1700000000000.0,
                                           QVariantList{8}, files, QVariantList{tag}, "kanban/7/cover",
                                           QStringList{"step"}, true, c);
         },
         "POST",
         path("/card"),
         {},
         parse(QStringLiteral(
                   R"({"kanbanId":%1,"boardId":%2,"title":"full","color":2,)"
                   R"("payload":"{\"hash_content\":\"x\",\"hash_content_key\":\"k\"}","position":3.5,)"
                   R"("expire":1700000000000,"delegates":[8],)"
                   R"("files":[{"objectId":"kanban/7/b","filename":"b.pdf","size":2048}],"tagIds":[%3],)"
                   R"("coverObject":"kanban/7/cover","checklistItemTitles":["step"],"needCalendarMessage":true})")
                   .arg(k)
                   .arg(todo)
                   .arg(tag))},
        {"edit everything",
         [=, this](auto c) {
           api_.board_editCardWithUserID(kUserId, "alice", kToken, k, done, c0, "written", 1, "cipher", 5000.0,
                                         QVariantList{9}, QVariantList{8}, QVariantList{}, "kanban/7/c2", 0, c);
         },
         "PUT",
         path("/card/edit"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"boardId":%3,"title":"written","color":1,)"
                              R"("payload":"cipher","expire":5000,"delegatesAdd":[9],"delegatesRemove":[8],)"
                              R"("tagIds":"","coverObject":"kanban/7/c2","needCalendarMessage":0})")
                   .arg(k)
                   .arg(c0)
                   .arg(done))},
        {"edit title only",
         [=, this](auto c) {
           api_.board_editCardWithUserID(kUserId, "alice", kToken, k, std::nullopt, c0, "again", std::nullopt,
                                         QString(), std::nullopt, {}, {}, std::nullopt, QString(), QVariant(), c);
         },
         "PUT",
         path("/card/edit"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"title":"again"})").arg(k).arg(c0))},
        {"edit labels",
         [=, this](auto c) {
           api_.board_editCardWithUserID(kUserId, "alice", kToken, k, std::nullopt, c0, QString(), std::nullopt,
                                         QString(), std::nullopt, {}, {}, QVariantList{tag}, QString(), QVariant(), c);
         },
         "PUT",
         path("/card/edit"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"tagIds":[%3]})").arg(k).arg(c0).arg(tag))},
        {"move card to a list",
         [=, this](auto c) {
           api_.board_changeCardPositionWithUserID(kUserId, "alice", kToken, k, todo, c0, 100.25, c);
         },
         "PUT",
         path("/card/position"),
         {},
         parse(
             QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"position":100.25,"boardId":%3})").arg(k).arg(c0).arg(todo))},
        {"move card within its list",
         [=, this](auto c) {
           api_.board_changeCardPositionWithUserID(kUserId, "alice", kToken, k, std::nullopt, c0, 7, c);
         },
         "PUT",
         path("/card/position"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"position":7})").arg(k).arg(c0))},
        {"move cards",
         [=, this](auto c) {
           api_.board_moveMultiCardsWithUserID(kUserId, "alice", kToken, k, done, QVariantList{c1, c2}, c);
         },
         "PUT",
         path("/card/position/batch"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":[%2,%3],"boardId":%4})").arg(k).arg(c1).arg(c2).arg(done))},
        {"archive card",
         [=, this](auto c) { api_.board_archiveCardViewersWithUserID(kUserId, "alice", kToken, k, c1, c); },
         "PUT",
         path("/card/archive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2})").arg(k).arg(c1))},
        {"restore card",
         [=, this](auto c) { api_.board_unArchiveCardViewersWithUserID(kUserId, "alice", kToken, k, c1, c); },
         "PUT",
         path("/card/unarchive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2})").arg(k).arg(c1))},
        {"archive another",
         [=, this](auto c) { api_.board_archiveCardViewersWithUserID(kUserId, "alice", kToken, k, c2, c); },
         "PUT",
         path("/card/archive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2})").arg(k).arg(c2))},
        {"archive page",
         [=, this](auto c) {
           api_.board_getKanbanArchiveCardsWithUserID(kUserId, "alice", kToken, k, std::nullopt, QString(), c);
         },
         "GET",
         path("/archive"),
         {{"kanbanId", K}},
         QJsonValue::Null},
        {"archive search",
         [=, this](auto c) {
           api_.board_getKanbanArchiveCardsWithUserID(kUserId, "alice", kToken, k, 1800000000000, "ol", c);
         },
         "GET",
         path("/archive"),
         {{"kanbanId", K}, {"archiveTime", "1800000000000"}, {"search", "ol"}},
         QJsonValue::Null},
        {"restore cards",
         [=, this](auto c) {
           api_.board_unArchiveCardsWithUserID(kUserId, "alice", kToken, k, QVariantList{c2}, todo, c);
         },
         "PUT",
         path("/card/unarchive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":[%2],"boardId":%3})").arg(k).arg(c2).arg(todo))},
        {"restore cards to their lists",
         [=, this](auto c) {
           api_.board_unArchiveCardsWithUserID(kUserId, "alice", kToken, k, QVariantList{c2}, std::nullopt, c);
         },
         "PUT",
         path("/card/unarchive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":[%2]})").arg(k).arg(c2))},
        {"comment",
         [=, this](auto c) {
           api_.board_createCardReplyWithUserID(kUserId, "alice", kToken, k, c0, "looks good, ship it", c);
         },
         "POST",
         path("/card/reply"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"payload":"looks good, ship it"})").arg(k).arg(c0))},
        {"delete comment",
         [=, this](auto c) { api_.board_deleteCardReplyWithUserID(kUserId, "alice", kToken, k, reply, c); },
         "DELETE",
         path("/card/reply"),
         {{"kanbanId", K}, {"replyId", id(reply)}},
         QJsonValue::Null},
        {"card log",
         [=, this](auto c) { api_.board_getCardLogWithUserID(kUserId, "alice", kToken, k, c0, std::nullopt, c); },
         "GET",
         path("/card/log"),
         {{"kanbanId", K}, {"cardId", id(c0)}},
         QJsonValue::Null},
        {"older card log",
         [=, this](auto c) { api_.board_getCardLogWithUserID(kUserId, "alice", kToken, k, c0, 40, c); },
         "GET",
         path("/card/log"),
         {{"kanbanId", K}, {"cardId", id(c0)}, {"queryLogId", "40"}},
         QJsonValue::Null},
        {"new item",
         [=, this](auto c) { api_.board_createTodoForCardWithUserID(kUserId, "alice", kToken, k, c0, "three", c); },
         "POST",
         path("/card/checklist/item"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"title":"three"})").arg(k).arg(c0))},
        {"item title wins",
         [=, this](auto c) { api_.board_editTodoWithUserID(kUserId, "alice", kToken, k, c0, item, "uno", 1, 4.0, c); },
         "PUT",
         path("/card/checklist/item"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"itemId":%3,"title":"uno"})").arg(k).arg(c0).arg(item))},
        {"item done flag before position",
         [=, this](auto c) {
           api_.board_editTodoWithUserID(kUserId, "alice", kToken, k, c0, item, QString(), 1, 4.0, c);
         },
         "PUT",
         path("/card/checklist/item"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"itemId":%3,"checked":1})").arg(k).arg(c0).arg(item))},
        {"item position",
         [=, this](auto c) {
           api_.board_editTodoWithUserID(kUserId, "alice", kToken, k, c0, item, QString(), std::nullopt, 4.0, c);
         },
         "PUT",
         path("/card/checklist/item"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"itemId":%3,"position":4})").arg(k).arg(c0).arg(item))},
        {"delete item",
         [=, this](auto c) { api_.board_deleteTodoWithUserID(kUserId, "alice", kToken, k, c0, item, c); },
         "DELETE",
         path("/card/checklist/item"),
         {{"kanbanId", K}, {"cardId", id(c0)}, {"itemId", id(item)}},
         QJsonValue::Null},
        {"copy with every part",
         [=, this](auto c) {
           api_.board_copyCardsWithUserID(kUserId, "alice", kToken, k, otherKanban, c0, inbox, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                          QString(), c);
         },
         "POST",
         path("/card/copy"),
         {},
         parse(QStringLiteral(R"({"sourceCardId":%1,"sourceKanbanId":%2,"targetKanbanId":%3,"targetBoardId":%4,)"
                              R"("copyFile":1,"copyTag":1,"copyExpire":1,"copyDelegate":1,"copyReply":1,)"
                              R"("copyChecklist":1})")
                   .arg(c0)
                   .arg(k)
                   .arg(otherKanban)
                   .arg(inbox))},
        {"copy bare with a new description",
         [=, this](auto c) {
           api_.board_copyCardsWithUserID(kUserId, "alice", kToken, k, otherKanban, c0, inbox, 0, 0, 0, 0, 0, 0,
                                          "re-encrypted", c);
         },
         "POST",
         path("/card/copy"),
         {},
         parse(QStringLiteral(R"({"sourceCardId":%1,"sourceKanbanId":%2,"targetKanbanId":%3,"targetBoardId":%4,)"
                              R"("copyFile":0,"copyTag":0,"copyExpire":0,"copyDelegate":0,"copyReply":0,)"
                              R"("copyChecklist":0,"payload":"re-encrypted"})")
                   .arg(c0)
                   .arg(k)
                   .arg(otherKanban)
                   .arg(inbox))},
        {"share",
         [=, this](auto c) {
           api_.board_shareCardWithUserID(kUserId, "alice", kToken, k, c0, "chatroom/12/MessageBox", "Plans", c);
         },
         "POST",
         path("/card/share"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"topic":"chatroom/12/MessageBox","kanbanTitle":"Plans"})")
                   .arg(k)
                   .arg(c0))},
        {"upload forms",
         [=, this](auto c) { api_.board_getPresignLinkeWithUserID(kUserId, "alice", kToken, 2, c); },
         "GET",
         "/user_service/v3/kanban/presigned/7",
         {{"num", "2"}},
         QJsonValue::Null},
        {"attach files",
         [=, this](auto c) { api_.board_putCardFileWithUserID(kUserId, "alice", kToken, k, c0, files, c); },
         "POST",
         path("/card/file"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,)"
                              R"("files":[{"objectId":"kanban/7/b","filename":"b.pdf","size":2048}]})")
                   .arg(k)
                   .arg(c0))},
        {"remove files",
         [=, this](auto c) {
           api_.board_deleteCardFileWithUserID(kUserId, "alice", kToken, k, c0, QStringList{"kanban/7/a"}, c);
         },
         "PUT",
         path("/card/delete/files"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"objectIds":["kanban/7/a"]})").arg(k).arg(c0))},
        {"delete cards",
         [=, this](auto c) { api_.board_deleteMultiCardsWithUserID(kUserId, "alice", kToken, k, QVariantList{c1}, c); },
         "PUT",
         path("/delete/cards"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":[%2]})").arg(k).arg(c1))},
        {"archive for the purge",
         [=, this](auto c) { api_.board_archiveCardViewersWithUserID(kUserId, "alice", kToken, k, c2, c); },
         "PUT",
         path("/card/archive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2})").arg(k).arg(c2))},
        {"purge the archive",
         [=, this](auto c) { api_.board_deleteAllArchiveCardsWithUserID(kUserId, "alice", kToken, k, c); },
         "DELETE",
         path("/card/allarchive"),
         {{"kanbanId", K}},
         QJsonValue::Null},
        {"delete card",
         [=, this](auto c) { api_.board_deleteCardWithUserID(kUserId, "alice", kToken, k, c0, c); },
         "DELETE",
         path("/card"),
         {{"kanbanId", K}, {"cardId", id(c0)}},
         QJsonValue::Null},
    };
  }

  void expectSent(const Row& row, bool tunnelled) {
    const QJsonArray all = emulator->requests(row.path);
    ASSERT_FALSE(all.isEmpty());
    const QJsonObject seen = all.last().toObject();
    EXPECT_EQ(seen.value("method").toString(), row.method);
    EXPECT_EQ(seen.value("rawPath").toString(), row.path);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    if (row.json.isNull())
      EXPECT_EQ(seen.value("body").toString(), "");
    else
      EXPECT_EQ(seen.value("json"), row.json) << seen.value("body").toString().toStdString();
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    EXPECT_EQ(headers.contains("user_name"), tunnelled);
  }

  // The card state of the service after the table.
  void expectTableOutcome() {
    const QJsonObject state = emulator->control("board.state").toObject();
    QMap<qint64, QJsonObject> cards;
    for (const QJsonValue card : state.value("cards").toArray())
      cards.insert(card["cardId"].toInteger(), card.toObject());
    EXPECT_FALSE(cards.contains(card_[0]));  // deleted
    EXPECT_FALSE(cards.contains(card_[1]));  // deleted with others
    EXPECT_FALSE(cards.contains(card_[2]));  // purged from the archive
    // The two copies in the other kanban: the full one took checklist, comments and files.
    QList<QJsonObject> copies;
    for (const QJsonObject& card : cards)
      if (card["kanbanId"].toInteger() == otherKanban) copies << card;
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0]["title"].toString(), "again");
    EXPECT_EQ(copies[0]["delegates"].toArray(), QJsonArray{9});
    EXPECT_EQ(copies[0]["replies"].toArray().size(), 1);  // the new comment; the first was deleted
    EXPECT_EQ(copies[0]["checklist"].toArray().size(), 2);
    EXPECT_EQ(copies[1]["payload"].toString(), "re-encrypted");
    EXPECT_TRUE(copies[1]["checklist"].toArray().isEmpty());
    EXPECT_EQ(copies[1]["expire"].toInt(), 0);
    const QJsonObject share = state.value("shares").toArray().at(0).toObject();
    EXPECT_EQ(share["topic"].toString(), "chatroom/12/MessageBox");
  }

  QString jwt;
  qint64 kanban = 0, todo = 0, done = 0, tag = 0, item = 0, reply = 0, otherKanban = 0, inbox = 0;
  std::vector<qint64> card_;
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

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

// The newer card service: signed for the account, Bearer its JWT, the token never sent, and
// always HTTPS even while the socket is usable.
TEST_F(BoardCallsCardsTest, CardServiceCallsAreSignedAndNeverTunnelled) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  const QString listPath = QStringLiteral("/api/v5/kanban/card/list");
  apitest::CallResult result = run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, todo, QString(), {}, {}, {}, "OR", c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  QJsonArray titles;
  for (const QJsonValue card : result.data.object().value("cards").toArray()) titles << card["title"];
  EXPECT_EQ(titles, (QJsonArray{"write", "read"}));
  QJsonObject seen = emulator->lastRequest(listPath);
  EXPECT_EQ(seen.value("method").toString(), "POST");
  // No filter, so no mode.
  EXPECT_EQ(seen.value("json").toObject(),
            parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2,"afterPosition":"0"})").arg(kanban).arg(todo)));
  QJsonObject headers = seen.value("headers").toObject();
  EXPECT_EQ(headers.value("authorization").toString(), "Bearer " + jwt);
  EXPECT_EQ(headers.value("x-username").toString(), "alice");
  const QString firstNonce = headers.value("x-nonce").toString();
  EXPECT_FALSE(firstNonce.isEmpty());
  EXPECT_FALSE(seen.value("body").toString().contains(QString::fromLatin1(kToken.toUtf8().toBase64())));

  // Filters: the first title only, the lists as given, the mode with them.
  result = run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, todo, "0", QStringList{"wr", "b"}, QVariantList{tag},
                                     QVariantList{8}, "OR", c);
  });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("cards").toArray().size(), 1);
  seen = emulator->lastRequest(listPath);
  EXPECT_EQ(seen.value("json").toObject(),
            parse(QStringLiteral(R"({"kanbanId":%1,"boardId":%2,"afterPosition":"0","filterTitle":"wr",)"
                                 R"("filterDelegates":[8],"filterTagIds":[%3],"filterMode":"OR"})")
                      .arg(kanban)
                      .arg(todo)
                      .arg(tag)));
  EXPECT_NE(seen.value("headers").toObject().value("x-nonce").toString(), firstNonce);

  // The next page after a decimal position.
  result = run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, todo, "65536.5", {}, {}, {}, QString(), c);
  });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("cards").toArray().at(0).toObject().value("title").toString(), "read");

  // A service error, then the service failing.
  result = run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, 9999, QString(), {}, {}, {}, QString(), c);
  });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 4);
  emulator->respond({{"path", listPath}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, todo, QString(), {}, {}, {}, QString(), c);
  });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 500);

  // Renaming a file: the same headers, over HTTPS.
  const QString renamePath = QStringLiteral("/api/v5/kanban/card/file/name");
  result = run([&](auto c) {
    api_.board_renameCardFileWithUserID(kUserId, "alice", kToken, kanban, card_[0], "kanban/7/a", "notes.txt", c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("file").toObject().value("filename").toString(), "notes.txt");
  seen = emulator->lastRequest(renamePath);
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("json").toObject(),
            parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"objectId":"kanban/7/a","filename":"notes.txt"})")
                      .arg(kanban)
                      .arg(card_[0])));
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), "Bearer " + jwt);
  result = run([&](auto c) {
    api_.board_renameCardFileWithUserID(kUserId, "alice", kToken, kanban, card_[0], "kanban/7/zzz", "x", c);
  });
  EXPECT_EQ(result.data.object().value("status").toInt(), 9);
  emulator->respond({{"path", renamePath}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) {
    api_.board_renameCardFileWithUserID(kUserId, "alice", kToken, kanban, card_[0], "kanban/7/a", "y", c);
  });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 503);

  // Meanwhile the socket carried the file calls of the common form.
  run([&](auto c) {
    api_.board_putCardFileWithUserID(kUserId, "alice", kToken, kanban, card_[0],
                                     {QVariantMap{{"objectId", "kanban/7/c"}, {"filename", "c"}, {"size", 1}}}, c);
  });
  ASSERT_EQ(tunnel->calls().size(), 1u);
  EXPECT_EQ(tunnel->calls().at(0).path, path("/card/file"));
  EXPECT_EQ(emulator->requests("/api/v5/").size(), 8);
}

// The card list logs only replies that are not a success; the common form logs request and reply;
// the JWT and the token never reach the log.
TEST_F(BoardCallsCardsTest, LogConditions) {
  const QString folder = testsupport::freshDir(QStringLiteral("board-logs"));
  std::shared_ptr<DNMRLogManager> manager = DNMRLogManager::create(folder);
  ASSERT_TRUE(manager);
  run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, todo, QString(), {}, {}, {}, QString(), c);
  });
  run([&](auto c) { api_.board_getCardListWithUserID(kUserId, "alice", kanban, 4242, "0", {}, {}, {}, QString(), c); });
  run([&](auto c) { api_.board_getCardDetailWithUserID(kUserId, "alice", kToken, kanban, card_[0], c); });
  ASSERT_TRUE(manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  QByteArray log;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) log += file.readAll();
  }
  manager.reset();
  EXPECT_FALSE(log.contains("Http request url:https://127.0.0.1:" + QByteArray::number(emulator->port()) +
                            "/api/v5/kanban/card/list"));
  EXPECT_EQ(log.count("/api/v5/kanban/card/list"), 1);  // the refusal only
  EXPECT_TRUE(log.contains("no such board"));
  EXPECT_TRUE(log.contains("/message/v2/kanban/7/card/detail?cardId="));
  EXPECT_FALSE(log.contains(jwt.toUtf8()));
  EXPECT_FALSE(log.contains(kToken.toUtf8().toBase64()));
}

TEST_F(BoardCallsCardsTest, CardListWithoutAJwtIsRefused) {
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken("", "alice"));
  const apitest::CallResult result = run([&](auto c) {
    api_.board_getCardListWithUserID(kUserId, "alice", kanban, todo, QString(), {}, {}, {}, QString(), c);
  });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  // "Bearer " and nothing else (the server drops the trailing blank when it reads the header).
  EXPECT_EQ(emulator->lastRequest("/api/v5/").value("headers").toObject().value("authorization").toString().trimmed(),
            "Bearer");
}

TEST_F(BoardCallsCardsTest, RenameWithoutACompletionStillSends) {
  api_.board_renameCardFileWithUserID(kUserId, "alice", kToken, kanban, card_[0], "kanban/7/a", "quiet.txt", {});
  ASSERT_TRUE(emulator->waitForRequests("/api/v5/kanban/card/file/name", 1));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QJsonArray cards = emulator->control("board.state").toObject().value("cards").toArray();
        return cards.at(0).toObject().value("files").toArray().at(0).toObject().value("filename").toString() ==
               "quiet.txt";
      },
      5000));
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
       [&](auto c) { api_.board_shareCardWithUserID(noUser, "alice", kToken, k, c0, "user/bob/MessageBox", "t", c); }},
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
