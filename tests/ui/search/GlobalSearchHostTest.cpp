// The global search pane in the main window: typing in the chat list's search field shows the
// results over the list, below the field, so the text typed and its clear button stay in sight;
// Escape in the field stops the search of what was typed and lets its answer go.
#include <QLineEdit>
#include <QTest>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "core/engine/IMManager.h"
#include "core/foundation/LargeRelease.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/search/GlobalSearchHost.h"
#include "ui/search/SearchViewController.h"
#include "ui/shell/MainWindowController.h"

namespace {

class GlobalSearchHostTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    IMManager::instance();
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
  }
  void TearDown() override {
    MainViewController::setGlobalSearch({});
    window.reset();
    testsupport::drain();
    MainViewController::resetHooksForTesting();
    recordtest::SignedInTest::TearDown();
  }
  void showWindow() {
    globalsearchhost::install();
    view = new MainViewController;
    window = std::make_unique<MainWindowController>(view);
    window->resize(1100, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  MainViewController* view = nullptr;
  std::unique_ptr<MainWindowController> window;
};

TEST_F(GlobalSearchHostTest, TheResultsShowBelowTheSearchFieldTheTextIsTypedIn) {
  showWindow();
  if (HasFatalFailure()) return;
  ChatListViewController* list = view->chatListViewController();
  ASSERT_TRUE(list);
  QLineEdit* field = list->searchTextField();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("al"));
  QWidget* container = view->leftListContainerView();
  QWidget* pane = nullptr;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    pane = container->findChild<QWidget*>(QStringLiteral("globalSearchPane"));
    return pane && pane->isVisible();
  })) << "no results pane";
  const int fieldBottom = field->mapTo(container, QPoint(0, field->height())).y();
  EXPECT_GE(pane->geometry().top(), fieldBottom) << "the results cover the search field";
  EXPECT_EQ(pane->geometry().bottom(), container->rect().bottom());
  EXPECT_EQ(pane->width(), container->width());
  testsupport::saveSnapshot(window.get(), QStringLiteral("global-search-in-main-window"));
}

// A word every message holds, typed and then cancelled with Escape before its answer comes: the
// search stops (no answer of the word is built, so none is let go either) and the pane, hidden,
// keeps no chat of it. The field's clear() is no edit, so the pane is told only that it closes.
TEST_F(GlobalSearchHostTest, EscapeStopsTheSearchOfTheTypedWordAndKeepsNoAnswerOfIt) {
  // Far more matches than a search reads before Escape comes, and a large answer when built.
  constexpr int kMessages = 60000;
  inDB([](database::Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, user_id, friend, "
                                        "favorite, block, mute) VALUES ('mia', 'Mia', 71, 1, 0, 0, 0)")));
    const qint64 contact = db.lastInsertRowId();
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, show, "
                                                "last_update_time) VALUES (?, 0, -1, 1, 1600000000)"),
                                 {contact}));
    const qint64 room = db.lastInsertRowId();
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, status, "
                       "owner, msg) SELECT ?, 0, 1, 10 + i, 10 + i, 1, 2, 'mia', '{\"msg\":\"message ' || i || "
                       "'\"}' FROM n"),
        {kMessages, room}));
  });
  showWindow();
  if (HasFatalFailure()) return;
  ChatListViewController* list = view->chatListViewController();
  ASSERT_TRUE(list);
  QLineEdit* field = list->searchTextField();
  field->setFocus();
  ASSERT_TRUE(testsupport::drain());
  largerelease::take();

  QTest::keyClicks(field, QStringLiteral("message"));
  SearchViewController* search = globalsearchhost::searchViewControllerOf(view);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->searchText(), QStringLiteral("message"));
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_TRUE(field->text().isEmpty());
  ASSERT_TRUE(testsupport::drain({}, 60000));

  QWidget* pane = view->leftListContainerView()->findChild<QWidget*>(QStringLiteral("globalSearchPane"));
  ASSERT_TRUE(pane);
  EXPECT_FALSE(pane->isVisible());
  EXPECT_TRUE(search->sections()[globalsearch::kChats].isEmpty()) << "the answer was applied after Escape";
  for (const SearchViewController::Row& row : search->rows())
    EXPECT_FALSE(row.result.isRoomOrGroup()) << "a row keeps a chat of the answer";
  EXPECT_EQ(search->shownRecordCount(), 0);
  EXPECT_FALSE(largerelease::take()) << "the search read on to its answer instead of stopping";

  // Typing again searches as before.
  bool applied = false;
  QObject::connect(search, &SearchViewController::chatResultsApplied, search,
                   [&](const QString& text) { applied = applied || text == QStringLiteral("message 7"); });
  QTest::keyClicks(field, QStringLiteral("message 7"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return applied; }, 60000));
  ASSERT_EQ(search->sections()[globalsearch::kChats].size(), 1);
}

}  // namespace
