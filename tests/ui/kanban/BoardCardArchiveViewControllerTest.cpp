// The archived cards window of alice against the emulator: the archive listed newest first, a
// click opening a card, the select modes with their toolbar, deleting one card, a selection or the
// whole archive after a confirmation, unarchiving into a list picked in the list chooser, the
// search, the kanban events that fetch the list again, and renderings in two languages.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "OpenAlerts.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/CardCopyModelFixture.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/PaintedListView.h"
#include "ui/kanban/BoardCardArchiveView.h"
#include "ui/kanban/BoardCardArchiveViewController.h"
#include "ui/kanban/BoardSelectViewController.h"

namespace cardcopytest {
namespace {

using View = BoardCardArchiveView;

// Gives each test a kanban of alice with two lists and three archived cards, and a window not yet
// shown. A test calls open() first, which shows the window, hands it the kanban and waits for the
// list; it then acts through menus, clicks and confirmations, and waits with listed() for the list
// that results. Outcomes are checked on both sides: in the window's rows and selection, and in the
// cards and requests the emulator holds. The index of a card in cardIds is its place in the seed,
// not its row.
class BoardCardArchiveViewControllerTest : public KanbanModelTest {
 protected:
  void SetUp() override {
    KanbanModelTest::SetUp();
    if (HasFatalFailure()) return;
    const QJsonObject made =
        seed({{"owner", "alice"},
              {"roomId", room(aliceId, bobId)},
              {"title", "Trip"},
              {"boards", QJsonArray{"To do", "Done"}},
              {"cards", QJsonArray{QJsonObject{{"title", "Book the hotel"}}, QJsonObject{{"title", "Pack the tent"}},
                                   QJsonObject{{"title", "Buy a map of the mountains and the lakes"}},
                                   QJsonObject{{"title", "Keep"}}}}});
    kanbanId = made.value("kanbanId").toInteger();
    boardIds = ids(made.value("boardIds"));
    cardIds = ids(made.value("cardIds"));
    // One after the other, each awaited, so the order of archiving is certain: card 2 is the
    // newest and the list must read 2, 1, 0. The fourth card, "Keep", is never archived and must
    // not appear.
    for (int i = 0; i < 3; ++i) archive(cardIds.at(i));
    kanban = std::make_shared<KanbanData>();
    kanban->kanbanId = kanbanId;
    kanban->roomId = room(aliceId, bobId);
    // The window gets its lists from this object and not from the seed, so ids and titles repeat
    // what was seeded. The chooser offers them in this order.
    for (int i = 0; i < boardIds.size(); ++i) {
      auto board = std::make_shared<BoardData>();
      board->boardId = boardIds.at(i);
      board->title = i == 0 ? QStringLiteral("To do") : QStringLiteral("Done");
      kanban->board << board;
    }
    vc = std::make_unique<BoardCardArchiveViewController>();
    // Collects the cards a click opens; -1 would mark a card without an id.
    vc->selectCard = [this](const CardDataPtr& card) { opened << card->cardId.value_or(-1); };
    vc->resize(480, 640);
  }
  void TearDown() override {
    if (vc) {
      // A load still running would get its answer after the window and the emulator are gone, so
      // it is awaited first.
      EXPECT_TRUE(testsupport::spinUntil([&] { return !vc->model()->loadingActivityData(); }, 20000));
    }
    vc.reset();
    KanbanModelTest::TearDown();
  }

  QString archivePath() const { return kanbanPath(QStringLiteral("/archive")); }
  void archive(qint64 cardId) {
    // Atomic, as the reply may come on another thread. The callback holds a reference to this
    // local, which is why the function waits for it.
    std::atomic<bool> done{false};
    api::BoardCalls::instance().board_archiveCardViewersWithUserID(
        QVariant(aliceId), "alice", tokenOf("alice"), kanbanId, cardId,
        [&done](const api::ReplyData&, const api::HttpResponse&, const std::optional<platform::Error>&) {
          // Set on any reply, an error too. That the cards really are archived shows in open(),
          // which waits for three of them.
          done = true;
        });
    ASSERT_TRUE(testsupport::spinUntil([&] { return done.load(); }, 20000));
  }
  // Opens the window on the kanban and waits for its list.
  bool open(qsizetype cards = 3) {
    // The window is on screen before it gets the kanban, so rows have their geometry when clicks
    // are aimed at them.
    vc->show();
    if (!QTest::qWaitForWindowExposed(vc.get())) return false;
    vc->setKanban(kanban);
    return listed(cards);
  }
  bool listed(qsizetype cards) {
    return testsupport::spinUntil(
        [&] { return vc->myView()->cards().size() == cards && !vc->model()->loadingActivityData(); }, 20000);
  }
  QList<qint64> shownIds() const {
    QList<qint64> out;
    for (const CardDataPtr& card : vc->myView()->cards()) out << card->cardId.value_or(-1);
    return out;
  }
  // -1 for a card that is not listed; clickCard stops on it.
  int rowOf(qint64 cardId) const { return int(shownIds().indexOf(cardId)); }
  void clickCard(qint64 cardId) {
    // Looked up at each click, since deleting, unarchiving and searching all move the rows.
    const int row = rowOf(cardId);
    ASSERT_GE(row, 0);
    QWidget* viewport = vc->myView()->tableView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, vc->myView()->rowRect(row).center());
  }
  static void trigger(QMenu* menu, const QString& key) {
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions()) {
      // Compared by localized text, so a key finds its item in whichever language is set. Callers
      // pass the menu of a temporary; it lives until the end of their statement, long enough for
      // the action to run.
      if (action->text() == foundation::localized(key)) {
        action->trigger();
        return;
      }
    }
    FAIL() << "no menu item " << key.toStdString();
  }
  bool confirm(const QString& key) {
    // The alert may come up later than the click that asks for it. False means that it did not
    // come or could not be answered.
    if (!testsupport::spinUntil([&] { return testsupport::upConfirm(vc.get()) != nullptr; })) return false;
    EXPECT_EQ(testsupport::confirmText(vc.get()), foundation::localized(key));
    // Button 0 is the one that goes ahead, as the deletions that follow it show.
    return testsupport::answerConfirm(vc.get(), 0);
  }
  QJsonArray archivedOnService() {
    // Asks the service and not the window, so a card that merely vanished from the list is not
    // taken for deleted.
    QJsonArray out;
    for (const QJsonValue& card : cardsOfKanban(kanbanId))
      if (card.toObject().value("archived").toBool()) out << card;
    return out;
  }

  qint64 kanbanId = 0;
  QList<qint64> boardIds, cardIds;
  KanbanDataPtr kanban;
  std::unique_ptr<BoardCardArchiveViewController> vc;
  QList<qint64> opened;
};

TEST_F(BoardCardArchiveViewControllerTest, ClicksOpenCardsAndSelectModesCountTheSelection) {
  ASSERT_TRUE(open());
  // Newest archive first.
  EXPECT_EQ(shownIds(), (QList<qint64>{cardIds.at(2), cardIds.at(1), cardIds.at(0)}));
  // Outside the select modes the toolbar takes no room.
  EXPECT_EQ(vc->myView()->toolbar()->height(), 0);
  clickCard(cardIds.at(1));
  EXPECT_EQ(opened, QList<qint64>{cardIds.at(1)});

  // Select to delete: the toolbar shows, a pick counts, a second pick of the same card undoes it.
  trigger(vc->myView()->makeArchiveMenu().get(), View::kSelectDeleteKey);
  ASSERT_EQ(vc->myView()->editMode(), View::SelectDelete);
  EXPECT_EQ(vc->myView()->toolbar()->maximumHeight(), View::kToolbarHeight);
  EXPECT_FALSE(vc->myView()->confirmButton()->isEnabled());
  clickCard(cardIds.at(0));
  // Still the one card opened before: in a select mode a click picks and does not open.
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(vc->myView()->confirmButton()->isEnabled());
  EXPECT_EQ(vc->myView()->confirmButton()->text(), QStringLiteral("Delete(1)"));
  clickCard(cardIds.at(0));
  EXPECT_FALSE(vc->myView()->confirmButton()->isEnabled());
  // No card menu in a select mode.
  EXPECT_EQ(vc->myView()->makeCardMenu(vc->myView()->cards().first()), nullptr);
  // Cancel leaves the mode and empties the selection for the next one.
  clickCard(cardIds.at(2));
  QTest::mouseClick(vc->myView()->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(vc->myView()->editMode(), View::Normal);
  // The selection is kept in the model, so it has to be emptied there and not just in the view.
  EXPECT_TRUE(vc->model()->selectedCard().isEmpty());
  // Entering the other mode shows a count of 0, which proves that the card picked before the
  // cancel was not carried over.
  trigger(vc->myView()->makeArchiveMenu().get(), View::kSelectUnarchiveKey);
  EXPECT_FALSE(vc->myView()->confirmButton()->isEnabled());
  EXPECT_EQ(vc->myView()->confirmButton()->text(), QStringLiteral("Unarchive(0)"));

  // Two picked and deleted after the confirmation.
  trigger(vc->myView()->makeArchiveMenu().get(), View::kSelectDeleteKey);
  // The mode was changed from unarchive to delete without a cancel in between. Cards 0 and 2 are
  // picked, so card 1 alone must remain.
  clickCard(cardIds.at(0));
  clickCard(cardIds.at(2));
  EXPECT_EQ(vc->myView()->confirmButton()->text(), QStringLiteral("Delete(2)"));
  QTest::mouseClick(vc->myView()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(confirm(BoardCardArchiveViewController::kDeleteCardsKey));
  ASSERT_TRUE(listed(1));
  EXPECT_EQ(shownIds(), QList<qint64>{cardIds.at(1)});
  EXPECT_EQ(vc->myView()->editMode(), View::Normal);
  EXPECT_EQ(archivedOnService().size(), 1);
}

TEST_F(BoardCardArchiveViewControllerTest, UnarchiveFromACardsMenuGoesIntoTheChosenList) {
  ASSERT_TRUE(open());
  // Set without Enter, so no search runs and all three rows are still there for rowOf. The text is
  // there to show that entering the select mode clears the field.
  vc->myView()->searchTextField()->setText(QStringLiteral("tent"));
  // The menu of a single card leads into the same select mode as the archive's menu, with that
  // card already picked.
  trigger(vc->myView()->makeCardMenu(vc->myView()->cards().at(rowOf(cardIds.at(1)))).get(), View::kUnarchiveKey);
  EXPECT_EQ(vc->myView()->editMode(), View::SelectUnarchive);
  EXPECT_TRUE(vc->myView()->searchTextField()->text().isEmpty());
  ASSERT_EQ(vc->model()->selectedCard().size(), 1);
  EXPECT_EQ(vc->model()->selectedCard().first()->cardId, cardIds.at(1));
  EXPECT_EQ(vc->myView()->confirmButton()->text(), QStringLiteral("Unarchive(1)"));

  QTest::mouseClick(vc->myView()->confirmButton(), Qt::LeftButton);
  // Confirming does not unarchive yet; it first asks for the list the card goes into.
  ASSERT_TRUE(vc->boardSelectWindow());
  EXPECT_TRUE(vc->boardSelectWindow()->isVisible());
  EXPECT_EQ(vc->boardSelectWindow()->titleStr(),
            foundation::localized(BoardCardArchiveViewController::kChooserTitleKey));
  BoardSelectViewController* chooser = vc->boardSelectVC();
  ASSERT_EQ(chooser->borads().size(), 2);
  // Row 1 is "Done", the second list of the kanban built in SetUp; the restored card must have its
  // id, boardIds.at(1).
  chooser->tableViewSelectionDidChange(1);
  QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);
  // The window may be either gone or hidden after the choice; both count as closed.
  EXPECT_FALSE(vc->boardSelectWindow() && vc->boardSelectWindow()->isVisible());
  ASSERT_TRUE(listed(2));
  EXPECT_EQ(vc->myView()->editMode(), View::Normal);
  const QJsonObject restored = cardById(cardIds.at(1));
  EXPECT_FALSE(restored.value("archived").toBool());
  EXPECT_EQ(restored.value("boardId").toInteger(), boardIds.at(1));
}

TEST_F(BoardCardArchiveViewControllerTest, DeletingOneOrAllAsksFirstAndTheSearchRunsOnEnter) {
  ASSERT_TRUE(open());
  // The card's own menu deletes without entering a select mode, but it asks first as well, with
  // the text for one card.
  trigger(vc->myView()->makeCardMenu(vc->myView()->cards().at(rowOf(cardIds.at(0)))).get(), View::kDeleteKey);
  ASSERT_TRUE(confirm(BoardCardArchiveViewController::kDeleteCardKey));
  ASSERT_TRUE(listed(2));
  EXPECT_FALSE(shownIds().contains(cardIds.at(0)));

  // Typing does not search; Enter does, and again with the same text; Enter on nothing ends it.
  emulator->clearRequests();
  QLineEdit* field = vc->myView()->searchTextField();
  QTest::keyClicks(field, QStringLiteral("tent"));
  EXPECT_TRUE(vc->myView()->cancelSearchBtn()->isVisible());
  // The requests were cleared just before typing, so any entry here would come from a keystroke.
  EXPECT_TRUE(emulator->requests(archivePath()).isEmpty());
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(listed(1));
  EXPECT_EQ(emulator->lastRequest(archivePath()).value("query").toObject().value("search").toString(),
            QStringLiteral("tent"));
  QTest::keyClick(field, Qt::Key_Return);
  // Counted since that clearing: one request for each Enter. The list cannot tell, as it shows one
  // card before and after the second search.
  ASSERT_TRUE(emulator->waitForRequests(archivePath(), 2));
  ASSERT_TRUE(listed(1));
  QTest::mouseClick(vc->myView()->cancelSearchBtn(), Qt::LeftButton);
  ASSERT_TRUE(listed(2));
  // Ending the search leaves the parameter out altogether, rather than sending it empty.
  EXPECT_FALSE(emulator->lastRequest(archivePath()).value("query").toObject().contains("search"));
  EXPECT_FALSE(vc->myView()->cancelSearchBtn()->isVisible());

  trigger(vc->myView()->makeArchiveMenu().get(), View::kDeleteAllKey);
  // The View key names the menu item, the controller's key of the same name the question asked.
  ASSERT_TRUE(confirm(BoardCardArchiveViewController::kDeleteAllKey));
  ASSERT_TRUE(listed(0));
  EXPECT_TRUE(archivedOnService().isEmpty());
}

TEST_F(BoardCardArchiveViewControllerTest, OnlyArchiveEventsOfTheShownKanbanFetchTheListAgain) {
  ASSERT_TRUE(open());
  auto event = [](qint64 type, qint64 kanban) {
    return QVariantMap{{"payload", QVariantMap{{"remoteControlType", type}, {"kanbanId", kanban}, {"timestamp", 1}}}};
  };
  struct Case {
    QVariant object;
    bool reloads;
  };
  // Only events 404 and 421 of the shown kanban reload. The others fail in one point each: another
  // type, another kanban, a payload that is null, an object that is no map.
  const QList<Case> cases{
      {event(406, kanbanId), false},   {event(404, kanbanId + 1), false}, {QVariantMap{{"payload", QVariant()}}, false},
      {QStringLiteral("text"), false}, {event(404, kanbanId), true},      {event(421, kanbanId), true},
  };
  for (const Case& c : cases) {
    // Every case counts from zero, so a request of the case before cannot satisfy it.
    emulator->clearRequests();
    platform::NotificationCenter::defaultCenter().post(foundation::kKanbanWebSocketNotification, c.object);
    if (c.reloads) {
      EXPECT_TRUE(emulator->waitForRequests(archivePath(), 1));
    } else {
      // A reload would be sent on the main queue, which the drain runs.
      EXPECT_TRUE(testsupport::drainWithNetwork());
      EXPECT_TRUE(emulator->requests(archivePath()).isEmpty());
    }
    // Lets a reload finish before the next case clears the requests; the list has the same three
    // cards either way.
    ASSERT_TRUE(listed(3));
  }
  emulator->clearRequests();
  // This notification carries the bare kanban id, not a map with a payload.
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateArchivedCardsNotification, kanbanId);
  EXPECT_TRUE(emulator->waitForRequests(archivePath(), 1));
  ASSERT_TRUE(listed(3));
}

TEST_F(BoardCardArchiveViewControllerTest, RenderingsInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    // A new window for each language, built after the language is set so that its texts are made
    // in it. It has no selectCard callback, unlike the one from SetUp, so cards are clicked here
    // in a select mode only.
    vc = std::make_unique<BoardCardArchiveViewController>();
    vc->resize(480, 640);
    ASSERT_TRUE(open());
    testsupport::saveSnapshot(vc.get(), QStringLiteral("KanbanArchive-%1").arg(QLatin1String(language)));
    trigger(vc->myView()->makeArchiveMenu().get(), View::kSelectUnarchiveKey);
    clickCard(cardIds.at(1));
    // The list takes the top of the view once the layout has run.
    ASSERT_TRUE(testsupport::spinUntil([&] { return vc->myView()->tableView()->y() < 30; }));
    testsupport::saveSnapshot(vc.get(), QStringLiteral("KanbanArchive-select-%1").arg(QLatin1String(language)));
  }
  // Put back for the tests that follow, as the language is shared by the whole process.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace cardcopytest
