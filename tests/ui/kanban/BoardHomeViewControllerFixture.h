#pragma once
// The kanban window against the service emulator, signed in as alice: a kanban of alice and bob's
// one-to-one room seeded with two lists and three cards, the controller shown as the content of a
// titled window as the main window shows it, and the alerts it asks the main window for.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "ui/kanban/BoardHomeViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace kanbanwindowtest {

inline const QString kToDo = QStringLiteral("To do");
inline const QString kDoing = QStringLiteral("Doing");
inline const QString kPlan = QStringLiteral("Write the plan");
inline const QString kRoom = QStringLiteral("Book the room");
inline const QString kAgenda = QStringLiteral("Draft the agenda");

class KanbanWindowTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    aliceId = LoginManager::instance().user_id();
    bobId = emulator->control("account", {{"name", "bob"}}).toObject().value("userId").toInteger();
    ASSERT_GT(aliceId, 0);
    // The card pages come from the newer card service, which takes the account's JWT.
    const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
    room = QStringLiteral("%1-%2").arg(aliceId).arg(bobId);
    alertToken = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, QVariant(), nullptr,
        [this](const platform::Notification& n) { alerts << n.userInfo.value(QStringLiteral("msg")).toString(); });
  }
  void TearDown() override {
    delete window.data();
    EXPECT_TRUE(testsupport::drainWithNetwork());
    platform::NotificationCenter::defaultCenter().removeObserver(alertToken);
    EngineTest::TearDown();
  }

  // The kanban: "To do" with two cards, "Doing" with one.
  void seed() {
    const QJsonObject ids =
        emulator
            ->control("board.seed", {{"owner", "alice"},
                                     {"roomId", room},
                                     {"title", "Plans"},
                                     {"boards", QJsonArray{kToDo, kDoing}},
                                     {"cards", QJsonArray{QJsonObject{{"board", 0}, {"title", kPlan}},
                                                          QJsonObject{{"board", 0}, {"title", kRoom}},
                                                          QJsonObject{{"board", 1}, {"title", kAgenda}}}}})
            .toObject();
    kanbanId = ids.value("kanbanId").toInteger();
    boardIds.clear();
    for (const QJsonValue& id : ids.value("boardIds").toArray()) boardIds << id.toInteger();
  }

  // The controller in its window, set up and shown as the main window's opener does.
  void open() {
    window = new CustomTittleWindowController(QStringLiteral("Kanban"));
    vc = new BoardHomeViewController;
    vc->setPerson(nullptr);
    vc->setGroup(nullptr);
    vc->setRoomId(room);
    vc->reload();
    window->setContentViewController(vc);
    window->resize(900, 705);
    window->show();
  }

  // Every list of the view with its first page.
  bool laidOut(int lists) const {
    if (!vc || !vc->myView() || vc->myView()->boards().size() != lists) return false;
    for (const BoardDataPtr& board : vc->myView()->boards())
      if (!board->firstLoaded || board->isLoading) return false;
    return !vc->isBusy();
  }
  // A new window loads twice, from the opener and on appearing; the second load may start
  // only after the first laid the lists out, so the requests in flight are waited for too.
  void waitLaidOut(int lists) {
    ASSERT_TRUE(testsupport::spinUntil([&] { return laidOut(lists); }, 20000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    ASSERT_TRUE(laidOut(lists));
  }

  QStringList listTitles() const {
    QStringList out;
    for (const BoardDataPtr& board : vc->myView()->boards()) out << board->title;
    return out;
  }
  static QStringList cardTitles(const BoardDataPtr& board) {
    QStringList out;
    for (const CardDataPtr& card : board->cards) out << card->title;
    return out;
  }
  BoardDataPtr list(int index) const { return vc->myView()->boards().at(index); }
  CardDataPtr card(int list, int index) const { return this->list(list)->cards.at(index); }

  // The service's lists in order, and the titles of one list's cards in order.
  QStringList serviceListTitles() const {
    const QJsonObject kanban = serviceKanban();
    QList<QJsonObject> boards;
    for (const QJsonValue& b : kanban.value("boards").toArray()) boards << b.toObject();
    std::sort(boards.begin(), boards.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return a.value("position").toDouble() < b.value("position").toDouble();
    });
    QStringList out;
    for (const QJsonObject& b : boards) out << b.value("title").toString();
    return out;
  }
  QStringList serviceCardTitles(qint64 boardId) const {
    QList<QJsonObject> cards;
    for (const QJsonValue& c : emulator->control("board.state").toObject().value("cards").toArray())
      if (c.toObject().value("boardId").toInteger() == boardId && !c.toObject().value("archived").toBool())
        cards << c.toObject();
    std::sort(cards.begin(), cards.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return a.value("position").toDouble() < b.value("position").toDouble();
    });
    QStringList out;
    for (const QJsonObject& c : cards) out << c.value("title").toString();
    return out;
  }
  QJsonObject serviceKanban() const {
    return emulator->control("board.state").toObject().value("kanbans").toArray().at(0).toObject();
  }
  void refuseNext(const QString& op, int status = 3) {
    emulator->control("board.refuseNext", {{"op", op}, {"status", status}});
  }

  qint64 aliceId = 0;
  qint64 bobId = 0;
  QString room;
  qint64 kanbanId = 0;
  QList<qint64> boardIds;
  QPointer<CustomTittleWindowController> window;
  QPointer<BoardHomeViewController> vc;
  QStringList alerts;
  platform::NotificationCenter::ObserverToken alertToken = 0;
};

}  // namespace kanbanwindowtest
