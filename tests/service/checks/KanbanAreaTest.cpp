// The emulator's kanban service as the client's kanban windows rely on it: who may see a kanban
// (the room's members and its viewers), the kanban record, card pages of 200 with the integer-part
// cursor, card moves with their activity entry, kanban event and chat message, the chat messages
// of a shared card, and refusing one call on request.
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

using api::AccountSysAPI;

namespace {

constexpr qint64 kAlice = 7;
constexpr qint64 kBob = 8;
constexpr qint64 kCarol = 9;

QString tokenOf(const QString& name) {
  return name + QStringLiteral("-login-token");
}

class KanbanArea : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshKeychain();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", tokenOf("alice"), kAlice);
    emulator->addAccount("bob", tokenOf("bob"), kBob);
    emulator->addAccount("carol", tokenOf("carol"), kCarol);
  }
  void TearDown() override {
    apitest::EmulatorTest::TearDown();
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  QJsonObject seed(const QJsonObject& args) { return emulator->control("board.seed", args).toObject(); }
  QJsonObject info(const QString& name, qint64 userId, const QString& roomId) {
    return run([&](auto c) { api_.board_getKanbanInfoWithUserID(userId, name, tokenOf(name), roomId, c); })
        .data.object();
  }
  // The messages of one topic in an account's box.
  QJsonArray box(const QString& account, const QString& topic) {
    return emulator->control("message.box", {{"account", account}})
        .toObject()
        .value("topics")
        .toObject()
        .value(topic)
        .toArray();
  }
  // A notice's fields: the envelope names its sender and receivers and carries them as Base64.
  static QJsonObject noticeFields(const QJsonValue& message, const QString& receiver) {
    const QJsonObject envelope =
        QJsonDocument::fromJson(message.toObject().value("payload").toString().toUtf8()).object();
    EXPECT_EQ(envelope.value("type").toInt(), message.toObject().value("type").toInt());
    EXPECT_EQ(envelope.value("user_id").toString(), message.toObject().value("sender").toString());
    EXPECT_EQ(envelope.value("receiver").toString(), receiver);
    EXPECT_EQ(envelope.value("hash_type").toInt(), 7);
    return QJsonDocument::fromJson(QByteArray::fromBase64(envelope.value("hash_content").toString().toLatin1()))
        .object();
  }
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(KanbanArea, TheRoomsMembersAndTheViewersSeeAKanban) {
  seed({{"owner", "alice"}, {"roomId", "7-8"}, {"title", "Pair"}, {"boards", QJsonArray{"Todo"}}});
  emulator->control("groups.create", {{"id", 42}, {"root", "bob"}, {"members", QJsonArray{"alice"}}});
  seed({{"owner", "bob"}, {"roomId", "42"}, {"boards", QJsonArray{"Inbox"}}});

  // Both users of the pair, the group's members; not carol.
  EXPECT_EQ(info("bob", kBob, "7-8").value("status").toInt(), 1);
  EXPECT_EQ(info("alice", kAlice, "42").value("status").toInt(), 1);
  for (const QString& room : {QStringLiteral("7-8"), QStringLiteral("42")}) {
    const QJsonObject refused = info("carol", kCarol, room);
    EXPECT_NE(refused.value("status").toInt(), 1) << room.toStdString();
    EXPECT_FALSE(refused.value("message").toString().isEmpty());
  }
  // Nor may she start the kanban of a room she is not in.
  const QJsonObject started = run([&](auto c) {
                                api_.board_createKanbanWithUserID(kCarol, "carol", tokenOf("carol"), "8-10", c);
                              }).data.object();
  EXPECT_NE(started.value("status").toInt(), 1);

  // Once invited she sees it, listed as a viewer.
  const qint64 kanbanId = info("alice", kAlice, "7-8").value("data").toObject().value("kanbanId").toInteger();
  run([&](auto c) {
    api_.board_inviteKanbanViewersWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, {kCarol}, 0, c);
  });
  const QJsonObject reply = info("carol", kCarol, "7-8");
  ASSERT_EQ(reply.value("status").toInt(), 1);
  const QJsonObject kanban = reply.value("data").toObject();
  for (const char* key : {"kanbanId", "background", "coverObject", "title", "cardCount", "expireCardCount",
                          "lastLogTime", "readTime", "readLogTime", "favorite", "board", "viewer", "roomId"})
    EXPECT_TRUE(kanban.contains(key)) << key;
  EXPECT_EQ(kanban.value("viewer").toArray(), (QJsonArray{QJsonObject{{"userId", kCarol}, {"userName", "carol"}}}));
  const QJsonObject list = kanban.value("board").toArray().at(0).toObject();
  EXPECT_EQ(list.value("title").toString(), "Todo");
  EXPECT_EQ(list.value("cardCount").toInt(), 0);
  EXPECT_GT(kanban.value("lastLogTime").toInteger(), 0);
}

// The log's kinds as the client's activity texts read them: a renamed kanban 3, a label made 15
// and deleted 16 (with its title); what the client has no text for is logged with kinds its
// panel never shows, so that nothing reads as another change: an invitation 20 (the invited
// account names), a label put on a card 18.
TEST_F(KanbanArea, TheLogNamesEachChangeWithTheKindItsTextReads) {
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", "7-8"},
                                {"boards", QJsonArray{"Todo"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "write"}}}}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  const qint64 card = ids.value("cardIds").toArray().at(0).toInteger();
  const auto ok = [](const apitest::CallResult& reply) { return reply.data.object().value("status").toInt(); };
  EXPECT_EQ(ok(run([&](auto c) {
              api_.board_changeKanbanWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, "Pair", std::nullopt, {},
                                                c);
            })),
            1);
  const qint64 tag =
      run([&](auto c) {
        api_.board_createKanbanTagWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, "Urgent", 3, c);
      })
          .data.object()
          .value("data")
          .toObject()
          .value("tagId")
          .toInteger();
  ASSERT_GT(tag, 0);
  api::BoardCalls::CardEditFields edit;
  edit.userId = kAlice;
  edit.userName = "alice";
  edit.token = tokenOf("alice");
  edit.kanbanId = kanbanId;
  edit.cardId = card;
  edit.tagIds = QVariantList{tag};
  EXPECT_EQ(ok(run([&](auto c) { api_.board_editCardWithUserID(edit, c); })), 1);
  edit.tagIds.reset();
  edit.title = "write it";
  EXPECT_EQ(ok(run([&](auto c) { api_.board_editCardWithUserID(edit, c); })), 1);
  edit.title.clear();
  edit.coverObject = "12";
  EXPECT_EQ(ok(run([&](auto c) { api_.board_editCardWithUserID(edit, c); })), 1);
  EXPECT_EQ(ok(run([&](auto c) {
              api_.board_inviteKanbanViewersWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, {kCarol}, 0, c);
            })),
            1);
  EXPECT_EQ(ok(run([&](auto c) {
              api_.board_deleteKanbanTagWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, tag, c);
            })),
            1);
  // A checklist item and a share have no text in the client: their kinds are ones it never shows.
  EXPECT_EQ(ok(run([&](auto c) {
              api_.board_createTodoForCardWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, card, "tent", c);
            })),
            1);
  EXPECT_EQ(ok(run([&](auto c) {
              api_.board_shareCardWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, card, {"user/bob/MessageBox"},
                                             "Pair", c);
            })),
            1);

  QStringList entries;
  for (const QJsonValue& entry :
       run([&](auto c) { api_.board_getKanbanLogWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, 0, c); })
           .data.object()
           .value("data")
           .toArray()) {
    const QJsonObject e = entry.toObject();
    QString line = QStringLiteral("%1 %2").arg(e.value("actionType").toInt()).arg(e.value("actionValue").toString());
    // A rename names the card by its old title, the new one as the value.
    if (e.value("actionType").toInt() == 7) line.prepend(e.value("cardTitle").toString() + QStringLiteral(" > "));
    entries.prepend(line);
  }
  EXPECT_EQ(entries, (QStringList{"0 ", "3 ", "15 Urgent", "18 ", "write > 7 write it", "21 ", "20 carol", "16 Urgent",
                                  "1 tent", "27 "}));
}

// 250 cards at positions n + 0.5: the first page holds 200 and the count of all; the next, asked
// after the integer part of the greatest position, starts again at that card.
TEST_F(KanbanArea, CardPagesOf200AfterTheIntegerPart) {
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(
      emulator->control("issueJwt", {{"name", "alice"}}).toString(), "alice"));
  QJsonArray cards;
  for (int n = 1; n <= 250; ++n) cards.append(QJsonObject{{"title", QString::number(n)}, {"position", n + 0.5}});
  const QJsonObject ids =
      seed({{"owner", "alice"}, {"roomId", "7-8"}, {"boards", QJsonArray{"Todo"}}, {"cards", cards}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  const qint64 todo = ids.value("boardIds").toArray().at(0).toInteger();
  const auto page = [&](const QString& after) {
    return run([&](auto c) {
             api_.board_getCardListWithUserID(kAlice, "alice", kanbanId, todo, after, {}, {}, {}, QString(), c);
           })
        .data.object();
  };
  QJsonObject reply = page("0");
  QJsonArray got = reply.value("cards").toArray();
  ASSERT_EQ(got.size(), 200);
  EXPECT_EQ(reply.value("count").toInt(), 250);
  EXPECT_EQ(got.last().toObject().value("position").toDouble(), 200.5);
  reply = page(QString::number(static_cast<qint64>(std::floor(got.last().toObject().value("position").toDouble()))));
  got = reply.value("cards").toArray();
  ASSERT_EQ(got.size(), 51);
  EXPECT_EQ(got.first().toObject().value("title").toString(), "200");
  EXPECT_EQ(reply.value("count").toInt(), 250);
}

// The card window makes every new card at position 0: the card goes after the list's last card,
// so the first page (after 0) lists it, with its checklist counts.
TEST_F(KanbanArea, ANewCardAtPositionZeroGoesAfterTheLastCard) {
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(
      emulator->control("issueJwt", {{"name", "alice"}}).toString(), "alice"));
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", "7-8"},
                                {"boards", QJsonArray{"Todo"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "first"}, {"position", 3.5}}}}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  const qint64 todo = ids.value("boardIds").toArray().at(0).toInteger();
  api::BoardCalls::CardCreateFields fields;
  fields.userId = kAlice;
  fields.userName = QStringLiteral("alice");
  fields.token = tokenOf("alice");
  fields.kanbanId = kanbanId;
  fields.boardId = todo;
  fields.title = QStringLiteral("second");
  fields.position = 0;
  fields.coverObject = QStringLiteral("0");
  fields.checklist = QStringList{QStringLiteral("tent"), QStringLiteral("gas")};
  ASSERT_EQ(run([&](auto c) { api_.board_createCardWithUserID(fields, c); }).data.object().value("status").toInt(), 1);
  const QJsonObject reply =
      run([&](auto c) {
        api_.board_getCardListWithUserID(kAlice, "alice", kanbanId, todo, "0", {}, {}, {}, QString(), c);
      }).data.object();
  const QJsonArray got = reply.value("cards").toArray();
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got.at(1).toObject().value("title").toString(), "second");
  EXPECT_GT(got.at(1).toObject().value("position").toDouble(), 3.5);
  // Each card of a page carries its checklist counts, which size its row in the list.
  EXPECT_EQ(got.at(1).toObject().value("checklistCount").toObject(), (QJsonObject{{"total", 2}, {"checked", 0}}));
  EXPECT_EQ(got.at(0).toObject().value("checklistCount").toObject(), (QJsonObject{{"total", 0}, {"checked", 0}}));
}

// A move between lists is stored with its fractional position and leaves an activity entry, a
// kanban event for both users and a chat message in the peer's box; a refused move changes none
// of them.
TEST_F(KanbanArea, AMoveAndARefusedMove) {
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", "7-8"},
                                {"boards", QJsonArray{"Todo", "Done"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "write"}}}}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  const qint64 todo = ids.value("boardIds").toArray().at(0).toInteger();
  const qint64 done = ids.value("boardIds").toArray().at(1).toInteger();
  const qint64 card = ids.value("cardIds").toArray().at(0).toInteger();
  const auto move = [&](double position) {
    return run([&](auto c) {
             api_.board_changeCardPositionWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, done, card, position,
                                                     c);
           })
        .data.object();
  };

  emulator->control("board.refuseNext", {{"op", "PUT /card/position"}, {"status", 504}});
  EXPECT_EQ(move(3.25).value("status").toInt(), 504);
  QJsonObject state = emulator->control("board.state").toObject();
  EXPECT_EQ(state.value("cards").toArray().at(0).toObject().value("boardId").toInteger(), todo);
  EXPECT_TRUE(state.value("events").toArray().isEmpty());

  EXPECT_EQ(move(3.25).value("status").toInt(), 1);
  state = emulator->control("board.state").toObject();
  const QJsonObject moved = state.value("cards").toArray().at(0).toObject();
  EXPECT_EQ(moved.value("boardId").toInteger(), done);
  EXPECT_EQ(moved.value("position").toDouble(), 3.25);
  const QJsonObject event = state.value("events").toArray().last().toObject();
  const QJsonObject payload = event.value("payload").toObject();
  EXPECT_EQ(payload.value("remoteControlType").toInt(), 426);
  EXPECT_EQ(payload.value("sourceBoardId").toInteger(), todo);
  EXPECT_EQ(payload.value("targetBoardId").toInteger(), done);
  EXPECT_EQ(payload.value("cardId").toInteger(), card);
  EXPECT_EQ(event.value("to").toArray(), (QJsonArray{kAlice, kBob}));
  const qint64 lastLogTime = state.value("kanbans").toArray().at(0).toObject().value("lastLogTime").toInteger();
  EXPECT_EQ(payload.value("timestamp").toInteger(), lastLogTime);

  const QJsonArray log =
      run([&](auto c) { api_.board_getKanbanLogWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, 0, c); })
          .data.object()
          .value("data")
          .toArray();
  ASSERT_FALSE(log.isEmpty());
  const QJsonObject entry = log.at(0).toObject();  // the newest first
  EXPECT_EQ(entry.value("actionType").toInt(), 12);
  EXPECT_EQ(entry.value("actionValue").toString(), "Todo");
  EXPECT_EQ(entry.value("boardTitle").toString(), "Done");
  EXPECT_EQ(entry.value("cardTitle").toString(), "write");
  EXPECT_EQ(entry.value("userName").toString(), "alice");
  EXPECT_EQ(entry.value("createTime").toInteger(), lastLogTime);

  const QJsonArray messages = box("bob", "user/bob/MessageBox");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages.at(0).toObject().value("type").toInt(), 901);
  EXPECT_EQ(messages.at(0).toObject().value("sender").toString(), "alice");
  const QJsonObject fields = noticeFields(messages.at(0), "bob");
  EXPECT_EQ(fields.value("cardTitle").toString(), "write");
  EXPECT_EQ(fields.value("boardTitle").toString(), "Todo");
  EXPECT_EQ(fields.value("newBoardTitle").toString(), "Done");
  EXPECT_EQ(fields.value("roomId").toString(), "7-8");

  // Each change moves the clock on.
  EXPECT_EQ(move(4).value("status").toInt(), 1);
  const QJsonArray events = emulator->control("board.events").toArray();
  EXPECT_GT(events.last().toObject().value("payload").toObject().value("timestamp").toInteger(), lastLogTime);

  // -1 is "after the last card": stored there, so that a card page still finds it.
  EXPECT_EQ(move(-1).value("status").toInt(), 1);
  state = emulator->control("board.state").toObject();
  EXPECT_GT(state.value("cards").toArray().at(0).toObject().value("position").toDouble(), 0);
}

// In a group the messages go to the group's topic, the events to its members and the viewers.
TEST_F(KanbanArea, ANewCardAndAMoveOfAllCardsInAGroup) {
  emulator->control("groups.create", {{"id", 42}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", "42"},
                                {"boards", QJsonArray{"Todo", "Done"}},
                                {"viewers", QJsonArray{QJsonObject{{"account", "carol"}, {"editAuth", 0}}}}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  const qint64 todo = ids.value("boardIds").toArray().at(0).toInteger();
  const qint64 done = ids.value("boardIds").toArray().at(1).toInteger();
  api::BoardCalls::CardCreateFields fields;
  fields.userId = kAlice;
  fields.userName = "alice";
  fields.token = tokenOf("alice");
  fields.kanbanId = kanbanId;
  fields.boardId = todo;
  fields.title = "write";
  ASSERT_EQ(run([&](auto c) { api_.board_createCardWithUserID(fields, c); }).data.object().value("status").toInt(), 1);
  ASSERT_EQ(run([&](auto c) {
              api_.board_moveAllCardsWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, todo, done, c);
            })
                .data.object()
                .value("status")
                .toInt(),
            1);

  const QJsonArray messages = box("bob", "chatroom/42/MessageBox");
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages.at(0).toObject().value("type").toInt(), 900);
  EXPECT_EQ(messages.at(1).toObject().value("type").toInt(), 907);
  const QJsonObject added = noticeFields(messages.at(0), "*");
  EXPECT_EQ(added.value("cardTitle").toString(), "write");
  EXPECT_EQ(added.value("boardTitle").toString(), "Todo");
  const QJsonObject all = noticeFields(messages.at(1), "*");
  EXPECT_EQ(all.value("boardTitle").toString(), "Todo");
  EXPECT_EQ(all.value("newBoardTitle").toString(), "Done");

  const QJsonArray events = emulator->control("board.events").toArray();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events.at(0).toObject().value("payload").toObject().value("remoteControlType").toInt(), 400);
  EXPECT_EQ(events.at(0).toObject().value("payload").toObject().value("targetBoardId").toInteger(), todo);
  EXPECT_EQ(events.at(1).toObject().value("payload").toObject().value("remoteControlType").toInt(), 427);
  EXPECT_EQ(events.at(1).toObject().value("to").toArray(), (QJsonArray{kAlice, kBob, kCarol}));
  // Carol, a viewer without the edit right, may not add cards.
  fields.userId = kCarol;
  fields.userName = "carol";
  fields.token = tokenOf("carol");
  EXPECT_NE(run([&](auto c) { api_.board_createCardWithUserID(fields, c); }).data.object().value("status").toInt(), 1);
}

TEST_F(KanbanArea, ASharedCardIsPostedIntoTheChat) {
  emulator->control("groups.create", {{"id", 12}, {"root", "alice"}, {"members", QJsonArray{"carol"}}});
  const QJsonObject ids = seed({{"owner", "alice"},
                                {"roomId", "7-8"},
                                {"title", "Plans"},
                                {"boards", QJsonArray{"Todo"}},
                                {"cards", QJsonArray{QJsonObject{{"title", "write"}}}}});
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  const qint64 card = ids.value("cardIds").toArray().at(0).toInteger();
  const QJsonObject reply = run([&](auto c) {
                              api_.board_shareCardWithUserID(kAlice, "alice", tokenOf("alice"), kanbanId, card,
                                                             {"chatroom/12/MessageBox"}, "Plans", c);
                            }).data.object();
  ASSERT_EQ(reply.value("status").toInt(), 1);
  const QJsonArray messages = box("carol", "chatroom/12/MessageBox");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages.at(0).toObject().value("type").toInt(), 906);
  const QJsonObject fields = noticeFields(messages.at(0), "*");
  EXPECT_EQ(fields.value("cardId").toInteger(), card);
  EXPECT_EQ(fields.value("kanbanTitle").toString(), "Plans");
}

}  // namespace
