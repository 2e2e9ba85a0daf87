#pragma once
// The kanban window model against the service emulator, signed in as alice: kanbans seeded on the
// emulator, a delegate that writes down every event (and the thread it came on), and the errors
// and loading reports of the base model.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/kanban/BoardHomeModel.h"
#include "platform/NotificationCenter.h"

namespace boardhometest {

struct Event {
  BoardHomeModelEventType type;
  BoardHomeModelPara para1;
  BoardHomeModelPara para2;
  bool onGuiThread = false;
};

class Recorder : public BoardHomeModelDelegate {
 public:
  void boardHomeModelEvent(BoardHomeModelEventType type, const BoardHomeModelPara& para1,
                           const BoardHomeModelPara& para2) override {
    events.push_back({type, para1, para2, QThread::currentThread() == QCoreApplication::instance()->thread()});
  }
  void creatingCard(bool creating) override { creatingCalls.append(creating); }

  int count(BoardHomeModelEventType type) const {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.type == type; }));
  }
  // The lists of the events 1 so far, by title.
  QStringList changedBoards() const {
    QStringList titles;
    for (const Event& e : events) {
      if (e.type == BoardHomeModelEventType::BoardCardsChanged) titles << std::get<BoardDataPtr>(e.para1)->title;
    }
    return titles;
  }

  std::vector<Event> events;
  QList<bool> creatingCalls;
};

class BoardHomeModelTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    aliceId = LoginManager::instance().user_id();
    bobId = emulator->control("account", {{"name", "bob"}}).toObject().value("userId").toInteger();
    ASSERT_GT(aliceId, 0);
    // The card pages come from the newer card service, which takes the account's JWT.
    const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_FALSE(jwt.isEmpty());
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
    model = std::make_unique<BoardHomeModel>();
    model->delegate = recorder;
    model->setErrorAlert([this](const QString& text) { errors << text; });
    model->setDataLoading([this](bool loading) { loadings << loading; });
  }
  void TearDown() override {
    EXPECT_TRUE(testsupport::drainWithNetwork());
    for (platform::NotificationCenter::ObserverToken token : tokens)
      platform::NotificationCenter::defaultCenter().removeObserver(token);
    model.reset();
    EngineTest::TearDown();
  }

  // A kanban of alice's in `room` with lists and cards ({"board": index, "title", "position"?}).
  QJsonObject seed(const QString& room, const QStringList& boards, const QJsonArray& cards = {},
                   const QString& title = QStringLiteral("Plans")) {
    return emulator
        ->control("board.seed", {{"owner", "alice"},
                                 {"roomId", room},
                                 {"title", title},
                                 {"boards", QJsonArray::fromStringList(boards)},
                                 {"cards", cards}})
        .toObject();
  }
  // Loads the room's kanban and waits until every list has its first page.
  void load(const QString& room) {
    model->roomId = room;
    model->getKanbanInfoWithRoomId(room);
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          if (!model->kanban()) return false;
          for (const BoardDataPtr& b : model->kanban()->board)
            if (!b->firstLoaded || b->isLoading) return false;
          return true;
        },
        15000));
  }
  BoardDataPtr board(int index) const { return model->kanban()->board.at(index); }
  static QStringList titles(const BoardDataPtr& board) {
    QStringList out;
    for (const CardDataPtr& card : board->cards) out << card->title;
    return out;
  }
  // The requests recorded under a path prefix, oldest first.
  QJsonArray requests(const QString& prefix) const {
    return emulator->control("requests", {{"prefix", prefix}}).toArray();
  }
  QString kanbanPath(const QString& tail) const {
    return QStringLiteral("/message/v2/kanban/%1%2").arg(aliceId).arg(tail);
  }
  static QString cardList() { return QStringLiteral("/api/v5/kanban/card/list"); }
  void refuseNext(const QString& op, int status = 3) {
    emulator->control("board.refuseNext", {{"op", op}, {"status", status}});
  }
  // The objects of the notifications of that name posted from now on, each with whether it was
  // posted on the GUI thread.
  std::shared_ptr<QList<QPair<QVariant, bool>>> observe(const QString& name) {
    auto seen = std::make_shared<QList<QPair<QVariant, bool>>>();
    tokens << platform::NotificationCenter::defaultCenter().addObserver(
        name, QVariant(), nullptr, [seen](const platform::Notification& n) {
          seen->append({n.object, QThread::currentThread() == QCoreApplication::instance()->thread()});
        });
    return seen;
  }
  // Waits until the network and the queues are quiet.
  static void settle() { ASSERT_TRUE(testsupport::drainWithNetwork()); }

  qint64 aliceId = 0;
  qint64 bobId = 0;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::unique_ptr<BoardHomeModel> model;
  QStringList errors;
  QList<bool> loadings;
  QList<platform::NotificationCenter::ObserverToken> tokens;
};

}  // namespace boardhometest
