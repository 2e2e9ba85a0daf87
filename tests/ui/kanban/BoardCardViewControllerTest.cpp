// The card window controller: opening an existing card and a new one, the event table, live
// kanban events, Esc, and observation that follows the window being hidden and shown again.
#include <QKeyEvent>
#include <QTest>

#include "BoardCardViewControllerFixture.h"
#include "core/foundation/BundleEx.h"
#include "platform/NotificationCenter.h"
#include "ui/kanban/BoardCardViewControllerTexts.h"

namespace {

using cardwindowtest::BoardCardViewControllerTest;
using Action = BoardCardViewController::LiveAction;

using CardWindowTest = BoardCardViewControllerTest;

// A kanban event as the socket servicer posts it.
void postEvent(const QVariantMap& payload) {
  // Posts the map under the "payload" key. Observers run inside post(): tests below check a
  // recorded close on the very next line, without spinning the event loop.
  platform::NotificationCenter::defaultCenter().post(foundation::kKanbanWebSocketNotification,
                                                     QVariantMap{{"payload", payload}});
}

TEST_F(CardWindowTest, AnExistingCardShowsOnceItsKanbanAndDetailArrived) {
  // openWindow returns without waiting, so no reply can have been delivered when the next two
  // checks run. openCard would already have waited for the card.
  openWindow(cardId);
  // Nothing to show before the kanban came back.
  EXPECT_FALSE(controller->myView()->card());
  EXPECT_FALSE(controller->kanban());
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->myView()->card() != nullptr; }, 15000));
  EXPECT_EQ(controller->kanban()->kanbanId, kanbanId);
  // The view must hold the same kanban the controller holds, not one loaded separately.
  EXPECT_EQ(controller->myView()->kanban(), controller->kanban());
  EXPECT_EQ(controller->card()->cardId, cardId);
  EXPECT_TRUE(controller->myView()->editMode());
  EXPECT_EQ(controller->myView()->cardTitle(), "Plan the launch");
  // The card shows as soon as its detail arrives, while the activity request may still be on its
  // way. Draining first keeps the request check below from running too early.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The first activity page was asked after the detail.
  EXPECT_FALSE(emulator->requests(path("card/log")).isEmpty());
  testsupport::saveSnapshot(window, QStringLiteral("CardWindow-existing-en"));
}

TEST_F(CardWindowTest, ANewCardIsMadeInTheFirstListAndTheWindowAsksToClose) {
  // Recording starts before the window exists, so no early post is missed. Both names are watched
  // so that the check below can also prove that no kanban reload was posted.
  testsupport::PostedNotifications posted(
      {foundation::kReloadBoardNotification, foundation::kReloadKanbanNotification});
  // Built by hand instead of through openWindow, which would set a list and a card id. Here
  // neither is set, so the controller has to choose the list itself, and the title is handed over
  // before reloadCard.
  window = new ResizableCustomTittleWindowController(QString());
  controller = new BoardCardViewController;
  QObject::connect(controller, &BoardCardViewController::cardDidClose, controller,
                   [this](std::optional<qint64> id, const QString& roomId) { closes << qMakePair(id, roomId); });
  window->setContentViewController(controller);
  controller->setRoomId(room);
  controller->setTitleNeedFill(QStringLiteral("Book the hall"));
  controller->reloadCard();
  window->resize(900, 640);
  window->show();
  // The target list is taken from the loaded kanban, so the create event further down has to wait
  // for it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->kanban() != nullptr; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(controller->myView()->editMode());
  EXPECT_EQ(controller->myView()->cardTitle(), "Book the hall");
  testsupport::saveSnapshot(window, QStringLiteral("CardWindow-new-en"));

  // The form names no list: the card goes into the kanban's first one.
  controller->handleUIEvent(BoardCardUIEventCreate, QVariantMap{{"title", "Book the hall"}, {"desc", "Two rooms"}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !closes.isEmpty(); }, 15000));
  // The close carries no card id, even though a card has just been made: the window was opened
  // without one, and the new id is not passed on here.
  EXPECT_EQ(closes.first(), qMakePair(std::optional<qint64>(), room));
  // Exactly one post is expected. The assert also protects the first() below from an empty list.
  ASSERT_EQ(posted.entries, QStringList{foundation::kReloadBoardNotification});
  EXPECT_EQ(posted.objects.first().toMap(),
            (QVariantMap{{"D_SHOW_KANBAN_KANBAN_ID", kanbanId}, {"D_SHOW_KANBAN_BOARD_ID", boardAt(0)}}));
  // The close does not tell the new card's id, so the card is looked up in the service's state by
  // its title and list.
  const QJsonArray cards = emulator->control("board.state").toObject().value("cards").toArray();
  bool made = false;
  for (const QJsonValue& card : cards)
    made |= card.toObject().value("title") == "Book the hall" && card.toObject().value("boardId") == boardAt(0);
  EXPECT_TRUE(made);
}

TEST_F(CardWindowTest, WithoutARoomIdNothingLoadsAndNothingShows) {
  // Cleared before openWindow, which passes this member to setRoomId. A valid list id is still
  // set, so the empty room alone has to stop the loading.
  room.clear();
  openWindow(std::nullopt);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("info")).isEmpty());
  EXPECT_FALSE(controller->kanban());
}

// Codes the table does not hold, and values of the wrong kind, send nothing.
TEST_F(CardWindowTest, UnknownCodesAndWrongValuesAreIgnored) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Forgets the requests made while opening, so the unfiltered requests() check at the end sees
  // just what the loop below caused.
  emulator->clearRequests();
  // The first four are bare codes without a value. The others are known codes with unusable
  // values: Create takes a map, as in the test above, and gets nothing or a plain string; the list
  // id comes as text instead of a number; AddFiles gets a list with nothing in it.
  const QList<QPair<int, QVariant>> ignored = {
      {7, QVariant()},
      {11, QVariant()},
      {23, QVariant()},
      {-1, QVariant()},
      {BoardCardUIEventReply, QVariant(qint64(5))},
      {BoardCardUIEventCreate, QVariant()},
      {BoardCardUIEventCreate, QVariant(QStringLiteral("title"))},
      {BoardCardUIEventMoveToBoard, QVariant(QStringLiteral("12"))},
      {BoardCardUIEventTitleChanged, QVariant(qint64(3))},
      {BoardCardUIEventRemoveFile, QVariant(QStringLiteral("file"))},
      {BoardCardUIEventAddFiles, QVariant(QVariantList{})},
  };
  for (const auto& [code, value] : ignored) controller->handleUIEvent(code, value);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests().isEmpty());
  EXPECT_TRUE(closes.isEmpty());
}

TEST_F(CardWindowTest, LiveEventsPickTheirActionByTypeAndIds) {
  // The shown card is 7 in list 30, and the calls below pass 99 as the kanban. No window or
  // service is needed, as liveActionFor is static and decides from its arguments.
  auto card = std::make_shared<CardData>();
  card->cardId = 7;
  card->boardId = 30;
  struct Case {
    const char* name;
    QVariantMap payload;
    Action action;
  };
  // A missing or zero timestamp gives None whatever the ids say. Numbers sent as text count like
  // numbers. A single card id must be the shown one: card 8 gives None even with list 30. With
  // several ids the list decides: cards 5 and 6 in list 30 reload although 7 is not among them,
  // and in list 31 they do not.
  const QList<Case> cases = {
      {"no timestamp", {{"remoteControlType", 409}, {"cardId", 7}}, Action::None},
      {"timestamp 0", {{"remoteControlType", 409}, {"cardId", 7}, {"timestamp", 0}}, Action::None},
      {"this card changed", {{"remoteControlType", 409}, {"cardId", 7}, {"timestamp", 1}}, Action::Reload},
      {"a card id as text", {{"remoteControlType", "400"}, {"cardId", "7"}, {"timestamp", "5"}}, Action::Reload},
      {"another card", {{"remoteControlType", 409}, {"cardId", 8}, {"boardId", 30}, {"timestamp", 1}}, Action::None},
      {"several cards of this list",
       {{"remoteControlType", 400}, {"cardId", QVariantList{5, 6}}, {"boardId", 30}, {"timestamp", 1}},
       Action::Reload},
      {"several cards of another list",
       {{"remoteControlType", 400}, {"cardId", QVariantList{5, 6}}, {"boardId", 31}, {"timestamp", 1}},
       Action::None},
      {"this list changed", {{"remoteControlType", 408}, {"boardId", 30}, {"timestamp", 1}}, Action::Reload},
      {"another list changed", {{"remoteControlType", 410}, {"boardId", 31}, {"timestamp", 1}}, Action::None},
      {"this card deleted", {{"remoteControlType", 411}, {"cardId", 7}, {"timestamp", 1}}, Action::Close},
      {"another card deleted", {{"remoteControlType", 411}, {"cardId", 9}, {"timestamp", 1}}, Action::None},
      {"this kanban", {{"remoteControlType", 414}, {"kanbanId", 99}, {"timestamp", 1}}, Action::Reload},
      {"another kanban", {{"remoteControlType", 414}, {"kanbanId", 98}, {"timestamp", 1}}, Action::None},
      {"this list renamed",
       {{"remoteControlType", 1002}, {"boardId", 30}, {"title", "Ready"}, {"timestamp", 1}},
       Action::RenameList},
      {"not handled here", {{"remoteControlType", 401}, {"cardId", 7}, {"timestamp", 1}}, Action::None},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a title from an earlier case cannot satisfy the check of a
    // later one.
    QString title;
    EXPECT_EQ(BoardCardViewController::liveActionFor(c.payload, card, 99, &title), c.action) << c.name;
    if (c.action == Action::RenameList) {
      EXPECT_EQ(title, "Ready") << c.name;
    }
  }
  // Before a card was delivered no card or list condition holds.
  EXPECT_EQ(BoardCardViewController::liveActionFor({{"remoteControlType", 411}, {"cardId", 7}, {"timestamp", 1}},
                                                   nullptr, 99),
            Action::None);
}

TEST_F(CardWindowTest, ALiveEventReloadsClosesOrRenamesForTheShownCard) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // From here on the count of detail requests is the count of reloads caused by events.
  emulator->clearRequests();
  postEvent({{"remoteControlType", 409}, {"cardId", cardId}, {"timestamp", 10}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(path("card/detail")).size(), 1);

  // A rename is applied to the card in memory. The detail count stays at the 1 left by the first
  // event, which shows that nothing was fetched again.
  postEvent({{"remoteControlType", 1002}, {"boardId", boardAt(0)}, {"title", "Ready"}, {"timestamp", 11}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(controller->card()->boardTitle, "Ready");
  EXPECT_EQ(emulator->requests(path("card/detail")).size(), 1);

  postEvent({{"remoteControlType", 411}, {"cardId", cardId + 1000}, {"timestamp", 12}});
  EXPECT_TRUE(closes.isEmpty());
  postEvent({{"remoteControlType", 411}, {"cardId", cardId}, {"timestamp", 13}});
  // An existing card reports its own id when it asks to close, unlike a new one. The deletion of
  // the other card above added nothing, so the size is 1.
  ASSERT_EQ(closes.size(), 1);
  EXPECT_EQ(closes.first(), qMakePair(std::optional<qint64>(cardId), room));
}

// A card window closed and shown again by its opener follows its card and Esc again.
TEST_F(CardWindowTest, ObservationStopsWhileHiddenAndResumesWhenShownAgain) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(controller->isObserving());
  // Closing hides the window but keeps it and its controller alive; the same pair is shown again
  // below.
  window->closeWindow();
  EXPECT_FALSE(controller->isObserving());
  emulator->clearRequests();
  postEvent({{"remoteControlType", 409}, {"cardId", cardId}, {"timestamp", 20}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card/detail")).isEmpty());

  window->show();
  EXPECT_TRUE(controller->isObserving());
  postEvent({{"remoteControlType", 409}, {"cardId", cardId}, {"timestamp", 21}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // One request in total since the clearing: event 21 caused it, while event 20 was not kept for
  // later and showing the window did not fetch the detail by itself.
  EXPECT_EQ(emulator->requests(path("card/detail")).size(), 1);

  // Esc reaches the window shown again: with no field being edited it asks to close.
  window->activateWindow();
  // Activation is carried out by the window system some time after the request, so the keys are
  // posted once it has taken effect.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // Qt reports the Command key as ControlModifier on macOS. Esc together with it must not ask to
  // close.
  QKeyEvent commandEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier);
  // The variant carries a bare pointer to a local event, so receivers may use it just during the
  // post. The cast makes the stored type QEvent*; without it the variant would hold a QKeyEvent*,
  // which is a different type to QVariant.
  platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                     QVariant::fromValue(static_cast<QEvent*>(&commandEsc)));
  EXPECT_TRUE(closes.isEmpty());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                     QVariant::fromValue(static_cast<QEvent*>(&esc)));
  ASSERT_EQ(closes.size(), 1);
  EXPECT_EQ(closes.first().first, cardId);
}

TEST_F(CardWindowTest, ACardDeletedWhileLoadingShowsOneAlertAndAsksToClose) {
  // Deletes the card through the API before the window opens, so the load asks for a card the
  // service no longer has.
  const QJsonObject reply = as("alice", [&](const QVariant& uid, const QString& token, api::DataCompletion done) {
    api::BoardCalls::instance().board_deleteCardWithUserID(uid, QStringLiteral("alice"), token, kanbanId, cardId,
                                                           std::move(done));
  });
  ASSERT_EQ(reply.value("status").toInt(), 1);
  // openCard would not do here, as it waits for a card that cannot arrive.
  openWindow(cardId);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !closes.isEmpty(); }, 15000));
  EXPECT_EQ(closes.size(), 1);
  EXPECT_EQ(upText(), localized(cardwindowtexts::kCardDeletedKey));
  // Counts all open alerts, so a second one for the same failed load would be noticed even if
  // upText read the right one.
  EXPECT_EQ(testsupport::openAlerts().size(), 1);
}

TEST_F(CardWindowTest, FailedFieldSavesAreNamedByTheirErrorCode) {
  const QString unknown = foundation::localized(cardwindowtexts::kUnknownErrorKey);
  // Three codes share the timeout text and -1009 has its own. Another code is appended to the
  // general text, so -1011 ends in " (-1011)"; without an error there is no code to append and the
  // general text stands alone.
  const QList<QPair<std::optional<platform::Error>, QString>> cases = {
      {platform::Error("NSURLErrorDomain", -1001), foundation::localized(cardwindowtexts::kTimeoutKey)},
      {platform::Error("NSURLErrorDomain", -599), foundation::localized(cardwindowtexts::kTimeoutKey)},
      {platform::Error("NSURLErrorDomain", -1005), foundation::localized(cardwindowtexts::kTimeoutKey)},
      {platform::Error("NSURLErrorDomain", -1009), foundation::localized(cardwindowtexts::kNoNetworkKey)},
      {platform::Error("NSURLErrorDomain", -1011), unknown + QStringLiteral(" (-1011)")},
      {std::nullopt, unknown},
  };
  for (const auto& [error, text] : cases)
    EXPECT_EQ(BoardCardViewController::fieldSaveFailureText(error), text) << (error ? error->code : 0);
}

}  // namespace
