#pragma once
// Fixture of the card window tests: alice signed in against the emulator (bob and carol exist
// there too), bob known in her database with their one-to-one room, and a kanban of that room on
// the service with two lists, two labels and a card. The card window controller under test sits in
// a custom-title window as the main window puts it; what it tells its opener and the kanban
// window is recorded.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

#include "../../core/kanban/BoardCardModelLoadFixture.h"
#include "OpenAlerts.h"
#include "PostedNotifications.h"
#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "ui/kanban/BoardCardViewController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace cardwindowtest {

class BoardCardViewControllerTest : public cardmodeltest::BoardCardModelTest {
 protected:
  void SetUp() override {
    BoardCardModelTest::SetUp();
    if (HasFatalFailure()) return;
    const ContactPtr bob = storedContact(QStringLiteral("bob"), QStringLiteral("Bob B"), idOf(QStringLiteral("bob")));
    ASSERT_TRUE(bob);
    storedRoom(bob);
    room = pair(QStringLiteral("alice"), QStringLiteral("bob"));
    ids = seed({{"owner", "alice"},
                {"roomId", room},
                {"title", "Launch"},
                {"boards", QJsonArray{"Todo", "Doing"}},
                {"tags", QJsonArray{QJsonObject{{"title", "Urgent"}, {"color", 3}},
                                    QJsonObject{{"title", "Later"}, {"color", 7}}}},
                {"cards", QJsonArray{QJsonObject{{"board", 0}, {"title", "Plan the launch"}}}}});
    ASSERT_TRUE(ids.contains("kanbanId"));
    kanbanId = ids.value("kanbanId").toInteger();
    cardId = at(ids, "cardIds");
  }
  void TearDown() override {
    testsupport::closeAlerts();
    if (window) window->closeWindow();
    delete window.data();
    BoardCardModelTest::TearDown();
  }

  // A controller as the main window makes it: in a resizable window, told the room and the card
  // (none for a new one), loaded, shown.
  BoardCardViewController* openWindow(std::optional<qint64> card) {
    window = new ResizableCustomTittleWindowController(QString());
    window->resize(900, 640);
    controller = new BoardCardViewController;
    QObject::connect(controller, &BoardCardViewController::cardDidClose, controller,
                     [this](std::optional<qint64> id, const QString& roomId) { closes << qMakePair(id, roomId); });
    window->setContentViewController(controller);
    controller->setRoomId(room);
    controller->setBoardId(boardAt(0));
    controller->setCardId(card);
    controller->reloadCard();
    window->show();
    return controller;
  }
  // Opens the card and waits until the view shows it.
  BoardCardViewController* openCard() {
    openWindow(cardId);
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return controller->myView()->card() && controller->card() && !controller->model()->loadingActivityData; },
        15000));
    return controller;
  }

  qint64 boardAt(int index) const { return at(ids, "boardIds", index); }
  qint64 tagAt(int index) const { return at(ids, "tagIds", index); }
  // The card as the service holds it now.
  QJsonObject serviceCard() const {
    const QJsonArray cards = emulator->control("board.state").toObject().value("cards").toArray();
    for (const QJsonValue& card : cards)
      if (card.toObject().value("cardId").toInteger() == cardId) return card.toObject();
    return {};
  }
  // Waits for the service's card to satisfy the test.
  bool serviceCardBecomes(const std::function<bool(const QJsonObject&)>& test) const {
    return testsupport::spinUntil([&] { return test(serviceCard()); }, 15000);
  }
  // The alert or confirmation the controller has up, and its text.
  QString upText() const { return testsupport::confirmText(controller); }
  bool alertUp() const { return testsupport::upConfirm(controller) != nullptr; }
  static QString localized(const QString& key) { return foundation::localized(key); }

  QString room;
  QJsonObject ids;
  qint64 kanbanId = 0;
  qint64 cardId = 0;
  QPointer<ResizableCustomTittleWindowController> window;
  QPointer<BoardCardViewController> controller;
  QList<QPair<std::optional<qint64>, QString>> closes;
};

}  // namespace cardwindowtest
