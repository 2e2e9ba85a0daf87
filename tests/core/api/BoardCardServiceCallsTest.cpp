// The two calls of the newer card service (the card list and renaming a card's file) against the
// service emulator: signed, carrying the account's JWT and never travelling through the socket;
// refused without a JWT; and what the log keeps of card calls.
#include <QDir>
#include <QFile>

#include "BoardCallsCardsTestSupport.h"
#include "ForwardingTunnel.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"

namespace {

using namespace boardcardstest;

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
  EXPECT_EQ(result.data.object().value("data").toObject().value("filename").toString(), "notes.txt");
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

}  // namespace
