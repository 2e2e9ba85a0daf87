/*
 * Seeds the service emulator through its control calls, keeps the returned ids in members, and
 * builds a table in which each row pairs one API call with the request it should cause. The rows
 * are to run in table order, each followed at once by expectSent, and expectTableOutcome then
 * reads the emulator's state back. They share the seeded cards and change them as they go, so
 * leaving out, repeating or moving a row can shift what later rows and the final check find. SetUp
 * has to finish before rows(), which is built from the stored ids.
 */
#pragma once
// Shared fixture of the card call tests: alice and bob on the emulator, alice's JWT for the newer
// card service, two seeded kanbans (lists, a label, three cards with a checklist, a comment and a
// file), and the table of every card call of the common form with what it sends.
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

namespace boardcardstest {

using api::AccountSysAPI;

inline const QString kToken = QStringLiteral("alice-login-token");
// path() carries the same 7 inside its literal, so the two must change together.
inline constexpr qint64 kUserId = 7;

using apitest::bearer;

// Text that is not a JSON object gives an empty object instead of an error, so a typing mistake in
// an expected body shows up as a mismatch against {}.
inline QJsonObject parse(const QString& json) {
  return QJsonDocument::fromJson(json.toUtf8()).object();
}

// `call` is the action and the other fields are what expectSent compares. `query` is compared for
// POST and PUT too, so {} there means the request must carry no query, and a null `json` means the
// body must be empty.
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
  // The keychain is emptied before the base class starts up, so nothing stored earlier can take
  // part in the start. The JWT is stored after the accounts exist, because the emulator issues it
  // for an account by name.
  void SetUp() override {
    accounttest::freshKeychain();
    apitest::EmulatorTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so without this check the
    // code below would go on with an emulator that may not have started.
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
    // Id 8 is the delegate of the first seeded card, and "edit everything" later takes it off
    // again.
    emulator->addAccount("bob", "bob-login-token", 8);
    // toString() gives an empty text when the answer is not a string, which the assertion on the
    // next line turns into a stop.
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
    // The answer holds ids in arrays that follow the order of the seeded lists, labels and cards.
    // A missing entry reads as 0 here, since at() beyond the end gives an undefined value and
    // toInteger() turns that into 0.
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
    // Seeding order is kept: card_[0] is "write", card_[1] is "read" and card_[2] is "old".
    for (const QJsonValue card : ids.value("cardIds").toArray()) card_.push_back(card.toInteger());
    // The outer index picks the card and the inner one the entry within it, so this is item "one"
    // of card "write"; the next line finds its comment "first" the same way.
    item = ids.value("itemIds").toArray().at(0).toArray().at(0).toInteger();
    reply = ids.value("replyIds").toArray().at(0).toArray().at(0).toInteger();
    // The target of the copy rows. It is seeded without cards, so whatever expectTableOutcome
    // finds in it must have been put there by a copy.
    const QJsonObject other =
        emulator->control("board.seed", {{"owner", "alice"}, {"roomId", "room-2"}, {"boards", QJsonArray{"Inbox"}}})
            .toObject();
    otherKanban = other.value("kanbanId").toInteger();
    inbox = other.value("boardIds").toArray().at(0).toInteger();
  }
  // The preference manager is a singleton and outlives the fixture, so its cache and the keychain
  // are cleared here; otherwise alice's JWT would still be there for the next test in the process.
  void TearDown() override {
    apitest::EmulatorTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  // The tail is appended as it stands, without encoding: path("/card/edit") gives
  // "/message/v2/kanban/7/card/edit".
  QString path(const char* tail) const { return QStringLiteral("/message/v2/kanban/7") + QLatin1String(tail); }
  static QString id(qint64 value) { return QString::number(value); }
  // "{"kanbanId":k,...}" with %1 the kanban and %2.. the further arguments.
  QJsonObject body(const QString& json) const { return parse(json); }

  // Every card call that may tunnel, in an order the service accepts.
  std::vector<Row> rows() {
    const qint64 k = kanban;
    // Needs the three card ids from SetUp; operator[] does not check the range.
    const qint64 c0 = card_[0], c1 = card_[1], c2 = card_[2];
    const QString K = id(k);
    // Shared by "new card with everything" and "attach files", whose expected bodies spell out the
    // same object id, name and size.
    const QVariantList files{QVariantMap{{"objectId", "kanban/7/b"}, {"filename", "b.pdf"}, {"size", 2048}}};
    // Several rows depend on earlier ones: the edits and the new comment come before the copies
    // that must carry them, a card is archived before it is restored, and c2 is archived once more
    // just before the purge. The deletions of whole cards stand at the end, because c0 is used by
    // most rows before that.
    return {
        {"card detail",
         [=, this](auto c) { api_.board_getCardDetailWithUserID(kUserId, "alice", kToken, k, c0, c); },
         "GET",
         path("/card/detail"),
         {{"kanbanId", K}, {"cardId", id(c0)}},
         QJsonValue::Null},
        {"new card with defaults",
         [=, this](auto c) {
           // Left-out arguments fall into two groups: colour, description and due time are sent as
           // 0, "" and 0, while position, delegates, files, labels, cover, checklist and the
           // calendar flag leave no key in the body.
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
           // The description is itself JSON but travels as a string, hence the escaped quotes in
           // the expected body. The flag stays the boolean true, whereas "edit everything" passes
           // the number 0 and expects 0.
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
           // An empty label list is not the same as none: it is sent as "tagIds":"", while
           // std::nullopt, as in the next row, leaves the key out. Starting from delegate 8,
           // adding 9 and removing 8 leaves [9], which the copy check relies on.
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
           // std::nullopt, a null QString, {} and an invalid QVariant each drop their key, so the
           // body shrinks to the two ids and the title. This title is the one the full copy must
           // show later.
           api_.board_editCardWithUserID(kUserId, "alice", kToken, k, std::nullopt, c0, "again", std::nullopt,
                                         QString(), std::nullopt, {}, {}, std::nullopt, QString(), QVariant(), c);
         },
         "PUT",
         path("/card/edit"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"title":"again"})").arg(k).arg(c0))},
        {"edit labels",
         [=, this](auto c) {
           // The null title is left out rather than sent as "", so the card keeps the title
           // "again".
           api_.board_editCardWithUserID(kUserId, "alice", kToken, k, std::nullopt, c0, QString(), std::nullopt,
                                         QString(), std::nullopt, {}, {}, QVariantList{tag}, QString(), QVariant(), c);
         },
         "PUT",
         path("/card/edit"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":%2,"tagIds":[%3]})").arg(k).arg(c0).arg(tag))},
        {"move card to a list",
         [=, this](auto c) {
           // Brings the card back from Done, where "edit everything" had put it. 100.25 has an
           // exact binary form, so comparing the numbers for equality is sound.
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
           // Here "cardId" holds an array, while the single-card rows send a plain number under
           // the same key.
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
           // Neither a start time nor a search text is given, so the query holds the kanban id
           // alone.
           api_.board_getKanbanArchiveCardsWithUserID(kUserId, "alice", kToken, k, std::nullopt, QString(), c);
         },
         "GET",
         path("/archive"),
         {{"kanbanId", K}},
         QJsonValue::Null},
        {"archive search",
         [=, this](auto c) {
           // The time must arrive as plain digits; a number written with an exponent, such as
           // 1.8e+12, would fail the row. "ol" is the beginning of "old", the card archived two
           // rows earlier.
           api_.board_getKanbanArchiveCardsWithUserID(kUserId, "alice", kToken, k, 1800000000000, "ol", c);
         },
         "GET",
         path("/archive"),
         {{"kanbanId", K}, {"archiveTime", "1800000000000"}, {"search", "ol"}},
         QJsonValue::Null},
        {"restore cards",
         [=, this](auto c) {
           // Uses the same path as "restore card", but with an array of ids and the list the cards
           // should go to.
           api_.board_unArchiveCardsWithUserID(kUserId, "alice", kToken, k, QVariantList{c2}, todo, c);
         },
         "PUT",
         path("/card/unarchive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":[%2],"boardId":%3})").arg(k).arg(c2).arg(todo))},
        {"restore cards to their lists",
         [=, this](auto c) {
           // The row before has already restored c2, so this also covers restoring a card that is
           // no longer archived.
           api_.board_unArchiveCardsWithUserID(kUserId, "alice", kToken, k, QVariantList{c2}, std::nullopt, c);
         },
         "PUT",
         path("/card/unarchive"),
         {},
         parse(QStringLiteral(R"({"kanbanId":%1,"cardId":[%2]})").arg(k).arg(c2))},
        {"comment",
         [=, this](auto c) {
           // This comment is the one the full copy carries, because the next row deletes the
           // seeded one.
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
           // One request changes one property: a title comes first, then the done flag, then the
           // position. Here 1 and 4.0 are both given, and just "checked" is sent.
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
           // The six unset copy flags are sent as 1, so giving nothing means copying everything,
           // and the null description leaves out "payload".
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
           // An explicit 0 has to survive as 0 and not be taken for an unset flag, which would
           // become 1 as in the row above.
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
           // The order of the topics matters, since expectTableOutcome expects the first one in
           // the first recorded share.
           api_.board_shareCardWithUserID(kUserId, "alice", kToken, k, c0,
                                          {"chatroom/12/MessageBox", "user/bob/MessageBox"}, "Plans", c);
         },
         "POST",
         path("/card/share"),
         {},
         parse(
             QStringLiteral(
                 R"({"kanbanId":%1,"cardId":%2,"topic":["chatroom/12/MessageBox","user/bob/MessageBox"],"kanbanTitle":"Plans"})")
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
           // Names the file seeded with the card, not the one added by "attach files". The ids go
           // in a PUT body, not in a DELETE query.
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

  // Looks at the newest request recorded for the path, so it must be called before another request
  // to the same path goes out.
  void expectSent(const Row& row, bool tunnelled) {
    const QJsonArray all = emulator->requests(row.path);
    // Without this a call that sent nothing would appear as a row of mismatches against an empty
    // object.
    ASSERT_FALSE(all.isEmpty());
    const QJsonObject seen = all.last().toObject();
    EXPECT_EQ(seen.value("method").toString(), row.method);
    // "rawPath" is the path before decoding, so a difference in the encoding shows as well.
    EXPECT_EQ(seen.value("rawPath").toString(), row.path);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    // Parsed JSON is compared, so the order of keys does not matter but an extra or missing key
    // fails; the raw body is printed to help find it.
    if (row.json.isNull())
      EXPECT_EQ(seen.value("body").toString(), "");
    else
      EXPECT_EQ(seen.value("json"), row.json) << seen.value("body").toString().toStdString();
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    // The header has to be there for calls through the socket and absent for direct ones; both
    // directions are checked.
    EXPECT_EQ(headers.contains("user_name"), tunnelled);
  }

  // The card state of the service after the table.
  void expectTableOutcome() {
    const QJsonObject state = emulator->control("board.state").toObject();
    // QMap iterates by ascending card id, so the copy made first comes first in `copies`, given
    // that later cards get higher ids.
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
    // Each copy row must have taken effect exactly once. Being fatal, the check also guards the
    // indexing below.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0]["title"].toString(), "again");
    EXPECT_EQ(copies[0]["delegates"].toArray(), QJsonArray{9});
    EXPECT_EQ(copies[0]["replies"].toArray().size(), 1);  // the new comment; the first was deleted
    // Two seeded items, plus "three", minus the deleted "one", makes 2.
    EXPECT_EQ(copies[0]["checklist"].toArray().size(), 2);
    EXPECT_EQ(copies[1]["payload"].toString(), "re-encrypted");
    EXPECT_TRUE(copies[1]["checklist"].toArray().isEmpty());
    // The source card was due at 5000 since "edit everything", so 0 shows that copyExpire 0 was
    // respected.
    EXPECT_EQ(copies[1]["expire"].toInt(), 0);
    const QJsonObject share = state.value("shares").toArray().at(0).toObject();
    EXPECT_EQ(share["topic"].toString(), "chatroom/12/MessageBox");
  }

  QString jwt;
  qint64 kanban = 0, todo = 0, done = 0, tag = 0, item = 0, reply = 0, otherKanban = 0, inbox = 0;
  // In seeding order; rows() and expectTableOutcome address the cards by index.
  std::vector<qint64> card_;
  // The process-wide instance, so state it keeps is shared between tests.
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

}  // namespace boardcardstest
