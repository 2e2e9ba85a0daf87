// The live-update rule of an open kanban window: a table of kanban events and the reactions they
// must (and must not) cause, against a loaded kanban of two lists; and a kanban event pushed by the
// service on a signed-in account's web socket reaching the rule through the notification.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardLiveUpdate.h"

namespace {

// Feeds kanban events to the live-update rule and checks which reactions it asks for. Window
// supplies both sides the rule needs: the loaded kanban it looks up and a set of callbacks that
// log each reaction as text, so a test compares plain string lists. An event has to pass the time
// and kanban checks before its type decides between reloading a list, a card or the whole kanban,
// renaming a list, or doing nothing. The last test leaves out the direct call and lets the event
// arrive over a real socket.
constexpr qint64 kKanban = 70;
// The payloads below write the list ids out as 11 and 12, so changing these constants means
// changing the table too.
constexpr qint64 kTodo = 11;
constexpr qint64 kDone = 12;
constexpr qint64 kElsewhere = 99;  // a list of the kanban that this window has not loaded

BoardDataPtr makeBoard(qint64 id, const QString& title) {
  auto board = std::make_shared<BoardData>();
  board->boardId = id;
  board->title = title;
  return board;
}

// A loaded kanban and a target that writes down each reaction.
struct Window {
  KanbanDataPtr kanban = std::make_shared<KanbanData>();
  QStringList reactions;
  BoardLiveUpdate live;

  // The callbacks capture this Window by address, so it must not be copied or moved after
  // construction. They read `kanban` only when called, which lets a test replace it or set it to
  // null later.
  Window() : live(target()) {
    kanban->kanbanId = kKanban;
    kanban->board = {makeBoard(kTodo, QStringLiteral("Todo")), makeBoard(kDone, QStringLiteral("Done"))};
  }
  // The callbacks are given by position: the kanban lookup, then the reload of a list, of a card
  // and of the whole kanban, then the rename. Several have the same signature, so swapping two of
  // those would still compile and only the logged texts would differ.
  BoardLiveUpdate::Target target() {
    return {
        [this] { return kanban; },
        [this](const BoardDataPtr& b) { reactions << QStringLiteral("list %1").arg(*b->boardId); },
        [this](const QVariant& cardId) {
          // A JSON document needs an array or object at its root, so the id is wrapped in a list.
          // The id 5 is logged as "card [5]" and the list [5,6] as "card [[5,6]]", which shows
          // whether it was handed on in its original shape.
          reactions << QStringLiteral("card ") +
                           QString::fromUtf8(
                               QJsonDocument::fromVariant(QVariantList{cardId}).toJson(QJsonDocument::Compact));
        },
        [this] { reactions << QStringLiteral("kanban"); },
        [this](const BoardDataPtr& b) { reactions << QStringLiteral("renamed %1 %2").arg(*b->boardId).arg(b->title); },
    };
  }
};

// The notification's object for a payload given as JSON text.
QVariant event(const QString& payloadJson) {
  // Text that does not parse gives an empty object, so a typing mistake in a payload looks like an
  // event without any fields and passes a row that expects no reaction.
  const QJsonObject payload = QJsonDocument::fromJson(payloadJson.toUtf8()).object();
  return QJsonObject{{"payload", payload}}.toVariantMap();
}

struct Case {
  const char* name;
  QString payload;  // "%K" stands for the loaded kanban's id
  QStringList reactions;
};

// Most rows carry the time 2000 so that freshness is settled and only the type and the ids decide.
// Reactions are compared in order, and an empty list means the event must be ignored.
TEST(BoardLiveUpdateTest, EventsReloadWhatTheyConcern) {
  // A list that is named but not loaded leads to a reload of the whole kanban, while a missing id
  // depends on the type: 400 without a target reloads the kanban, 425 without a list does nothing.
  // For a move, one loaded side is enough to reload just that list: 11 to 99 gives "list 11", 98
  // to 99 gives "kanban", and a missing source gives nothing. A move within list 11 reloads it
  // once, not twice.
  const std::vector<Case> cases = {
      // Freshness and identity.
      {"as old as the laid-out kanban", R"({"remoteControlType":405,"timestamp":1000,"kanbanId":%K})", {}},
      {"without a time stamp", R"({"remoteControlType":405,"kanbanId":%K})", {}},
      {"a null time stamp", R"({"remoteControlType":405,"timestamp":null,"kanbanId":%K})", {}},
      {"newer", R"({"remoteControlType":405,"timestamp":1001,"kanbanId":%K})", {"kanban"}},
      {"another kanban", R"({"remoteControlType":405,"timestamp":2000,"kanbanId":71})", {}},
      {"no kanban id", R"({"remoteControlType":405,"timestamp":2000})", {}},
      {"kanban id as text", R"({"remoteControlType":405,"timestamp":2000,"kanbanId":"70"})", {}},
      {"no type", R"({"timestamp":2000,"kanbanId":%K})", {}},
      // A card landed in a list.
      {"400 in a loaded list",
       R"({"remoteControlType":400,"timestamp":2000,"kanbanId":%K,"targetBoardId":12})",
       {"list 12"}},
      {"400 without a target", R"({"remoteControlType":400,"timestamp":2000,"kanbanId":%K})", {"kanban"}},
      {"429 in a list not loaded",
       R"({"remoteControlType":429,"timestamp":2000,"kanbanId":%K,"targetBoardId":99})",
       {"kanban"}},
      {"404 in a loaded list",
       R"({"remoteControlType":404,"timestamp":2000,"kanbanId":%K,"targetBoardId":11})",
       {"list 11"}},
      // The whole kanban.
      {"407", R"({"remoteControlType":407,"timestamp":2000,"kanbanId":%K,"boardId":11})", {"kanban"}},
      {"410", R"({"remoteControlType":410,"timestamp":2000,"kanbanId":%K})", {"kanban"}},
      {"414", R"({"remoteControlType":414,"timestamp":2000,"kanbanId":%K})", {"kanban"}},
      {"422", R"({"remoteControlType":422,"timestamp":2000,"kanbanId":%K})", {"kanban"}},
      // One list by "boardId".
      {"408 loaded", R"({"remoteControlType":408,"timestamp":2000,"kanbanId":%K,"boardId":11})", {"list 11"}},
      {"420 not loaded", R"({"remoteControlType":420,"timestamp":2000,"kanbanId":%K,"boardId":99})", {"kanban"}},
      {"425 without a list", R"({"remoteControlType":425,"timestamp":2000,"kanbanId":%K})", {}},
      // One card, its id handed on as given.
      {"409", R"({"remoteControlType":409,"timestamp":2000,"kanbanId":%K,"cardId":5})", {"card [5]"}},
      {"428 with a list of cards",
       R"({"remoteControlType":428,"timestamp":2000,"kanbanId":%K,"cardId":[5,6]})",
       {"card [[5,6]]"}},
      {"409 without a card", R"({"remoteControlType":409,"timestamp":2000,"kanbanId":%K})", {}},
      {"413 with a null card", R"({"remoteControlType":413,"timestamp":2000,"kanbanId":%K,"cardId":null})", {}},
      // Moves between lists.
      {"426 between loaded lists",
       R"({"remoteControlType":426,"timestamp":2000,"kanbanId":%K,"sourceBoardId":11,"targetBoardId":12})",
       {"list 11", "list 12"}},
      {"426 within one list",
       R"({"remoteControlType":426,"timestamp":2000,"kanbanId":%K,"sourceBoardId":11,"targetBoardId":11})",
       {"list 11"}},
      {"427 to a list not loaded",
       R"({"remoteControlType":427,"timestamp":2000,"kanbanId":%K,"sourceBoardId":11,"targetBoardId":99})",
       {"list 11"}},
      {"427 from a list not loaded",
       R"({"remoteControlType":427,"timestamp":2000,"kanbanId":%K,"sourceBoardId":99,"targetBoardId":12})",
       {"list 12"}},
      {"426 between lists not loaded",
       R"({"remoteControlType":426,"timestamp":2000,"kanbanId":%K,"sourceBoardId":98,"targetBoardId":99})",
       {"kanban"}},
      {"426 without a source", R"({"remoteControlType":426,"timestamp":2000,"kanbanId":%K,"targetBoardId":12})", {}},
      // A list renamed.
      {"1002 loaded",
       R"({"remoteControlType":1002,"timestamp":2000,"kanbanId":%K,"boardId":12,"title":"Shipped"})",
       {"renamed 12 Shipped"}},
      {"1002 not loaded",
       R"({"remoteControlType":1002,"timestamp":2000,"kanbanId":%K,"boardId":99,"title":"X"})",
       {"kanban"}},
      // Not the board window's business.
      {"401", R"({"remoteControlType":401,"timestamp":2000,"kanbanId":%K})", {}},
      {"423", R"({"remoteControlType":423,"timestamp":2000,"kanbanId":%K})", {}},
      {"419", R"({"remoteControlType":419,"timestamp":2000,"kanbanId":%K,"boardId":11})", {}},
      {"430", R"({"remoteControlType":430,"timestamp":2000,"kanbanId":%K,"boardId":11,"targetBoardId":11})", {}},
      {"399", R"({"remoteControlType":399,"timestamp":2000,"kanbanId":%K,"cardId":5})", {}},
      {"1001", R"({"remoteControlType":1001,"timestamp":2000,"kanbanId":%K,"boardId":11,"title":"X"})", {}},
  };
  // Each row gets a new Window, since a rename edits the loaded kanban and the reactions add up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window window;
    // The freshness rows are built around this value: 1000 is ignored and 1001 passes, so the time
    // has to be strictly newer.
    window.live.lastReloadTime = 1000;
    // replace() edits in place and the row is const, so the payload is copied first.
    window.live.receivedWebsocket(event(QString(c.payload).replace("%K", QString::number(kKanban))));
    EXPECT_EQ(window.reactions, c.reactions);
    EXPECT_EQ(window.live.lastReloadTime, 1000);  // only a laid-out kanban moves it
  }
}

TEST(BoardLiveUpdateTest, RenameChangesTheLoadedListInPlace) {
  // lastReloadTime keeps its starting value here, so the small time stamp 5 is new enough.
  Window window;
  window.live.receivedWebsocket(
      event(QStringLiteral(R"({"remoteControlType":1002,"timestamp":5,"kanbanId":70,"boardId":11,"title":"Doing"})")));
  EXPECT_EQ(window.kanban->board.at(0)->title, "Doing");
  EXPECT_EQ(window.kanban->board.at(1)->title, "Done");
  // The logged text takes the title from the list itself, so "Doing" shows that the new title was
  // already in place when the callback ran.
  EXPECT_EQ(window.reactions, QStringList{"renamed 11 Doing"});
}

TEST(BoardLiveUpdateTest, WithoutALaidOutKanbanEveryPositiveTimeStampPasses) {
  Window window;
  // Before any kanban is laid out the comparison is still strict: 0 is dropped and 1 goes through.
  window.live.receivedWebsocket(event(QStringLiteral(R"({"remoteControlType":405,"timestamp":0,"kanbanId":70})")));
  EXPECT_TRUE(window.reactions.isEmpty());
  window.live.receivedWebsocket(event(QStringLiteral(R"({"remoteControlType":405,"timestamp":1,"kanbanId":70})")));
  EXPECT_EQ(window.reactions, QStringList{"kanban"});

  // Several newer events in a row all apply: list and card reloads leave the time where it was.
  window.reactions.clear();
  window.live.lastReloadTime = 100;
  // The stamps are 101, 102 and 103, all newer than 100, and each must give its own card reaction;
  // equal events are not merged.
  for (int i = 0; i < 3; ++i) {
    window.live.receivedWebsocket(
        event(QStringLiteral(R"({"remoteControlType":409,"timestamp":%1,"kanbanId":70,"cardId":7})").arg(101 + i)));
  }
  EXPECT_EQ(window.reactions.size(), 3);
}

TEST(BoardLiveUpdateTest, MalformedNotificationsAreIgnored) {
  Window window;
  window.live.receivedWebsocket(QVariant());
  window.live.receivedWebsocket(QVariant(QStringLiteral("text")));
  // These fields would be a valid event under "payload". At the top level they are not looked at.
  window.live.receivedWebsocket(QVariantMap{{"remoteControlType", 405}, {"timestamp", 9}, {"kanbanId", 70}});
  // Here "payload" exists but holds text instead of a map, and the text is not parsed.
  window.live.receivedWebsocket(QVariantMap{{"payload", QStringLiteral("{}")}});
  EXPECT_TRUE(window.reactions.isEmpty());

  // No kanban loaded yet.
  window.kanban = nullptr;
  // The same event reloads a loaded kanban 70. With no kanban there is no id to match, so it is
  // dropped without touching the null pointer.
  window.live.receivedWebsocket(event(QStringLiteral(R"({"remoteControlType":405,"timestamp":9,"kanbanId":70})")));
  EXPECT_TRUE(window.reactions.isEmpty());
}

TEST(BoardLiveUpdateTest, OnlyANewerKanbanIsLaidOut) {
  Window window;
  // kanbanLoaded answers whether the caller should lay the kanban out, and takes over its
  // lastLogTime only when the answer is true.
  KanbanData loaded;
  loaded.lastLogTime = 500;
  EXPECT_TRUE(window.live.kanbanLoaded(loaded));  // the first one always
  EXPECT_EQ(window.live.lastReloadTime, 500);
  EXPECT_FALSE(window.live.kanbanLoaded(loaded));  // the same time again
  loaded.lastLogTime = 499;
  EXPECT_FALSE(window.live.kanbanLoaded(loaded));
  // The refused 499 must not move the time back, or events from before 500 would count as new
  // again.
  EXPECT_EQ(window.live.lastReloadTime, 500);
  loaded.lastLogTime = 501;
  EXPECT_TRUE(window.live.kanbanLoaded(loaded));
  EXPECT_EQ(window.live.lastReloadTime, 501);
}

// The service pushes a kanban event on alice's socket when bob renames a list of their one-to-one
// room's kanban; her open window renames the list from it, with no request of its own.
class BoardLiveUpdateSocketTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before the rest builds on it.
    if (HasFatalFailure()) return;
    useWebSocket();
    useRecordingReceiver();
    useRecordingRetained();
  }
  // The emulator hands out the ids, so they are asked for by name; an answer without one reads as
  // 0.
  qint64 userIdOf(const QString& name) const {
    return emulator->control("account", {{"name", name}}).toObject().value("userId").toInteger();
  }
};

TEST_F(BoardLiveUpdateSocketTest, ARenameByThePeerReachesTheOpenWindow) {
  const qint64 alice = userIdOf("alice");
  const qint64 bob = userIdOf("bob");
  const QJsonObject ids = emulator
                              ->control("board.seed", {{"owner", "alice"},
                                                       {"roomId", QStringLiteral("%1-%2").arg(alice).arg(bob)},
                                                       {"boards", QJsonArray{"Todo", "Done"}}})
                              .toObject();
  const qint64 kanbanId = ids.value("kanbanId").toInteger();
  // The ids come in the order of the seeded names, so index 1 is "Done".
  const qint64 done = ids.value("boardIds").toArray().at(1).toInteger();

  Window window;
  // Replaces the fixed test ids with the ones the emulator gave; with kanban 70 the pushed event
  // would be taken for another kanban's. Only the list to be renamed is loaded.
  window.kanban->kanbanId = kanbanId;
  window.kanban->board = {makeBoard(done, QStringLiteral("Done"))};
  window.live.lastReloadTime = 1;
  // Observing starts before the engine does, so a notification cannot be posted while nobody
  // listens.
  window.live.startObserving();

  DNMRIMSystem::defaultIMSystem().start();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  // The cast gives null when there is no servicer or it is of another type, and the assertion
  // below stops the test before it is used.
  const auto socket = std::dynamic_pointer_cast<BVSocketServicer>(
      DNMRIMSystem::defaultIMSystem().getSocketServicer(QStringLiteral("alice")));
  ASSERT_TRUE(socket);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        // Both ends are checked: the client must think itself connected and the emulator must
        // count an open connection for alice, since the push needs the emulator's side.
        return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected &&
               emulator->control("ws.connections", {{"account", "alice"}}).toObject().value("open").toInt() > 0;
      },
      15000));

  // The completion runs on a background queue.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // Bob's rename goes straight to the service with his own token, so alice's window can learn of
  // it only from the pushed event.
  api::AccountSysAPI::instance().board_changeBoardNameWithUserID(
      bob, "bob", tokenOf("bob"), kanbanId, done, "Shipped",
      [answered](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {
        *answered = true;
      });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window.reactions.isEmpty(); }, 15000));
  EXPECT_EQ(window.reactions, QStringList{QStringLiteral("renamed %1 Shipped").arg(done)});
  EXPECT_EQ(window.kanban->board.at(0)->title, "Shipped");
  // Waits for the completion too, so that the request has finished before the test ends; the push
  // may arrive before the answer.
  EXPECT_TRUE(testsupport::spinUntil([&] { return answered->load(); }));

  // The event went to both users of the room, with the kanban's new lastLogTime as its time.
  const QJsonArray events = emulator->control("board.events").toArray();
  ASSERT_FALSE(events.isEmpty());
  const QJsonObject last = events.last().toObject();
  // The sender is among the receivers as well. The extra parentheses keep the comma inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(last.value("to").toArray(), (QJsonArray{alice, bob}));
  const QJsonObject kanban = emulator->control("board.state").toObject().value("kanbans").toArray().at(0).toObject();
  // The rule compares an event's time with the lastLogTime of the kanban last laid out, so both
  // must come from one clock. With equal values, a window that has already loaded the renamed
  // kanban ignores this event.
  EXPECT_EQ(last.value("payload").toObject().value("timestamp").toInteger(), kanban.value("lastLogTime").toInteger());
}

}  // namespace
