// Three people on one group's kanban, each client in a process of its own on the emulator: alice
// starts the kanban and makes its lists and cards, bob moves a card and a list, carol only has the
// kanban open. Every change reaches the others as kanban events on their web sockets; each window
// follows them through its live-update rule, and carol's lists end up as the service holds them.
// A move the service refuses is rolled back on bob's side and never reaches carol.
//
// Each person plays the kanban window's controller: a window model with a delegate, and the live
// update whose reloads call that model (a full reload asks for the kanban again, laid out only when
// it is newer). The parent test is alice; bob and carol are child processes of this executable.
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <algorithm>

#include "GroupConversationTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/calls/BoardCalls.h"
#include "core/kanban/BoardHomeModel.h"
#include "core/kanban/BoardLiveUpdate.h"
#include "core/settings/AccountPreferenceManager.h"

using namespace grouptest;

namespace {

constexpr int kTimeout = 30000;
const QString kRoom = QString::number(kGroupId);
const QString kToDo = QStringLiteral("To do");
const QString kDoing = QStringLiteral("Doing");
const QString kDone = QStringLiteral("Done");
const QString kPlan = QStringLiteral("Write the plan");
const QString kRoomCard = QStringLiteral("Book the room");
const QString kAgenda = QStringLiteral("Draft the agenda");
const QString kVenue = QStringLiteral("Call the venue");

QStringList titles(const BoardData& board) {
  QStringList out;
  for (const CardDataPtr& card : board.cards) out << card->title;
  return out;
}

// The lists in order, each with its cards in order: [{"title", "cards": [titles]}].
QJsonArray layoutOf(const KanbanData& kanban) {
  QJsonArray lists;
  for (const BoardDataPtr& board : kanban.board)
    lists.append(QJsonObject{{"title", board->title}, {"cards", QJsonArray::fromStringList(titles(*board))}});
  return lists;
}

QJsonArray layout(std::initializer_list<std::pair<QString, QStringList>> lists) {
  QJsonArray out;
  for (const auto& [title, cards] : lists)
    out.append(QJsonObject{{"title", title}, {"cards", QJsonArray::fromStringList(cards)}});
  return out;
}

// The kanban's lists and cards as the service holds them, in the same form.
QJsonArray serviceLayout(testsupport::ServiceEmulator& emulator) {
  const QJsonObject state = emulator.control("board.state").toObject();
  const QJsonObject kanban = state.value("kanbans").toArray().at(0).toObject();
  auto byPosition = [](const QJsonValue& a, const QJsonValue& b) {
    return a.toObject().value("position").toDouble() < b.toObject().value("position").toDouble();
  };
  const QJsonArray boardArray = kanban.value("boards").toArray();
  QList<QJsonValue> boards(boardArray.begin(), boardArray.end());
  std::stable_sort(boards.begin(), boards.end(), byPosition);
  QList<QJsonValue> cards;
  for (const QJsonValue& card : state.value("cards").toArray())
    if (!card.toObject().value("archived").toBool()) cards << card;
  std::stable_sort(cards.begin(), cards.end(), byPosition);
  QJsonArray lists;
  for (const QJsonValue& board : boards) {
    QStringList held;
    for (const QJsonValue& card : cards)
      if (card.toObject().value("boardId") == board.toObject().value("boardId"))
        held << card.toObject().value("title").toString();
    lists.append(QJsonObject{{"title", board.toObject().value("title")}, {"cards", QJsonArray::fromStringList(held)}});
  }
  return lists;
}

std::string text(const QJsonArray& lists) {
  return QJsonDocument(lists).toJson(QJsonDocument::Compact).toStdString();
}

struct SeenEvent {
  BoardHomeModelEventType type;
  BoardHomeModelPara para1;
  BoardHomeModelPara para2;
};

class EventSink : public BoardHomeModelDelegate {
 public:
  std::function<void(const SeenEvent&)> handle;
  void boardHomeModelEvent(BoardHomeModelEventType type, const BoardHomeModelPara& para1,
                           const BoardHomeModelPara& para2) override {
    if (handle) handle({type, para1, para2});
  }
  void creatingCard(bool) override {}
};

// One person's kanban window, as its controller drives the model: the model's events, the live
// update's reloads, and what the board view shows of each list (by list id).
class KanbanWindow {
 public:
  KanbanWindow()
      : live(BoardLiveUpdate::Target{
            [this] { return model.kanban(); },
            [this](const BoardDataPtr& board) {
              ++liveReloads;
              model.reloadBoard(board);
            },
            [this](const QVariant& cardId) {
              if (cardId.canConvert<qint64>()) model.reloadCardWithCardId(cardId.toLongLong());
            },
            [this] {
              ++liveReloads;
              model.getKanbanInfoWithRoomId(model.roomId);
            },
            [this](const BoardDataPtr& board) { renamed << board->title; },
        }) {
    sink->handle = [this](const SeenEvent& event) { onEvent(event); };
    model.delegate = sink;
    model.setErrorAlert([this](const QString& text) { errors << text; });
    model.roomId = kRoom;
    live.startObserving();
  }

  void open() { model.getKanbanInfoWithRoomId(kRoom); }

  // The kanban is laid out and no list has a page in flight.
  bool settled() const {
    const KanbanDataPtr kanban = model.kanban();
    if (!kanban || laidOut == 0) return false;
    return std::all_of(kanban->board.begin(), kanban->board.end(),
                       [](const BoardDataPtr& b) { return b->firstLoaded && !b->isLoading; });
  }
  QJsonArray lists() const { return model.kanban() ? layoutOf(*model.kanban()) : QJsonArray(); }
  // Waits until the model's lists, settled, are `expected`; says what they were otherwise.
  ::testing::AssertionResult waitForLists(const QJsonArray& expected, int timeoutMs = kTimeout) const {
    if (testsupport::spinUntil([&] { return settled() && lists() == expected; }, timeoutMs))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the lists stayed " << text(lists()) << ", not " << text(expected);
  }
  BoardDataPtr list(const QString& title) const {
    if (const KanbanDataPtr kanban = model.kanban())
      for (const BoardDataPtr& board : kanban->board)
        if (board->title == title) return board;
    return nullptr;
  }
  CardDataPtr card(const QString& listTitle, const QString& title) const {
    if (const BoardDataPtr board = list(listTitle))
      for (const CardDataPtr& held : board->cards)
        if (held->title == title) return held;
    return nullptr;
  }
  int count(BoardHomeModelEventType type) const {
    return static_cast<int>(
        std::count_if(seen.begin(), seen.end(), [&](const SeenEvent& e) { return e.type == type; }));
  }

  // A drag ends on the board view: the view shows the card in its new place, then tells the model.
  void dragCard(const CardDataPtr& moving, const BoardDataPtr& from, const BoardDataPtr& to, qint64 index) {
    shown[*from->boardId].removeAll(moving->title);
    QStringList& target = shown[*to->boardId];
    target.insert(index < 0 || index > target.size() ? target.size() : index, moving->title);
    model.changeCardPosition(moving, from, to, index);
  }

  BoardHomeModel model;
  BoardLiveUpdate live;
  std::shared_ptr<EventSink> sink = std::make_shared<EventSink>();
  std::vector<SeenEvent> seen;
  QMap<qint64, QStringList> shown;
  QStringList errors;
  QStringList renamed;
  int laidOut = 0;
  int liveReloads = 0;  // lists and whole kanbans the live update reloaded

 private:
  void onEvent(const SeenEvent& event) {
    seen.push_back(event);
    switch (event.type) {
      case BoardHomeModelEventType::KanbanLoaded: {
        const KanbanDataPtr kanban = std::get<KanbanDataPtr>(event.para1);
        if (!live.kanbanLoaded(*kanban)) return;
        ++laidOut;
        shown.clear();
        for (const BoardDataPtr& board : kanban->board) shown.insert(board->boardId.value_or(0), titles(*board));
        break;
      }
      case BoardHomeModelEventType::BoardCardsChanged: {
        const BoardDataPtr board = std::get<BoardDataPtr>(event.para1);
        shown.insert(board->boardId.value_or(0), titles(*board));
        break;
      }
      default:
        break;
    }
  }
};

// The card pages come from the newer card service, which takes the account's JWT.
void useJwt(const QString& jwt, const QString& account) {
  ASSERT_FALSE(jwt.isEmpty());
  ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, account));
}

// A child becomes the person, with the group known to its database and its JWT set.
Share bringUpMember(const QString& name) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) return share;
  EXPECT_TRUE(bringUpChild(share, name));
  EXPECT_TRUE(waitForGroupWithKey()) << "the group reached " << name.toStdString();
  EXPECT_TRUE(share.waitForMark(QStringLiteral("jwt")));
  useJwt(share.readMark(QStringLiteral("jwt")).value(name).toString(), name);
  return share;
}

QJsonArray layoutMark(const Share& share, const QString& name) {
  return share.readMark(name).value("lists").toArray();
}

void markLayout(const Share& share, const QString& name, const QJsonArray& lists) {
  share.mark(name, QJsonDocument(QJsonObject{{"lists", lists}}).toJson());
}

class KanbanLiveThreePeople : public GroupConversation {};

}  // namespace

TEST_F(KanbanLiveThreePeople, AliceBuildsBobMovesCarolFollowsLiveAndARefusedMoveIsRolledBack) {
  createGroup({"bob", "carol"});
  ASSERT_TRUE(waitForGroupWithKey()) << "the group reached alice";
  QJsonObject jwts;
  for (const Identity* person : {&alice, &bob, &carol})
    jwts.insert(person->name, emulator->control("issueJwt", {{"name", person->name}}).toString());
  share().mark(QStringLiteral("jwt"), QJsonDocument(jwts).toJson());
  useJwt(jwts.value(alice.name).toString(), alice.name);
  QProcess* bobProcess = startPeer(QStringLiteral("KanbanLivePeer.Bob"));
  QProcess* carolProcess = startPeer(QStringLiteral("KanbanLivePeer.Carol"));

  // alice starts the room's kanban and opens it: no lists yet.
  apitest::Capture started;
  api::BoardCalls::instance().board_createKanbanWithUserID(alice.userId, alice.name, alice.token(), kRoom,
                                                           started.completion());
  ASSERT_TRUE(started.wait(kTimeout));
  ASSERT_FALSE(started.result().error);
  const qint64 kanbanId = started.result().data.object().value("data").toObject().value("kanbanId").toInteger();
  ASSERT_GT(kanbanId, 0);
  KanbanWindow window;
  window.open();
  ASSERT_TRUE(window.waitForLists(QJsonArray()));
  share().mark(QStringLiteral("started"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-opened")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-opened")));

  // Her lists, one after the other, each laid out and its creation told before the next (a
  // live reload can show it first).
  int made = 0;
  for (const QString& title : {kToDo, kDoing, kDone}) {
    window.model.createBoardWithTitle(title);
    ++made;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          return window.settled() && window.list(title) && window.count(BoardHomeModelEventType::BoardCreated) >= made;
        },
        kTimeout))
        << title.toStdString();
  }
  // Her cards by quick creation, each in its list and told before the next.
  const std::pair<QString, QString> cards[] = {{kToDo, kPlan}, {kToDo, kRoomCard}, {kDoing, kAgenda}, {kDoing, kVenue}};
  made = 0;
  for (const auto& [listTitle, title] : cards) {
    window.model.createCardToServer(title, window.list(listTitle));
    ++made;
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          return window.settled() && window.card(listTitle, title) &&
                 window.count(BoardHomeModelEventType::QuickCardCreated) >= made;
        },
        kTimeout))
        << title.toStdString();
  }
  EXPECT_EQ(window.count(BoardHomeModelEventType::BoardCreated), 3);
  EXPECT_EQ(window.count(BoardHomeModelEventType::QuickCardCreated), 4);
  const QJsonArray built = layout({{kToDo, {kPlan, kRoomCard}}, {kDoing, {kAgenda, kVenue}}, {kDone, {}}});
  ASSERT_EQ(serviceLayout(*emulator), built) << text(serviceLayout(*emulator));
  EXPECT_TRUE(window.waitForLists(built));
  markLayout(share(), QStringLiteral("built"), built);
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-saw-built")));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-saw-built")));
  share().mark(QStringLiteral("move"));

  // bob's moves: the card between the two of "Doing", then "To do" after the last list.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-moved")));
  const QJsonArray moved = layout({{kDoing, {kAgenda, kRoomCard, kVenue}}, {kDone, {}}, {kToDo, {kPlan}}});
  EXPECT_EQ(serviceLayout(*emulator), moved) << text(serviceLayout(*emulator));
  const QJsonObject state = emulator->control("board.state").toObject();
  for (const QJsonValue& c : state.value("cards").toArray()) {
    if (c.toObject().value("title") != kRoomCard) continue;
    EXPECT_DOUBLE_EQ(c.toObject().value("position").toDouble(), 98304) << "the midpoint of its neighbours";
  }
  EXPECT_TRUE(window.waitForLists(moved)) << "alice's window follows bob's moves too";
  const int eventsBefore = static_cast<int>(emulator->control("board.events").toArray().size());
  markLayout(share(), QStringLiteral("moved"), moved);

  // The refused move: the service takes nothing and tells nobody.
  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-saw-moved")));
  emulator->control("board.refuseNext", {{"op", "PUT /card/position"}, {"status", 3}});
  share().mark(QStringLiteral("refusing"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("bob-refused")));
  EXPECT_EQ(emulator->control("board.events").toArray().size(), eventsBefore) << "a refused move is announced";
  EXPECT_EQ(serviceLayout(*emulator), moved);

  // A later change still reaches carol: whatever the refusal had sent would have come before it.
  std::optional<bool> renamed;
  window.model.changeBoardName(window.list(kDone), QStringLiteral("Shipped"),
                               [&](bool ok, const QString&) { renamed = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed.has_value(); }, kTimeout));
  EXPECT_TRUE(*renamed);
  share().mark(QStringLiteral("renamed"));

  ASSERT_TRUE(share().waitForMark(QStringLiteral("carol-done")));
  EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
  EXPECT_TRUE(testsupport::drainWithNetwork());
  peertest::expectPassed(peertest::finishPeer(*bobProcess));
  peertest::expectPassed(peertest::finishPeer(*carolProcess));
}

// bob moves a card into another list between two cards and a list to the end; then a move the
// service refuses: his view shows it, and the model's events put the card back.
TEST(KanbanLivePeer, Bob) {
  const Share share = bringUpMember(QStringLiteral("bob"));
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the three-people kanban test";
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_TRUE(share.waitForMark(QStringLiteral("started")));
  KanbanWindow window;
  window.open();
  ASSERT_TRUE(window.waitForLists(QJsonArray()));
  share.mark(QStringLiteral("bob-opened"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("built")));
  ASSERT_TRUE(window.waitForLists(layoutMark(share, QStringLiteral("built"))));
  share.mark(QStringLiteral("bob-saw-built"));
  ASSERT_TRUE(share.waitForMark(QStringLiteral("move")));
  ASSERT_TRUE(testsupport::drainWithNetwork());

  const BoardDataPtr todo = window.list(kToDo);
  const BoardDataPtr doing = window.list(kDoing);
  window.dragCard(window.card(kToDo, kRoomCard), todo, doing, 1);
  ASSERT_GE(window.seen.size(), 2u);
  EXPECT_EQ(window.seen.at(window.seen.size() - 2).type, BoardHomeModelEventType::CardMovingBetween);
  EXPECT_EQ(window.seen.back().type, BoardHomeModelEventType::CardMoved);
  ASSERT_TRUE(window.waitForLists(layout({{kToDo, {kPlan}}, {kDoing, {kAgenda, kRoomCard, kVenue}}, {kDone, {}}})));
  ASSERT_TRUE(testsupport::drainWithNetwork());

  const BoardDataPtr first = window.list(kToDo);
  window.model.changeBoardPosition(first, 3);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return window.count(BoardHomeModelEventType::BoardMoved) == 1 || !window.errors.isEmpty(); }, kTimeout));
  for (const SeenEvent& e : window.seen) {
    if (e.type != BoardHomeModelEventType::BoardMoved) continue;
    EXPECT_EQ(std::get<BoardHomeBoardMove>(e.para1).board, first);
    EXPECT_EQ(std::get<BoardHomeBoardMove>(e.para1).toIndex, 3);
  }
  const QJsonArray moved = layout({{kDoing, {kAgenda, kRoomCard, kVenue}}, {kDone, {}}, {kToDo, {kPlan}}});
  ASSERT_TRUE(window.waitForLists(moved)) << "the service's order comes back with the kanban";
  EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
  share.mark(QStringLiteral("bob-moved"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("refusing")));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  const BoardDataPtr lastList = window.list(kToDo);
  const BoardDataPtr done = window.list(kDone);
  const size_t before = window.seen.size();
  window.dragCard(window.card(kToDo, kPlan), lastList, done, 0);
  EXPECT_EQ(window.shown.value(*done->boardId), QStringList{kPlan}) << "the view shows the move at once";
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window.errors.isEmpty(); }, kTimeout));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(window.errors, QStringList{QStringLiteral("Unknown error (3)")});
  // Shown (5, 3), then both lists again with what the model holds.
  std::vector<BoardHomeModelEventType> types;
  QStringList changed;
  for (size_t i = before; i < window.seen.size(); ++i) {
    types.push_back(window.seen.at(i).type);
    if (window.seen.at(i).type == BoardHomeModelEventType::BoardCardsChanged)
      changed << std::get<BoardDataPtr>(window.seen.at(i).para1)->title;
  }
  EXPECT_EQ(types, (std::vector<BoardHomeModelEventType>{
                       BoardHomeModelEventType::CardMovingBetween, BoardHomeModelEventType::CardMoved,
                       BoardHomeModelEventType::BoardCardsChanged, BoardHomeModelEventType::BoardCardsChanged}));
  EXPECT_EQ(changed, (QStringList{kToDo, kDone}));
  EXPECT_EQ(window.lists(), moved);
  EXPECT_EQ(window.shown.value(*lastList->boardId), QStringList{kPlan}) << "the card is shown back where it was";
  EXPECT_TRUE(window.shown.value(*done->boardId).isEmpty());
  share.mark(QStringLiteral("bob-refused"));
  conversationtest::bringDown();
}

// carol only opens the kanban: every change reaches her window live, and her lists end up as the
// service holds them; the refused move never shows.
TEST(KanbanLivePeer, Carol) {
  const Share share = bringUpMember(QStringLiteral("carol"));
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the three-people kanban test";
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_TRUE(share.waitForMark(QStringLiteral("started")));
  KanbanWindow window;
  window.open();
  ASSERT_TRUE(window.waitForLists(QJsonArray()));
  share.mark(QStringLiteral("carol-opened"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("built")));
  EXPECT_TRUE(window.waitForLists(layoutMark(share, QStringLiteral("built"))));
  const int laidOutBuilt = window.laidOut;
  EXPECT_GT(laidOutBuilt, 1) << "the new lists came with newer kanbans";
  share.mark(QStringLiteral("carol-saw-built"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("moved")));
  const QJsonArray moved = layoutMark(share, QStringLiteral("moved"));
  EXPECT_TRUE(window.waitForLists(moved));
  EXPECT_GT(window.laidOut, laidOutBuilt) << "the moved list came with a newer kanban";
  ASSERT_TRUE(testsupport::drainWithNetwork());
  const int reloadsMoved = window.liveReloads;
  share.mark(QStringLiteral("carol-saw-moved"));

  ASSERT_TRUE(share.waitForMark(QStringLiteral("renamed")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return window.renamed.contains(QStringLiteral("Shipped")); }, kTimeout));
  QJsonArray renamed = moved;
  for (qsizetype i = 0; i < renamed.size(); ++i) {
    QJsonObject list = renamed.at(i).toObject();
    if (list.value("title") == kDone) list.insert("title", QStringLiteral("Shipped"));
    renamed.replace(i, list);
  }
  EXPECT_TRUE(window.waitForLists(renamed)) << "the card bob failed to move stays in its list";
  EXPECT_EQ(window.liveReloads, reloadsMoved) << "no event came for the refused move, nor for the rename";
  EXPECT_TRUE(window.errors.isEmpty()) << window.errors.join("; ").toStdString();
  share.mark(QStringLiteral("carol-done"));
  conversationtest::bringDown();
}
