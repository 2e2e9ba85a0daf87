// The main window's card windows as the application wires them: a card asked for from the kanban
// window or a chat's card message opens in a window holding the real card window controller,
// which loads the card; asking again reuses it; the controller's close request closes the window
// and forgets it; a new card asked for from a list gets the typed text as its title.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "app/CardWindowWiring.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "ui/kanban/BoardCardViewController.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

class CardWindowWiringTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    MainViewController::resetHooksForTesting();
    MainViewController::FeatureWindows features;
    app::cardWindowContent(features);
    MainViewController::setFeatureWindows(features);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    room = QStringLiteral("%1-%2").arg(prefs.getAccountID("alice")).arg(prefs.getAccountID("bob"));
    const QJsonObject ids = emulator
                                ->control("board.seed", {{"owner", "alice"},
                                                         {"roomId", room},
                                                         {"boards", QJsonArray{"Todo"}},
                                                         {"cards", QJsonArray{QJsonObject{{"title", "Plan"}}}}})
                                .toObject();
    cardId = ids.value("cardIds").toArray().at(0).toInteger();
    ASSERT_GT(cardId, 0);
  }
  void TearDown() override {
    if (view) view->featureWindows()->closeAllCardWindow();
    ASSERT_TRUE(testsupport::drainWithNetwork());
    MainViewController::resetHooksForTesting();
    delete view.data();
    EngineTest::TearDown();
  }
  BoardCardViewController* contentOf(const QString& key) const {
    const auto found = view->featureWindows()->cardDicts().constFind(key);
    if (found == view->featureWindows()->cardDicts().cend() || !found->wc) return nullptr;
    return qobject_cast<BoardCardViewController*>(found->wc->contentViewController());
  }
  static void ask(const QVariantMap& request) {
    platform::NotificationCenter::defaultCenter().post(foundation::kShowCardNotification, request);
  }

  QPointer<MainViewController> view;
  QString room;
  qint64 cardId = 0;
};

TEST_F(CardWindowWiringTest, ACardMessageOpensTheCardWhichLoadsAndClosesOnRequest) {
  view = new MainViewController;
  view->show();
  // As a chat's card message asks: the room and the card, the id as the message's number.
  ask({{"D_SHOW_KANBAN_ROOM_ID", room}, {"D_SHOW_KANBAN_CARD_ID", double(cardId)}});
  const QString key = MainFeatureWindows::getCardDictKey(cardId, room);
  // The main window hears the request on the main queue.
  ASSERT_TRUE(testsupport::spinUntil([&] { return contentOf(key) != nullptr; }));
  BoardCardViewController* card = contentOf(key);
  EXPECT_EQ(card->roomId(), room);
  EXPECT_EQ(card->cardId(), cardId);
  ASSERT_TRUE(testsupport::spinUntil([&] { return card->myView()->card() != nullptr; }, 15000));
  EXPECT_EQ(card->myView()->cardTitle(), "Plan");
  CustomTittleWindowController* window = view->featureWindows()->cardDicts().value(key).wc;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

  // Asked again: the same window and controller.
  ask({{"D_SHOW_KANBAN_ROOM_ID", room}, {"D_SHOW_KANBAN_CARD_ID", cardId}});
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(contentOf(key), card);
  EXPECT_EQ(view->featureWindows()->cardDicts().size(), 1);

  card->closeCard();
  EXPECT_FALSE(view->featureWindows()->cardDicts().contains(key));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window || !window->isVisible(); }));
}

TEST_F(CardWindowWiringTest, ANewCardFromAListTakesTheTypedTextAsItsTitle) {
  view = new MainViewController;
  view->show();
  ask({{"D_SHOW_KANBAN_ROOM_ID", room}, {"D_SHOW_KANBAN_PRE_TEXT", "Call the venue"}, {"CreateNew", true}});
  const QString key = MainFeatureWindows::getCardDictKey(std::nullopt, room);
  ASSERT_TRUE(testsupport::spinUntil([&] { return contentOf(key) != nullptr; }));
  BoardCardViewController* card = contentOf(key);
  EXPECT_FALSE(card->cardId());
  ASSERT_TRUE(testsupport::spinUntil([&] { return card->kanban() != nullptr; }, 15000));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_FALSE(card->myView()->editMode());
  EXPECT_EQ(card->myView()->cardTitle(), "Call the venue");
}

}  // namespace
