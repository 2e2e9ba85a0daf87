// The card copy window of alice against the emulator: the kanban list delivered when the window
// shows, the targets put back to the card's own kanban and list, the parts tied to the own kanban
// switched off and struck through for another one, a copy chosen with clicks that lands in the
// chosen list and closes the window, a refused copy told and the window kept, renderings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/settings/AccountPreferenceManager.h"
#include "support/kanban/KanbanTestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/kanban/CardCopyViewController.h"

namespace {

using kanbantest::userIdOf;

using Part = CardCopyViewController::Part;

// Keeps what the window reports so a test can look at it afterwards. The window calls back during
// the event loop, so tests wait on these fields rather than on a return value.
struct RecordingDelegate : CardCopyViewControllerDelegate {
  void cardCopyVCCopyCompleted(CardCopyViewController*, qint64 boardId, qint64 kanbanId) override {
    // The list id comes first and the kanban id second, in the callback's own order; an expected
    // pair has to be written the same way round.
    completed.append({boardId, kanbanId});
  }
  // A count rather than a flag, so that closing twice would fail a test that expects one.
  void cardCopyVCClose() override { ++closes; }
  QList<QPair<qint64, qint64>> completed;
  int closes = 0;
};

class CardCopyViewControllerTest : public enginetest::EngineTest {
 protected:
  // Seeds three kanbans that alice can see and builds the window on her account without showing
  // it. The tests show it through openForCard.
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure in the base only leaves the base's own SetUp, so it has to be checked here
    // before the emulator is used.
    if (HasFatalFailure()) return;
    addAccount(QStringLiteral("carol"));
    aliceId = userIdOf(QStringLiteral("alice"));
    const qint64 bobId = userIdOf(QStringLiteral("bob"));
    const qint64 carolId = userIdOf(QStringLiteral("carol"));
    ASSERT_TRUE(kanban::writeTitleCache(QStringLiteral("alice"), {}));
    // The card's "board" counts from zero, so 1 places it in "Doing". Being neither the first nor
    // the last list, it lets a test tell the card's own list from a default to the first one.
    own = seed({{"owner", "alice"},
                {"roomId", QStringLiteral("%1-%2").arg(aliceId).arg(bobId)},
                {"title", "Trip"},
                {"boards", QJsonArray{"To do", "Doing", "Done"}},
                {"cards", QJsonArray{QJsonObject{{"board", 1}, {"title", "Book the hotel"}}}}});
    other = seed({{"owner", "alice"},
                  {"roomId", QStringLiteral("%1-%2").arg(aliceId).arg(carolId)},
                  {"title", "Garden"},
                  {"boards", QJsonArray{"Seeds", "Planted"}}});
    // Shared with alice as a viewer who may edit.
    empty = seed({{"owner", "bob"},
                  {"roomId", QStringLiteral("%1-%2").arg(bobId).arg(carolId)},
                  {"title", "Empty"},
                  {"boards", QJsonArray{}},
                  {"viewers", QJsonArray{QJsonObject{{"account", "alice"}, {"editAuth", 1}}}}});

    model = CardCopyModel::create();
    model->setUserName(QStringLiteral("alice"));
    model->setToken(tokenOf(QStringLiteral("alice")));
    model->setUser_id(aliceId);
    vc = std::make_unique<CardCopyViewController>(model);
    vc->setDelegate(&delegate);
    vc->resize(440, 340);
  }
  // Runs after a SetUp that stopped early too, hence the check for a model. A request still under
  // way is waited for first; then the window goes before the model it was built on, and the
  // network is drained before the base takes down its part.
  void TearDown() override {
    if (model) {
      EXPECT_TRUE(testsupport::spinUntil([&] { return !model->gettingData(); }, 20000));
    }
    vc.reset();
    model.reset();
    EXPECT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }

  // Seeds one kanban and returns the emulator's answer, from which the tests take "kanbanId",
  // "boardIds" and "cardIds".
  QJsonObject seed(const QJsonObject& kanban) {
    return emulator->control(QStringLiteral("board.seed"), kanban).toObject();
  }
  // Keeps the order of the array, so for a seeded kanban position 1 is the id of the second list
  // named in the seed.
  static QList<qint64> ids(const QJsonValue& list) {
    QList<qint64> out;
    for (const QJsonValue& id : list.toArray()) out << id.toInteger();
    return out;
  }
  // Reads the emulator's state and not the window's, so a test sees whether a copy really arrived.
  // The emulator's order is kept, which lets the copy test take the last card as the new one.
  QJsonArray cardsOfKanban(qint64 kanbanId) {
    QJsonArray out;
    const QJsonArray cards =
        emulator->control(QStringLiteral("board.state")).toObject().value(QStringLiteral("cards")).toArray();
    for (const QJsonValue& card : cards)
      if (card.toObject().value(QStringLiteral("kanbanId")).toInteger() == kanbanId) out << card;
    return out;
  }
  KanbanDataPtr kanbanById(qint64 id) const {
    for (const KanbanDataPtr& kanban : vc->kanbanList())
      if (kanban->kanbanId == id) return kanban;
    return nullptr;
  }
  BoardDataPtr boardById(const KanbanDataPtr& kanban, qint64 id) const {
    for (const BoardDataPtr& board : kanban->board)
      if (board->boardId == id) return board;
    return nullptr;
  }
  // Opens the window for alice's card in her own kanban's "Doing" list, as the kanban window
  // does, and waits for the delivered list. The opener's records are those of the list itself.
  bool openForCard() {
    // Only the ids that the copy needs are filled in; the record is handed over before the window
    // shows.
    auto card = std::make_shared<CardData>();
    card->cardId = ids(own.value("cardIds")).first();
    card->roomId = QStringLiteral("%1-%2").arg(aliceId).arg(userIdOf(QStringLiteral("bob")));
    vc->needCopyCardData = card;
    // A window already on screen is left as it is, because showing it again would not start
    // anything new.
    if (!vc->isVisible()) {
      vc->show();
      if (!QTest::qWaitForWindowExposed(vc.get())) return false;
    }
    // Three is the number of kanbans seeded in SetUp. The model must be idle as well, so that no
    // later answer resets the choices a test is about to make.
    if (!testsupport::spinUntil([&] { return vc->kanbanList().size() == 3 && !model->gettingData(); }, 20000))
      return false;
    // The own kanban and list can be looked up only after the delivery, since they are taken from
    // the delivered records. The list is then set up once more so the targets are worked out with
    // both known.
    vc->oriKanbanData = kanbanById(own.value("kanbanId").toInteger());
    vc->oriBoardData = vc->oriKanbanData ? boardById(vc->oriKanbanData, ids(own.value("boardIds")).at(1)) : nullptr;
    vc->setupKanbanList(vc->kanbanList());
    return vc->oriKanbanData && vc->oriBoardData;
  }
  // The position in the delivered list, which is also the row in the kanban combo box; -1 when the
  // kanban was not delivered.
  int kanbanIndex(qint64 kanbanId) const {
    for (int i = 0; i < vc->kanbanList().size(); ++i)
      if (vc->kanbanList().at(i)->kanbanId == kanbanId) return i;
    return -1;
  }
  // Chooses a kanban as a user would. A failed assertion here ends only this helper, and the
  // calling test goes on.
  void chooseKanban(qint64 kanbanId) {
    const int index = kanbanIndex(kanbanId);
    ASSERT_GE(index, 0);
    vc->targetKanbanButton()->setCurrentIndex(index);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand.
    Q_EMIT vc->targetKanbanButton()->activated(index);
  }
  // One flag stands for three states: true means enabled, checked and not struck through, false
  // means disabled, unchecked and struck through. The font is therefore compared with == while the
  // other two use !=. Parts not tied to the own kanban are skipped.
  bool tiedPartsAre(bool enabledAndOn) const {
    for (int i = 0; i < CardCopyViewController::PartCount; ++i) {
      const auto part = static_cast<Part>(i);
      if (!CardCopyViewController::tiedToOwnKanban(part)) continue;
      if (vc->checkButton(part)->isEnabled() != enabledAndOn || vc->checkButton(part)->isChecked() != enabledAndOn ||
          vc->partLabel(part)->font().strikeOut() == enabledAndOn)
        return false;
    }
    return true;
  }

  qint64 aliceId = 0;
  QJsonObject own, other, empty;
  CardCopyModel::Ptr model;
  RecordingDelegate delegate;
  // Declared last and so destroyed first, while the delegate it points to and the model still
  // exist.
  std::unique_ptr<CardCopyViewController> vc;
};

TEST_F(CardCopyViewControllerTest, TargetsFollowTheCardsOwnKanbanAndTiedPartsOnlyStayThere) {
  ASSERT_TRUE(openForCard());
  const qint64 ownId = own.value("kanbanId").toInteger();
  const qint64 otherId = other.value("kanbanId").toInteger();
  const QList<qint64> ownBoards = ids(own.value("boardIds"));
  const QList<qint64> otherBoards = ids(other.value("boardIds"));

  // Delivered: the card's own kanban and list, every part on.
  EXPECT_EQ(vc->targetKanbanData()->kanbanId, ownId);
  // "Doing", the card's own list, and not the kanban's first one.
  EXPECT_EQ(vc->targetBoard()->boardId, ownBoards.at(1));
  EXPECT_EQ(vc->targetKanbanButton()->currentText(), QStringLiteral("Trip"));
  EXPECT_EQ(vc->targetBoardButton()->count(), 3);
  EXPECT_EQ(vc->targetBoardButton()->currentText(), QStringLiteral("Doing"));
  EXPECT_TRUE(tiedPartsAre(true));

  // The same kanban again keeps the chosen list.
  vc->targetBoardButton()->setCurrentIndex(2);
  Q_EMIT vc->targetBoardButton()->activated(2);
  ASSERT_EQ(vc->targetBoard()->boardId, ownBoards.at(2));
  chooseKanban(ownId);
  EXPECT_EQ(vc->targetBoard()->boardId, ownBoards.at(2));
  EXPECT_EQ(vc->targetBoardButton()->currentText(), QStringLiteral("Done"));

  // Another kanban: its first list, the tied parts off, disabled and struck through; the file
  // and due-date boxes keep what the user chose.
  QTest::mouseClick(vc->checkButton(Part::File), Qt::LeftButton);
  // The box was on after the delivery, so a single click turns it off.
  ASSERT_FALSE(vc->checkButton(Part::File)->isChecked());
  chooseKanban(otherId);
  EXPECT_EQ(vc->targetBoard()->boardId, otherBoards.first());
  EXPECT_EQ(vc->targetBoardButton()->currentText(), QStringLiteral("Seeds"));
  EXPECT_TRUE(tiedPartsAre(false));
  EXPECT_FALSE(vc->checkButton(Part::File)->isChecked());
  // This box was never clicked. With the file box off and this one on, both states are shown to
  // survive the change of kanban.
  EXPECT_TRUE(vc->checkButton(Part::Expire)->isChecked());
  EXPECT_TRUE(vc->doneButton()->isEnabled());

  // Back to the own kanban: the tied parts on again, whatever they were; its first list.
  chooseKanban(ownId);
  EXPECT_TRUE(tiedPartsAre(true));
  // Coming back by choice gives "To do", the first list, not the card's own "Doing"; only a
  // delivery goes back to that.
  EXPECT_EQ(vc->targetBoard()->boardId, ownBoards.first());

  // A kanban without lists: no list to choose, nothing to copy into.
  chooseKanban(empty.value("kanbanId").toInteger());
  EXPECT_EQ(vc->targetBoardButton()->count(), 0);
  EXPECT_EQ(vc->targetBoard(), nullptr);
  EXPECT_FALSE(vc->doneButton()->isEnabled());
  emulator->clearRequests();
  // Called directly, because a disabled button ignores clicks and the handler's own check would
  // not be reached. The requests were cleared just before, so an empty answer below means that no
  // copy was sent.
  vc->onDoneButton();
  EXPECT_TRUE(emulator->lastRequest(QStringLiteral("/message/v2/kanban/%1/card/copy").arg(aliceId)).isEmpty());

  // A later delivery puts the choice back to the card's own kanban and list; the file box keeps
  // its state from one showing to the next.
  vc->hide();
  vc->show();
  // The target was the kanban without lists until now, so seeing the own kanban again proves that
  // the new delivery has been handled.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !model->gettingData() && vc->targetKanbanData() && vc->targetKanbanData()->kanbanId == ownId; },
      20000));
  EXPECT_EQ(vc->targetBoard()->boardId, ownBoards.at(1));
  EXPECT_FALSE(vc->checkButton(Part::File)->isChecked());
}

TEST_F(CardCopyViewControllerTest, ACopyChosenWithClicksLandsInTheListAndClosesTheWindow) {
  ASSERT_TRUE(openForCard());
  const qint64 ownId = own.value("kanbanId").toInteger();
  const qint64 done = ids(own.value("boardIds")).at(2);
  vc->targetBoardButton()->setCurrentIndex(2);
  Q_EMIT vc->targetBoardButton()->activated(2);
  // Turns the reply part off, which should reach the request as copyReply 0 while untouched parts
  // stay 1.
  QTest::mouseClick(vc->checkButton(Part::Reply), Qt::LeftButton);
  emulator->clearRequests();
  QTest::mouseClick(vc->doneButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !delegate.completed.isEmpty(); }, 20000));
  EXPECT_EQ(delegate.completed, (QList<QPair<qint64, qint64>>{{done, ownId}}));
  // Read without further waiting, so the close has to come together with the completion.
  EXPECT_EQ(delegate.closes, 1);
  const QJsonObject body =
      emulator->lastRequest(QStringLiteral("/message/v2/kanban/%1/card/copy").arg(aliceId)).value("json").toObject();
  EXPECT_EQ(body.value("copyReply").toInteger(), 0);
  EXPECT_EQ(body.value("copyFile").toInteger(), 1);
  EXPECT_EQ(body.value("copyTag").toInteger(), 1);
  const QJsonArray cards = cardsOfKanban(ownId);
  // The seeded card and its copy: the original stays where it was.
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards.last().toObject().value("boardId").toInteger(), done);
  EXPECT_EQ(cards.last().toObject().value("title").toString(), QStringLiteral("Book the hotel"));
}

TEST_F(CardCopyViewControllerTest, ARefusedCopyIsToldAndTheWindowStaysWithItsChoices) {
  ASSERT_TRUE(openForCard());
  const qint64 otherId = other.value("kanbanId").toInteger();
  chooseKanban(otherId);
  // Makes the emulator answer the copy with status 3, the same number from which the expected
  // alert text is built below.
  emulator->control(QStringLiteral("board.refuseNext"), {{"op", "POST /card/copy"}, {"status", 3}});
  QTest::mouseClick(vc->doneButton(), Qt::LeftButton);
  // Waits for the alert and for the model to be idle, so the checks that nothing was completed or
  // closed are not made too early.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return vc->alertWindowController() != nullptr && !model->gettingData(); }, 20000));
  EXPECT_EQ(testsupport::confirmText(vc.get()), DNMRBaseModel::getErrorMsgWithObj(QVariant(3)));
  EXPECT_TRUE(delegate.completed.isEmpty());
  EXPECT_EQ(delegate.closes, 0);
  EXPECT_EQ(vc->targetKanbanData()->kanbanId, otherId);
  EXPECT_TRUE(tiedPartsAre(false));
  EXPECT_EQ(cardsOfKanban(otherId).size(), 0);
}

TEST_F(CardCopyViewControllerTest, RenderingsInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    // Built after the language is set, so that texts taken during construction are in it too. The
    // assignment destroys the previous window only once the new one exists; both use the same
    // model.
    vc = std::make_unique<CardCopyViewController>(model);
    vc->setDelegate(&delegate);
    vc->resize(440, 340);
    ASSERT_TRUE(openForCard());
    chooseKanban(other.value("kanbanId").toInteger());
    testsupport::saveSnapshot(vc.get(), QStringLiteral("KanbanCardCopy-%1").arg(QLatin1String(language)));
    for (int i = 0; i < CardCopyViewController::PartCount; ++i) {
      QLabel* label = vc->partLabel(static_cast<Part>(i));
      // A label narrower than its size hint would cut its text off, and the width needed differs
      // between the languages.
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
  }
  // Puts the language back for the tests that run after this one.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
