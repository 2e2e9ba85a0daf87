// The card window's actions end to end on the emulator: archive behind its confirmation, a due
// date through the picker with the calendar question, labels through the label window, forwarding
// through the chooser, the cover through its seam, a refused save, and a change another account
// made reaching the open window over alice's web socket.
#include <QDateTime>
#include <QTest>

#include "BoardCardViewControllerFixture.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/kanban/BoardCardViewControllerTexts.h"
#include "ui/kanban/CardCheckListView.h"

namespace {

using cardwindowtest::BoardCardViewControllerTest;
namespace texts = cardwindowtexts;

// The tests drive the controller through its UI events and direct calls, then compare what the
// emulated service holds, what the view shows and which notifications were posted. Waits use
// spinUntil for something expected, and a full network drain to show that something did not
// happen.
class CardWindowActionsTest : public BoardCardViewControllerTest {
 protected:
  void TearDown() override {
    // The hooks are static and shared by all controllers, and the cover test's lambdas capture its
    // locals by reference. They are cleared before the base class tears down, so nothing can call
    // into a finished test.
    BoardCardViewController::hooks() = {};
    BoardCardViewControllerTest::TearDown();
  }
};

TEST_F(CardWindowActionsTest, ArchivingAsksFirstThenArchivesAndTellsTheKanbanAndArchiveWindows) {
  openCard();
  // Lets the requests made by opening the card finish, so that the notifications and requests seen
  // below come from the archive action alone.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Entries and objects run in parallel in posting order: objects.at(0) is what came with
  // entries.at(0).
  testsupport::PostedNotifications posted(
      {foundation::kReloadBoardNotification, foundation::kUpdateArchivedCardsNotification});
  controller->handleUIEvent(BoardCardUIEventArchive, QVariant());
  EXPECT_EQ(upText(), localized(texts::kArchiveConfirmKey) + "\n" + localized(texts::kArchiveNoteKey));
  // Declined: nothing is sent.
  emulator->clearRequests();
  // Button 1 declines and button 0 confirms. The drain that follows gives a wrongly sent archive
  // request time to show up before its absence is checked.
  ASSERT_TRUE(testsupport::answerConfirm(controller, 1));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card/archive")).isEmpty());
  EXPECT_FALSE(serviceCard().value("archived").toBool());

  controller->handleUIEvent(BoardCardUIEventArchive, QVariant());
  ASSERT_TRUE(testsupport::answerConfirm(controller, 0));
  // The service's own record is awaited first; the notifications and the controller's archived
  // state follow from its answer.
  ASSERT_TRUE(serviceCardBecomes([](const QJsonObject& card) { return card.value("archived").toBool(); }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 2; }, 15000));
  EXPECT_TRUE(controller->isArchive());
  EXPECT_EQ(posted.entries,
            (QStringList{foundation::kReloadBoardNotification, foundation::kUpdateArchivedCardsNotification}));
  // The two notifications carry different payloads: the board reload a map with the kanban and
  // board ids, the archive update the bare kanban id.
  EXPECT_EQ(posted.objects.at(0).toMap(),
            (QVariantMap{{"D_SHOW_KANBAN_KANBAN_ID", kanbanId}, {"D_SHOW_KANBAN_BOARD_ID", boardAt(0)}}));
  EXPECT_EQ(posted.objects.at(1).toLongLong(), kanbanId);
  // The card is read again and shows archived.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return controller->card() && controller->card()->isArchive.value_or(0) == 1; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::saveSnapshot(window, QStringLiteral("CardWindow-archived-en"));

  // Unarchiving asks nothing and tells both windows again.
  controller->handleUIEvent(BoardCardUIEventUnarchive, QVariant());
  // Checked straight after the event, with no wait, since a confirmation would already be up by
  // now, as it was for archiving.
  EXPECT_FALSE(alertUp());
  ASSERT_TRUE(serviceCardBecomes([](const QJsonObject& card) { return !card.value("archived").toBool(); }));
  // The list is never cleared, so the two from archiving plus two from unarchiving make four, and
  // index 3 is the last of them.
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 4; }, 15000));
  EXPECT_FALSE(controller->isArchive());
  EXPECT_EQ(posted.entries.at(3), foundation::kUpdateArchivedCardsNotification);
}

TEST_F(CardWindowActionsTest, MovingAndCommentingReloadTheCardWithoutTellingTheKanbanWindow) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // One listener covers the move, the comment and its deletion. Its list is checked at the very
  // end, so a notification from any of the three steps fails the test.
  testsupport::PostedNotifications posted({foundation::kReloadCardInKanbanNotification,
                                           foundation::kReloadBoardNotification,
                                           foundation::kReloadKanbanNotification});
  controller->handleUIEvent(BoardCardUIEventMoveToBoard, QVariant(boardAt(1)));
  ASSERT_TRUE(
      serviceCardBecomes([&](const QJsonObject& card) { return card.value("boardId").toInteger() == boardAt(1); }));
  // The service changing its record is not enough: the open window must also have taken up the new
  // board.
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->card()->boardId == boardAt(1); }, 15000));

  controller->handleUIEvent(BoardCardUIEventReply, QStringLiteral("Hall is booked"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->myView()->replys().size() == 1; }, 15000));
  EXPECT_EQ(controller->myView()->replys().first()->payload, "Hall is booked");
  // The id is optional on the record and comes from the service; without it the comment could not
  // be named in the delete event.
  const std::optional<qint64> replyId = controller->myView()->replys().first()->replyId;
  ASSERT_TRUE(replyId);
  // The new comment may still have a card read under way. It has to finish before the request log
  // is cleared, or it would be counted against the deletion.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->clearRequests();
  controller->handleUIEvent(BoardCardUIEventDeleteReply, QVariant(*replyId));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->myView()->replys().isEmpty(); }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // A deleted comment leaves the view without reading the card again.
  EXPECT_TRUE(emulator->requests(path("card/detail")).isEmpty());
  EXPECT_TRUE(serviceCard().value("replies").toArray().isEmpty());
  EXPECT_TRUE(posted.entries.isEmpty());
}

TEST_F(CardWindowActionsTest, TheGalleryReusesItsWindowUntilItIsClosed) {
  openCard();
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  auto first = std::make_shared<CardFileData>();
  first->fileName = QStringLiteral("hall.png");
  first->img = picture;
  auto second = std::make_shared<CardFileData>();
  second->fileName = QStringLiteral("stage.png");
  second->img = picture;
  // Takes the files and the index to show first, so index 1 of two opens on the second picture.
  controller->openImageWithArray({first, second}, 1);
  // A QPointer turns null when its window is deleted. A raw pointer could by chance equal a later
  // window placed at the same address and spoil the last comparison.
  QPointer<ResizableCustomTittleWindowController> gallery = controller->postGalleryWindowController();
  ASSERT_TRUE(gallery);
  EXPECT_TRUE(gallery->isVisible());
  EXPECT_EQ(controller->postGalleryViewController()->postFiles().size(), 2);
  EXPECT_EQ(controller->postGalleryViewController()->selectedIndex(), 1);
  // While the window is open a second call swaps its contents, from two files to one, and keeps
  // the window.
  controller->openImageWithArray({first}, 0);
  EXPECT_EQ(controller->postGalleryWindowController(), gallery.data());
  EXPECT_EQ(controller->postGalleryViewController()->postFiles().size(), 1);
  // Closing clears both the window and the view controller that the card window holds, so the next
  // call has to build a new pair.
  gallery->closeWindow();
  EXPECT_FALSE(controller->postGalleryWindowController());
  EXPECT_FALSE(controller->postGalleryViewController());
  controller->openImageWithArray({first}, 0);
  ASSERT_TRUE(controller->postGalleryWindowController());
  EXPECT_NE(controller->postGalleryWindowController(), gallery.data());
}

TEST_F(CardWindowActionsTest, ADueDatePickedIsSavedThenOfferedToTheCalendar) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::PostedNotifications posted({foundation::kReloadCardInKanbanNotification});
  controller->handleUIEvent(BoardCardUIEventPickDueDate, QVariant());
  DNMRDatePickViewController* picker = controller->datePickViewController();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(controller->datePickWindowViewController()->isVisible());
  EXPECT_EQ(controller->datePickWindowViewController()->titleStr(), localized(texts::kDueDateTitleKey));
  ASSERT_TRUE(picker->isViewLoaded());
  // The test takes whatever date the picker starts with and confirms it unchanged, so it does not
  // depend on the day it runs.
  const std::optional<QDateTime> chosen = picker->selectedDate();
  ASSERT_TRUE(chosen);
  // The due date is kept in milliseconds but cut to whole seconds: 1700000000.750 seconds becomes
  // 1700000000000, not 1700000000750.
  const qint64 due = chosen->toSecsSinceEpoch() * 1000;
  testsupport::saveSnapshot(controller->datePickWindowViewController(), QStringLiteral("CardWindow-duedate-en"));

  QTest::mouseClick(reinterpret_cast<QWidget*>(picker->confirmButton()), Qt::LeftButton);
  ASSERT_TRUE(serviceCardBecomes([&](const QJsonObject& card) { return card.value("expire").toInteger() == due; }));
  // The calendar question comes up after the save, so the service's record is awaited before the
  // alert.
  ASSERT_TRUE(testsupport::spinUntil([&] { return alertUp(); }, 15000));
  EXPECT_EQ(upText(), localized(texts::kCalendarMessageKey));
  EXPECT_EQ(testsupport::upConfirm(controller)->titleLabel()->text(), localized(texts::kCalendarTitleKey));
  EXPECT_EQ(controller->myView()->expireDate(), due);
  EXPECT_FALSE(controller->datePickWindowViewController()->isVisible());
  EXPECT_EQ(posted.entries, QStringList{foundation::kReloadCardInKanbanNotification});
  EXPECT_EQ(posted.objects.first().toMap(),
            (QVariantMap{{"D_SHOW_KANBAN_KANBAN_ID", kanbanId}, {"D_SHOW_KANBAN_CARD_ID", cardId}}));
  // The alert has to be answered here, or the check for no alert at the end would find this one.
  ASSERT_TRUE(testsupport::answerConfirm(controller, 1));  // "No, thanks"

  // The same date again: the picker closes, nothing is sent, nothing is asked.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->clearRequests();
  controller->handleUIEvent(BoardCardUIEventPickDueDate, QVariant());
  ASSERT_TRUE(controller->datePickWindowViewController()->isVisible());
  // The picker is the same object as before: closing its window only hid it. Its date now equals
  // the card's due date, so confirming closes the window and saves nothing.
  QTest::mouseClick(reinterpret_cast<QWidget*>(picker->confirmButton()), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card/edit")).isEmpty());
  EXPECT_FALSE(controller->datePickWindowViewController()->isVisible());
  EXPECT_FALSE(alertUp());
}

TEST_F(CardWindowActionsTest, LabelsTickedInTheLabelWindowAreSavedAndTheWindowCloses) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  controller->handleUIEvent(BoardCardUIEventChooseTags, QVariant());
  BoardTagViewController* labels = controller->boardTagViewController();
  ASSERT_TRUE(labels);
  ASSERT_TRUE(controller->tagWindowController()->isVisible());
  // The controller is the label window's delegate, which is how the choice made there gets back to
  // the card.
  EXPECT_EQ(labels->delegate(), controller.data());
  EXPECT_EQ(labels->cardData(), controller->model()->card);
  EXPECT_TRUE(labels->selectedTagIds().isEmpty());
  // The labels are loaded from the service, so no row can be clicked until both have arrived.
  ASSERT_TRUE(testsupport::spinUntil([&] { return labels->tags().size() == 2; }, 15000));
  QList<qint64> ticked;
  // Ids are gathered in the order of the clicks, and the saved list is compared with them in that
  // same order.
  for (int row = 0; row < 2; ++row) {
    labels->tableViewClickedRow(row);
    ticked << *labels->shownTags().at(row)->tagId;
  }
  testsupport::saveSnapshot(controller->tagWindowController(), QStringLiteral("CardWindow-labels-en"));
  labels->onDoneButton();
  ASSERT_TRUE(serviceCardBecomes([&](const QJsonObject& card) {
    QList<qint64> saved;
    for (const QJsonValue& id : card.value("tagIds").toArray()) saved << id.toInteger();
    return saved == ticked;
  }));
  // After the save the controller lets go of the label window, so the getter turns null and not
  // merely invisible. The label view controller stays and is used again below.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !controller->tagWindowController(); }, 15000));
  ASSERT_EQ(controller->myView()->boardTags().size(), 2);
  EXPECT_EQ(controller->myView()->boardTags().at(0)->tagId, ticked.at(0));

  // The same labels again close the window without a request.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->clearRequests();
  controller->handleUIEvent(BoardCardUIEventChooseTags, QVariant());
  ASSERT_TRUE(controller->tagWindowController()->isVisible());
  // On reopening, the labels saved on the card are already ticked, in their saved order.
  EXPECT_EQ(labels->selectedTagIds(), ticked);
  // Calls the delegate method directly with the labels the card already has. The choice equals the
  // saved one, so the window closes without an edit request.
  controller->boardTagSettingSelectTags(controller->myView()->boardTags(), labels);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card/edit")).isEmpty());
  EXPECT_FALSE(controller->tagWindowController());
}

TEST_F(CardWindowActionsTest, ForwardingSendsTheCardToTheChosenChats) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  controller->handleUIEvent(BoardCardUIEventShare, QVariant());
  ChooseContactViewController* chooser = controller->shareViewController();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(controller->shareWindowController()->isVisible());
  EXPECT_EQ(chooser->chooseType, 2);
  EXPECT_FALSE(chooser->allowEmptySelection);
  // The chooser fills itself asynchronously; the selection is set only after a load has finished.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chooser->loadCount() > 0; }, 15000));
  chooser->selectedContacts = {choose::Entry(Contact::readByAccountName(QStringLiteral("bob")))};
  chooser->okBtnAction();
  // The window closes on confirmation, without waiting for the service to accept the share.
  EXPECT_FALSE(controller->shareWindowController()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !emulator->control("board.state").toObject().value("shares").toArray().isEmpty(); }, 15000));
  const QJsonObject share = emulator->control("board.state").toObject().value("shares").toArray().first().toObject();
  // The share is addressed to bob's own message box topic, which is built from his account name.
  EXPECT_EQ(share.value("topic").toString(), "user/bob/MessageBox");
  EXPECT_EQ(share.value("cardId").toInteger(), cardId);
}

TEST_F(CardWindowActionsTest, ARefusedTitleSaveShowsItsAlertAndRefreshesNothing) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::PostedNotifications posted({foundation::kReloadCardInKanbanNotification});
  // Arms one refusal for this operation. It is used up by the first save, so the same save further
  // down goes through.
  emulator->control("board.refuseNext", {{"op", "PUT /card/edit"}, {"status", 2}});
  controller->handleUIEvent(BoardCardUIEventTitleChangedReload, QStringLiteral("Renamed"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alertUp(); }, 15000));
  EXPECT_EQ(upText(), localized(texts::kUnknownErrorKey));
  // The old title at the service and the empty notification list together show that a refused save
  // changes nothing and tells nobody.
  EXPECT_EQ(serviceCard().value("title").toString(), "Plan the launch");
  EXPECT_TRUE(posted.entries.isEmpty());
  testsupport::closeAlerts();

  // Accepted: the kanban window hears of it and the card is read again.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->clearRequests();
  controller->handleUIEvent(BoardCardUIEventTitleChangedReload, QStringLiteral("Renamed"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 1; }, 15000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return controller->card()->title == "Renamed"; }, 15000));
  // Exactly one detail request since the log was cleared: the reload event reads the card once
  // after an accepted save.
  EXPECT_EQ(emulator->requests(path("card/detail")).size(), 1);
}

TEST_F(CardWindowActionsTest, TheCoverPickerOpensThroughItsSeamAndAFailedSaveIsShown) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Not registered: the user is told, nothing opens.
  controller->handleUIEvent(BoardCardUIEventChooseStyle, QVariant());
  // With no hook to build the picker, the message is the "not available" text with the picker's
  // title filled in.
  EXPECT_EQ(upText(),
            foundation::shownFormat(localized(texts::kNotAvailableKey), localized(texts::kCardPatternTitleKey)));
  EXPECT_FALSE(controller->cardStyleWindowController());
  testsupport::closeAlerts();

  BoardCardViewController::CardStyleCallbacks callbacks;
  QList<QString> covers;
  // Keeps a copy of the callbacks the controller passes in, so the test can play the picker and
  // press save or close itself. A plain widget stands in for its content.
  BoardCardViewController::hooks().makeCardStyle = [&](BoardCardViewController*, const auto& given) {
    callbacks = given;
    return new QWidget;
  };
  // Logs the cover passed with each refresh, so the list shows both how often the picker was
  // updated and with what.
  BoardCardViewController::hooks().updateCardStyle = [&](QWidget*, const QList<CardAttachItemPtr>&,
                                                         const QString& cover) { covers << cover; };
  controller->handleUIEvent(BoardCardUIEventChooseStyle, QVariant());
  ASSERT_TRUE(controller->cardStyleWindowController());
  EXPECT_TRUE(controller->cardStyleWindowController()->isVisible());
  EXPECT_EQ(covers.size(), 1);
  ASSERT_TRUE(callbacks.saveBtnPressed);

  testsupport::PostedNotifications posted({foundation::kReloadCardInKanbanNotification});
  callbacks.saveBtnPressed(QStringLiteral("5"));
  ASSERT_TRUE(serviceCardBecomes([](const QJsonObject& card) { return card.value("coverObject") == "5"; }));
  // Opening gave the first refresh and the save must give at least one more. The bound is open
  // because the card may refresh the picker more than once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 1 && covers.size() >= 2; }, 15000));
  EXPECT_EQ(covers.last(), "5");

  // The refused save of "6" must raise an alert and leave "5" at the service.
  emulator->control("board.refuseNext", {{"op", "PUT /card/edit"}, {"status", 0}});
  callbacks.saveBtnPressed(QStringLiteral("6"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alertUp(); }, 15000));
  EXPECT_EQ(upText(), localized(texts::kUnknownErrorKey));
  EXPECT_EQ(serviceCard().value("coverObject").toString(), "5");
  // A failed save leaves the picker open; it is this callback that hides the window.
  callbacks.closeWindowCompletion();
  EXPECT_FALSE(controller->cardStyleWindowController()->isVisible());
}

// bob renames the card; the service pushes the event on alice's socket and her open window shows
// the new title.
TEST_F(CardWindowActionsTest, AChangeByTheOtherPersonReachesTheOpenWindow) {
  // The web socket and the recording receivers are set up before the system starts and alice signs
  // in, so her connection is made with them in place.
  useWebSocket();
  useRecordingReceiver();
  useRecordingRetained();
  DNMRIMSystem::defaultIMSystem().start();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  const auto socket = std::dynamic_pointer_cast<BVSocketServicer>(
      DNMRIMSystem::defaultIMSystem().getSocketServicer(QStringLiteral("alice")));
  ASSERT_TRUE(socket);
  // Both ends must agree: the client reports connected and the service counts an open connection
  // for alice. If bob edited earlier, his change could be pushed before anyone was listening.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return socket->sessionStatusCode() == BVSocketServicer::kStatusConnected &&
               emulator->control("ws.connections", {{"account", "alice"}}).toObject().value("open").toInt() > 0;
      },
      15000));
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());

  // The edit goes straight to the service in bob's name and past alice's controller. Apart from
  // the ids, only the title carries a value.
  const QJsonObject reply = as("bob", [&](const QVariant& uid, const QString& token, api::DataCompletion done) {
    api::BoardCalls::instance().board_editCardWithUserID(
        uid, QStringLiteral("bob"), token, kanbanId, std::nullopt, cardId, QStringLiteral("Bob's plan"), std::nullopt,
        QString(), std::nullopt, {}, {}, std::nullopt, QString(), QVariant(), std::move(done));
  });
  ASSERT_EQ(reply.value("status").toInt(), 1);
  // Nothing in the test tells alice's window to reload, so the new title can only arrive through
  // the pushed event.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return controller->myView()->cardTitle() == QStringLiteral("Bob's plan"); }, 15000));
}

TEST_F(CardWindowActionsTest, AssigneesChosenAmongTheRoomsPeopleAreSavedOnceAndTheSameChoiceSendsNothing) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::PostedNotifications posted({foundation::kReloadCardInKanbanNotification});
  controller->handleUIEvent(BoardCardUIEventChooseDelegates, QVariant());
  // The window appears only after a wait, so the pointer is tested before its visibility is asked
  // for.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return controller->chooseDelegatesWindowController() &&
               controller->chooseDelegatesWindowController()->isVisible();
      },
      15000));
  ChooseContactViewController* chooser = controller->chooseDelegatesViewController();
  EXPECT_EQ(chooser->chooseType, 1);
  ASSERT_TRUE(chooser->contacts);
  QStringList offered;
  for (const choose::Entry& entry : *chooser->contacts) offered << choose::contactOf(entry)->accountName;
  // Only the two people of the room are offered, in this order, which makes index 1 below bob.
  EXPECT_EQ(offered, (QStringList{"alice", "bob"}));
  EXPECT_TRUE(chooser->selectedContacts.isEmpty());
  chooser->selectedContacts = {chooser->contacts->at(1)};
  chooser->okBtnAction();
  // The service stores assignees as user ids, while the view resolves them to contacts with
  // account names.
  ASSERT_TRUE(serviceCardBecomes(
      [&](const QJsonObject& card) { return card.value("delegates").toArray() == QJsonArray{idOf("bob")}; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 1; }, 15000));
  ASSERT_EQ(controller->myView()->delegates().size(), 1);
  EXPECT_EQ(controller->myView()->delegates().first()->accountName, "bob");
  // Its window went with the confirmation; the chooser stays for the next one.
  EXPECT_FALSE(controller->chooseDelegatesWindowController());

  ASSERT_TRUE(testsupport::drainWithNetwork());
  emulator->clearRequests();
  controller->handleUIEvent(BoardCardUIEventChooseDelegates, QVariant());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return controller->chooseDelegatesWindowController() &&
               controller->chooseDelegatesWindowController()->isVisible();
      },
      15000));
  EXPECT_EQ(controller->chooseDelegatesViewController(), chooser);
  // The reused chooser opens with bob already selected, so confirming straight away repeats the
  // saved choice and must send no edit.
  ASSERT_EQ(chooser->selectedContacts.size(), 1);
  chooser->okBtnAction();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(path("card/edit")).isEmpty());
}

TEST_F(CardWindowActionsTest, ANewChecklistItemReachesTheViewAndAnEmptyTitleSendsNothing) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  testsupport::PostedNotifications posted({foundation::kReloadCardInKanbanNotification});
  emulator->clearRequests();
  // The log is read without a filter, so an empty title must cause no request of any kind, not
  // merely no create request.
  controller->createNewTodo(QString());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests().isEmpty());

  // The detail cell shows the new item at once and asks for it; the service's version replaces it.
  controller->myView()->mainCell()->checklistTableView->createTodoInLocal(QStringLiteral("Print the flyers"));
  controller->createNewTodo(QStringLiteral("Print the flyers"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 1; }, 15000));
  const QJsonArray items = serviceCard().value("checklist").toArray();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.first().toObject().value("title").toString(), "Print the flyers");
  bool shown = false;
  for (const CardTodoPtr& todo : controller->myView()->mainCell()->checklist())
    shown |= todo->title == "Print the flyers" && todo->itemId == items.first().toObject().value("itemId").toInteger();
  EXPECT_TRUE(shown);

  // A new position is saved without telling the kanban window.
  auto item = CardTodo::initWithData(items.first().toObject());
  controller->setTodoPosition(item, 9.5);
  ASSERT_TRUE(serviceCardBecomes([](const QJsonObject& card) {
    return card.value("checklist").toArray().first().toObject().value("position").toDouble() == 9.5;
  }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The count is still the 1 from creating the item; the drain before it gives a second
  // notification time to arrive.
  EXPECT_EQ(posted.entries.size(), 1);
}

// Each checklist change shows at once; when the service refuses it, the open card takes it back:
// nothing refused stays shown as done.
TEST_F(CardWindowActionsTest, RefusedChecklistChangesAreTakenBackOnScreen) {
  openCard();
  ASSERT_TRUE(testsupport::drainWithNetwork());
  CardCheckListView* list = controller->myView()->mainCell()->checklistTableView;
  const auto shown = [&] { return list->checklistTitles(); };
  list->createTodoInLocal(QStringLiteral("Print the flyers"));
  controller->createNewTodo(QStringLiteral("Print the flyers"));
  // Waits for the item to get its id, which marks the service's version. Ticking, renaming and
  // removing all need an item the service knows.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<CardTodoPtr>& items = list->checklist();
        return items.size() == 1 && items.first()->itemId;
      },
      15000));
  // Keeps the shared record itself, so later steps can tell whether the list holds this same
  // object or another with an equal title.
  const CardTodoPtr item = list->checklist().first();

  // A new item.
  emulator->control("board.refuseNext", {{"op", "POST /card/checklist/item"}, {"status", 0}});
  list->createTodoInLocal(QStringLiteral("Buy tape"));
  controller->createNewTodo(QStringLiteral("Buy tape"));
  // Checked without a wait: the new item shows before the service has answered. The refusal then
  // removes only that item and leaves the first.
  EXPECT_EQ(shown(), (QStringList{"Print the flyers", "Buy tape"}));
  EXPECT_TRUE(testsupport::spinUntil([&] { return shown() == QStringList{"Print the flyers"}; }, 15000));

  // Ticking it.
  emulator->control("board.refuseNext", {{"op", "PUT /card/checklist/item"}, {"status", 0}});
  list->tapCheckBoxAtIndexPath(0);
  // Ticking changes the record in place, so it shows through the pointer kept earlier.
  EXPECT_TRUE(item->checked);
  EXPECT_TRUE(testsupport::spinUntil([&] { return !list->checklist().first()->checked; }, 15000));

  // Renaming it: the former record comes back, id and all.
  emulator->control("board.refuseNext", {{"op", "PUT /card/checklist/item"}, {"status", 0}});
  controller->editTodo(item, QStringLiteral("Print the posters"));
  list->editTodoInLocal(QStringLiteral("Print the posters"), 0);
  EXPECT_EQ(shown(), QStringList{"Print the posters"});
  // Compares pointers, not titles. The local rename put another record in the list, and the
  // refusal must bring back the original object with its id.
  EXPECT_TRUE(testsupport::spinUntil([&] { return list->checklist().first() == item; }, 15000));
  EXPECT_EQ(shown(), QStringList{"Print the flyers"});

  // Removing it.
  emulator->control("board.refuseNext", {{"op", "DELETE /card/checklist/item"}, {"status", 0}});
  // The list's own delete both hides the item and sends the request, so no controller call is
  // needed here, unlike creating and renaming.
  list->deleteTodo(item);
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_TRUE(testsupport::spinUntil([&] { return shown() == QStringList{"Print the flyers"}; }, 15000));
  // The service still holds the one item, unchanged.
  const QJsonArray items = serviceCard().value("checklist").toArray();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items.first().toObject().value("title").toString(), "Print the flyers");
  EXPECT_EQ(items.first().toObject().value("checked").toInt(), 0);
}

}  // namespace
