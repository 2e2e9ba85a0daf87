// The kanban window controller against the emulator: loading, the requests that end in model calls
// and view updates, refused operations shown as alerts, the title, the keys, confirmations and the
// windows whose contents come from later parts.
#include <QApplication>
#include <QKeyEvent>

#include "BoardHomeViewControllerFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DNMRProgressView.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

using namespace kanbanwindowtest;

namespace {

using Event = BoardHomeViewEventType;

}  // namespace

TEST_F(KanbanWindowTest, ShowsLoadingThenTheBoardWithItsTitle) {
  seed();
  open();
  // Nothing is laid out yet: the overlay covers the window until the kanban arrives.
  EXPECT_TRUE(vc->isBusy());
  EXPECT_EQ(vc->busyView()->geometry(), vc->rect());
  waitLaidOut(2);
  EXPECT_FALSE(vc->isBusy());
  EXPECT_EQ(listTitles(), (QStringList{kToDo, kDoing}));
  EXPECT_EQ(cardTitles(list(0)), (QStringList{kPlan, kRoom}));
  EXPECT_EQ(cardTitles(list(1)), (QStringList{kAgenda}));
  // The model's display title: bob is no contact of alice's here, so the kanban's default name.
  ASSERT_FALSE(vc->model()->kanban()->displayTitle.isEmpty());
  EXPECT_EQ(window->titleStr(), QStringLiteral("Kanban: ") + vc->model()->kanban()->displayTitle);
  EXPECT_EQ(vc->kanbanTitle(), vc->model()->kanban()->displayTitle);
  EXPECT_EQ(vc->getKanbanIdFromModel(), kanbanId);
  EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
  testsupport::saveSnapshot(window, QStringLiteral("KanbanWindow-board"));
}

// Each request reaches the model and the service, and the view follows the model's answer.
TEST_F(KanbanWindowTest, RequestsChangeTheServiceAndTheView) {
  seed();
  open();
  waitLaidOut(2);

  vc->boardHomeViewEvent(Event::CreateBoard, QStringLiteral("Review"), {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return laidOut(3); }, 15000));
  EXPECT_EQ(listTitles(), (QStringList{kToDo, kDoing, QStringLiteral("Review")}));
  EXPECT_EQ(serviceListTitles(), listTitles());

  // The card goes to the top of "Doing": the view at once, the model once the service took it.
  vc->boardHomeViewEvent(Event::MoveCard, BoardHomeCardMoveRequest{card(0, 1), list(0), list(1), 0}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCardTitles(boardIds.at(1)).size() == 2; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(serviceCardTitles(boardIds.at(1)), (QStringList{kRoom, kAgenda}));
  EXPECT_EQ(cardTitles(list(0)), (QStringList{kPlan}));
  EXPECT_EQ(cardTitles(list(1)), (QStringList{kRoom, kAgenda}));

  // "Review" goes first, once the service took it.
  vc->boardHomeViewEvent(Event::MoveBoard, list(2), qint64(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return listTitles().first() == QStringLiteral("Review"); }, 15000));
  EXPECT_EQ(listTitles(), (QStringList{QStringLiteral("Review"), kToDo, kDoing}));
  EXPECT_EQ(serviceListTitles(), listTitles());

  vc->boardHomeViewEvent(Event::QuickCreateCard, list(0), QStringLiteral("Invite the team"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return cardTitles(list(0)) == QStringList{"Invite the team"}; }, 15000));
  EXPECT_FALSE(vc->isLoading());
  EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
  testsupport::saveSnapshot(window, QStringLiteral("KanbanWindow-after-moves"));
}

// A refusal is said in an alert and the view goes back to what the service holds.
TEST_F(KanbanWindowTest, RefusedOperationsAreShown) {
  seed();
  open();
  waitLaidOut(2);
  struct Case {
    const char* name;
    QString op;
    std::function<void()> request;
  };
  const std::vector<Case> cases = {
      {"card move", "PUT /card/position",
       [&] {
         vc->boardHomeViewEvent(Event::MoveCard, BoardHomeCardMoveRequest{card(0, 0), list(0), list(1), 0}, {});
       }},
      {"list move", "PUT /board/position", [&] { vc->boardHomeViewEvent(Event::MoveBoard, list(1), qint64(0)); }},
      {"list creation", "POST /board", [&] { vc->boardHomeViewEvent(Event::CreateBoard, QStringLiteral("X"), {}); }},
      {"list deletion", "DELETE /board", [&] { vc->boardHomeViewEvent(Event::DeleteBoard, list(1), {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    refuseNext(c.op);
    c.request();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }, 15000));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EXPECT_FALSE(alerts.first().isEmpty());
    EXPECT_EQ(listTitles(), (QStringList{kToDo, kDoing}));
    EXPECT_EQ(cardTitles(list(0)), (QStringList{kPlan, kRoom}));
    EXPECT_EQ(cardTitles(list(1)), (QStringList{kAgenda}));
    EXPECT_FALSE(vc->isBusy());
  }
}

TEST_F(KanbanWindowTest, RenameFailureShowsTheMessageAndKeepsTheTitle) {
  seed();
  open();
  waitLaidOut(2);
  refuseNext("PUT /board/title");
  vc->boardHomeViewEvent(Event::RenameBoard, list(0), QStringLiteral("Backlog"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }, 15000));
  EXPECT_EQ(list(0)->title, kToDo);
  vc->boardHomeViewEvent(Event::RenameBoard, list(0), QStringLiteral("Backlog"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return list(0)->title == QStringLiteral("Backlog"); }, 15000));
  EXPECT_EQ(serviceListTitles().first(), QStringLiteral("Backlog"));
}

// While the card-creation overlay shows, requests are dropped; requests of the wrong kind too.
TEST_F(KanbanWindowTest, DropsRequestsWhileCreatingAndOfTheWrongKind) {
  seed();
  open();
  waitLaidOut(2);
  vc->creatingCard(true);
  EXPECT_TRUE(vc->isLoading());
  EXPECT_EQ(vc->hudView()->parentWidget(), vc.data());
  vc->boardHomeViewEvent(Event::MoveCard, BoardHomeCardMoveRequest{card(0, 0), list(0), list(1), 0}, {});
  vc->boardHomeViewEvent(Event::CreateBoard, QStringLiteral("Never"), {});
  vc->creatingCard(false);
  EXPECT_FALSE(vc->isLoading());
  vc->boardHomeViewEvent(Event::MoveBoard, list(1), QStringLiteral("0"));
  vc->boardHomeViewEvent(Event::CreateBoard, list(0), {});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(serviceListTitles(), (QStringList{kToDo, kDoing}));
  EXPECT_EQ(serviceCardTitles(boardIds.at(0)), (QStringList{kPlan, kRoom}));
}

TEST_F(KanbanWindowTest, FavouriteTogglesAndTheViewFollows) {
  seed();
  open();
  waitLaidOut(2);
  ASSERT_FALSE(vc->model()->kanban()->favorite);
  vc->boardHomeViewEvent(Event::ToggleFavorite, {}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->myView()->kanban()->favorite; }, 15000));
  // Reloaded, the kanban is a favourite on the service.
  KanbanDataPtr before = vc->model()->kanban();
  vc->reload();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->model()->kanban() != before && vc->model()->kanban()->favorite; },
                                     15000));
  // The next toggle removes it, even when a reload asked before the change lands after it.
  before = vc->model()->kanban();
  vc->reload();
  vc->boardHomeViewEvent(Event::ToggleFavorite, {}, {});
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return vc->model()->kanban() != before && !vc->myView()->kanban()->favorite; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(vc->model()->kanban()->favorite);
  EXPECT_FALSE(vc->myView()->kanban()->favorite);
  EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
}

// Card windows are the main window's: asked for by notification, with the request's keys.
TEST_F(KanbanWindowTest, AsksForCardWindows) {
  seed();
  open();
  waitLaidOut(2);
  QList<QVariantMap> asked;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kShowCardNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { asked << n.object.toMap(); });
  vc->boardHomeViewEvent(Event::OpenCard, card(0, 0), list(0));
  vc->boardHomeViewEvent(Event::NewCardWindow, list(1), QStringLiteral("Call"));
  vc->boardHomeViewEvent(Event::NewCardWindow, list(1), {});
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_EQ(asked.size(), 3);
  EXPECT_EQ(asked.at(0),
            (QVariantMap{{"D_SHOW_KANBAN_ROOM_ID", room}, {"D_SHOW_KANBAN_CARD_ID", *card(0, 0)->cardId}}));
  EXPECT_EQ(asked.at(1), (QVariantMap{{"D_SHOW_KANBAN_ROOM_ID", room},
                                      {"D_SHOW_KANBAN_BOARD_ID", boardIds.at(1)},
                                      {"D_SHOW_KANBAN_PRE_TEXT", "Call"},
                                      {"CreateNew", true}}));
  EXPECT_FALSE(asked.at(2).contains("D_SHOW_KANBAN_PRE_TEXT"));
}

// Archiving asks first; a second question while one is open is not shown; yes archives.
TEST_F(KanbanWindowTest, ConfirmsBeforeArchiving) {
  seed();
  open();
  waitLaidOut(2);
  vc->boardHomeViewEvent(Event::ArchiveCard, card(0, 0), {});
  ASSERT_TRUE(vc->alertWindowController());
  QPointer<QWidget> first = vc->alertWindowController();
  EXPECT_EQ(vc->alertViewController()->alertMsg(),
            QStringLiteral("Are you sure you want to archive this card?\nArchived cards will be automatically "
                           "deleted after 45 days."));
  ASSERT_TRUE(testsupport::spinUntil([&] { return first->isVisible(); }));
  testsupport::saveSnapshot(first, QStringLiteral("KanbanWindow-archive-confirmation"));
  vc->boardHomeViewEvent(Event::ArchiveAllCards, list(1), {});
  EXPECT_EQ(vc->alertWindowController(), first.data());
  EXPECT_EQ(vc->alertViewController()->alertMsg().left(20), QStringLiteral("Are you sure you wan"));
  // "No" archives nothing.
  vc->alertViewController()->buttonAction(vc->alertViewController()->noButton());
  EXPECT_FALSE(vc->alertWindowController());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(serviceCardTitles(boardIds.at(0)), (QStringList{kPlan, kRoom}));

  vc->boardHomeViewEvent(Event::ArchiveCard, card(0, 0), {});
  ASSERT_TRUE(vc->alertWindowController());
  vc->alertViewController()->buttonAction(vc->alertViewController()->yesButton());
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceCardTitles(boardIds.at(0)) == QStringList{kRoom}; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return cardTitles(list(0)) == QStringList{kRoom}; }, 15000));
}

// The archive and copy windows come from later parts: until then they say so and open nothing;
// once there, the hook gets the kanban, and a copy into this kanban reloads its target list.
TEST_F(KanbanWindowTest, ArchiveAndCopyWindowsGoThroughTheirHooks) {
  seed();
  open();
  waitLaidOut(2);
  const BoardHomeViewController::Hooks saved = BoardHomeViewController::hooks();
  BoardHomeViewController::setHooks({});
  vc->boardHomeViewEvent(Event::ShowArchivedCards, {}, {});
  vc->boardHomeViewEvent(Event::CopyCard, card(0, 0), list(0));
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_TRUE(alerts.at(0).contains(QStringLiteral("Archived Cards"))) << alerts.at(0).toStdString();
  EXPECT_TRUE(alerts.at(1).contains(QStringLiteral("Copy Card"))) << alerts.at(1).toStdString();
  EXPECT_FALSE(vc->archivedCardWindowController());
  EXPECT_FALSE(vc->cardCopyWindowController());

  KanbanDataPtr archiveKanban;
  BoardHomeViewController::CardCopyRequest copy;
  BoardHomeViewController::Hooks hooks;
  hooks.archivedCardContent = [&](QWidget* current, const KanbanDataPtr& kanban, auto) -> QWidget* {
    archiveKanban = kanban;
    return current ? current : new QWidget;
  };
  hooks.cardCopyContent = [&](QWidget* current, const BoardHomeViewController::CardCopyRequest& request) -> QWidget* {
    copy = request;
    return current ? current : new QWidget;
  };
  BoardHomeViewController::setHooks(hooks);
  vc->boardHomeViewEvent(Event::ShowArchivedCards, {}, {});
  EXPECT_EQ(archiveKanban, vc->model()->kanban());
  ASSERT_TRUE(vc->archivedCardWindowController());
  EXPECT_EQ(vc->archivedCardWindowController()->titleStr(), QStringLiteral("Archived Cards: ") + vc->kanbanTitle());
  vc->boardHomeViewEvent(Event::CopyCard, card(0, 0), list(0));
  ASSERT_TRUE(vc->cardCopyWindowController());
  EXPECT_EQ(copy.needCopyCardData, card(0, 0));
  EXPECT_EQ(copy.oriBoardData, list(0));

  // Into another kanban: nothing here reloads. Into this one: the target list does.
  const int pagesBefore = emulator->control("requests", {{"prefix", "/api/v5/kanban/card/list"}}).toArray().size();
  copy.copyCompleted(boardIds.at(1), kanbanId + 1000);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->control("requests", {{"prefix", "/api/v5/kanban/card/list"}}).toArray().size(), pagesBefore);
  copy.copyCompleted(boardIds.at(1), kanbanId);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return emulator->control("requests", {{"prefix", "/api/v5/kanban/card/list"}}).toArray().size() > pagesBefore;
      },
      15000));
  copy.close();
  EXPECT_FALSE(vc->cardCopyWindowController() && vc->cardCopyWindowController()->isVisible());
  BoardHomeViewController::setHooks(saved);
}

// Ctrl+F opens the search, Ctrl+Shift+F does nothing, Esc leaves the search, then hides the
// activity overlay, then closes the window.
TEST_F(KanbanWindowTest, KeysFollowTheWindowState) {
  seed();
  open();
  waitLaidOut(2);
  window->activateWindow();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == window.data(); }));
  const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                       QVariant::fromValue(static_cast<QEvent*>(&event)));
  };
  press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(vc->myView()->isSearching());
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->myView()->isSearching(); }));
  press(Qt::Key_Escape, Qt::NoModifier);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc->myView()->isSearching(); }));
  EXPECT_TRUE(window->isVisible());

  vc->myView()->invisibleView()->show();
  press(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_TRUE(vc->myView()->invisibleView()->isHidden());
  EXPECT_TRUE(window->isVisible());
  press(Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(KanbanWindowTest, LeavingClosesTheKanban) {
  seed();
  open();
  waitLaidOut(2);
  QStringList closed;
  QObject::connect(vc, &BoardHomeViewController::kanbanDidClose, [&](const QString& roomId) { closed << roomId; });
  refuseNext("PUT /share/kick");
  vc->boardHomeViewEvent(Event::LeaveKanban, {}, {});
  ASSERT_TRUE(vc->alertViewController());
  EXPECT_EQ(vc->alertViewController()->alertMsg(),
            QStringLiteral("Are you sure you want to leave Kanban? You will no longer see content in this Kanban."));
  vc->alertViewController()->buttonAction(vc->alertViewController()->yesButton());
  // Refused: said, and the window stays.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alerts.isEmpty(); }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(closed.isEmpty());
  vc->boardHomeViewEvent(Event::LeaveKanban, {}, {});
  ASSERT_TRUE(vc->alertViewController());
  vc->alertViewController()->buttonAction(vc->alertViewController()->yesButton());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !closed.isEmpty(); }, 15000));
  EXPECT_EQ(closed, QStringList{room});
}

// A reload answers with the same kanban (not newer) in new records: the view takes them, so that
// its requests name the lists the model holds and are not dropped.
TEST_F(KanbanWindowTest, AReloadOfTheSameKanbanKeepsRequestsWorking) {
  seed();
  open();
  waitLaidOut(2);
  const KanbanDataPtr first = vc->model()->kanban();
  const std::optional<qint64> shown = vc->lastReloadTime();
  vc->reload();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->model()->kanban() != first && laidOut(2); }, 15000));
  EXPECT_EQ(vc->lastReloadTime(), shown);
  EXPECT_EQ(vc->myView()->kanban(), vc->model()->kanban());
  vc->boardHomeViewEvent(Event::MoveBoard, list(1), qint64(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceListTitles() == QStringList{kDoing, kToDo}; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return listTitles() == QStringList{kDoing, kToDo}; }, 15000));
}

// The activity panel: in the view's overlay, 320 wide from its left, top and bottom; Esc hides the
// overlay and keeps it; its close button drops it; another room drops it too.
TEST_F(KanbanWindowTest, ActivityPanelAndBackgroundChooser) {
  seed();
  open();
  waitLaidOut(2);
  vc->boardHomeViewEvent(Event::ShowActivity, {}, {});
  QWidget* overlay = vc->myView()->invisibleView();
  ASSERT_TRUE(vc->boardActivityViewController());
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(vc->boardActivityViewController()->parentWidget(), overlay);
  EXPECT_EQ(vc->boardActivityViewController()->geometry(), QRect(0, 0, 320, overlay->height()));
  window->resize(1000, 760);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return vc->boardActivityViewController()->geometry() == QRect(0, 0, 320, overlay->height()); }));
  EXPECT_EQ(vc->boardActivityViewController()->kanbanId(), kanbanId);
  testsupport::saveSnapshot(window, QStringLiteral("KanbanWindow-activity"));

  QPointer<BoardActivityViewController> panel = vc->boardActivityViewController();
  vc->didPressCloseButton(panel);
  EXPECT_FALSE(vc->boardActivityViewController());
  EXPECT_FALSE(overlay->isVisible());
  vc->boardHomeViewEvent(Event::ShowActivity, {}, {});
  ASSERT_TRUE(vc->boardActivityViewController());
  vc->setRoomId(room);
  EXPECT_TRUE(vc->boardActivityViewController());
  vc->setRoomId(QStringLiteral("1-2"));
  EXPECT_FALSE(vc->boardActivityViewController());
  vc->setRoomId(room);

  // The background chooser: a new window each time, the same chooser in it.
  vc->boardHomeViewEvent(Event::ChangeBackground, {}, {});
  QPointer<CustomTittleWindowController> first = vc->wallpaperWindowController();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleStr(), QStringLiteral("Chat Wallpaper"));
  QPointer<ChatWallpaperViewController> chooser = vc->wallpaperViewController();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(first->contentViewController(), chooser.data());
  chooser->delegate.onCancelButton(chooser);
  EXPECT_FALSE(first->isVisible());
  vc->boardHomeViewEvent(Event::ChangeBackground, {}, {});
  ASSERT_TRUE(vc->wallpaperWindowController());
  EXPECT_NE(vc->wallpaperWindowController(), first.data());
  EXPECT_TRUE(vc->wallpaperWindowController()->isVisible());
  EXPECT_EQ(vc->wallpaperViewController(), chooser.data());
  EXPECT_EQ(vc->wallpaperWindowController()->contentViewController(), chooser.data());
}

// Sharing: with viewers the sharing window opens with them; its invite request opens the viewer
// chooser, which offers nobody who already sees the kanban.
TEST_F(KanbanWindowTest, SharingOpensTheViewersAndTheInviteChooser) {
  room = QStringLiteral("solo");
  emulator->control("board.seed", {{"owner", "alice"},
                                   {"roomId", room},
                                   {"boards", QJsonArray{kToDo}},
                                   {"viewers", QJsonArray{QJsonObject{{"account", "bob"}}}}});
  open();
  waitLaidOut(1);
  vc->boardHomeViewEvent(Event::ShareKanban, {}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->boardShareWindowController() != nullptr; }, 15000));
  EXPECT_TRUE(vc->boardShareWindowController()->isVisible());
  EXPECT_EQ(vc->boardShareWindowController()->titleStr(), QStringLiteral("Share Kanban: ") + vc->kanbanTitle());
  ASSERT_EQ(vc->boardShareViewController()->viewers().size(), 1);
  EXPECT_EQ(vc->boardShareViewController()->viewers().first()->userName, QStringLiteral("bob"));
  EXPECT_EQ(vc->boardShareViewController()->kanban(), vc->model()->kanban());
  EXPECT_FALSE(vc->chooseViewersWindowController());

  vc->showInviteWindow();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return vc->chooseViewersWindowController() && vc->chooseViewersWindowController()->isVisible(); }, 15000));
  EXPECT_EQ(vc->chooseViewersWindowController()->titleStr(), QStringLiteral("Share With"));
  ChooseContactViewController* chooser = vc->chooseViewersViewController();
  ASSERT_TRUE(chooser && chooser->contacts);
  EXPECT_TRUE(chooser->showOptionView);
  EXPECT_EQ(chooser->optionLabel()->text(), QStringLiteral("Friends can edit Kanban"));
  EXPECT_EQ(chooser->chooseType, 1);
  for (const choose::Entry& entry : *chooser->contacts) {
    const ContactPtr contact = choose::contactOf(entry);
    EXPECT_TRUE(contact && contact->accountName.compare(QStringLiteral("bob"), Qt::CaseInsensitive) != 0);
  }
  // Closing it forgets its window; the chooser stays for the next one.
  vc->chooseViewersWindowController()->closeWindow();
  EXPECT_FALSE(vc->chooseViewersWindowController());
  EXPECT_TRUE(vc->chooseViewersViewController());
}
