// Deleting from the safe-box window with the real model: one item from its menu goes without a
// question and the list reloads; the marked items go only after the confirmation, with the
// server asked first when the account holds a key, and a failed server call keeps them.
#include "SafeboxWindowFixture.h"

#include <QJsonArray>

#include "OpenAlerts.h"
#include "core/crypto/HashKey.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using namespace safeboxwindowtest;

class SafeboxViewControllerDeleteTest : public SafeboxViewControllerTest {
 protected:
  // Alerts are closed first, while the window and everything else the base class takes down still
  // exist.
  void TearDown() override {
    testsupport::closeAlerts();
    SafeboxViewControllerTest::TearDown();
  }
  // The account's safe-box key, and its token for the service.
  void holdKey() {
    // Afterwards the account has both things the deletion on the server needs: the key in its
    // database and a token issued for the same name. An ASSERT inside the lambda leaves only the
    // lambda, though the test is still marked as failed.
    const auto queue = DataBaseManager::instance().getDBQueue();
    ASSERT_TRUE(queue && queue->inDatabase([](database::Connection& db) {
      ASSERT_TRUE(HashKey::setSafeboxHashKey(QString(64, QLatin1Char('a')), 17, 1700000000000.0, db));
    }));
    const QString jwt = emulator->control("issueJwt", {{"name", "alice"}}).toString();
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, "alice"));
  }
  // Marks the rows by their check boxes.
  static void mark(SafeboxViewController* view, const QList<int>& rows) {
    SafeboxTableView* list = view->tableView();
    for (int row : rows) {
      SafeboxTableCellView* cell = list->cellForRow(row);
      ASSERT_TRUE(cell);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell->selectButtonRect(list->rowRect(row)).center());
    }
  }
  // The messages as the window holds them, from the top row down.
  static QStringList texts(const SafeboxViewController* view) {
    QStringList shown;
    for (const SafeBoxMessagePtr& item : view->keepDatas()) shown << item->getMessageString();
    return shown;
  }
};

TEST_F(SafeboxViewControllerDeleteTest, OneItemFromItsMenuGoesWithoutAQuestion) {
  storeEveryKind();
  SafeboxViewController* view = show();
  // Taken before the deletion, because afterwards the item is no longer in the list to be asked
  // for its path.
  const QString file = view->keepDatas()[3]->filePath();
  ASSERT_TRUE(QFile::exists(file));
  QMenu* menu = view->itemMenu(view->keepDatas()[3]);
  // The action is picked by position, so its name is checked first; a changed menu then stops the
  // test here and no other action is triggered.
  ASSERT_EQ(menu->actions()[3]->data().toString(), QStringLiteral("item_msg_delete"));
  // Read before the trigger, so that the wait below ends only with a load started by the deletion
  // and not with an earlier one.
  const int loads = view->loadCount();
  menu->actions()[3]->trigger();
  delete menu;
  EXPECT_FALSE(testsupport::upConfirm(view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->loadCount() > loads && !view->isLoading(); }));
  // The five kinds that remain, in their old order; the fourth item is the one that went.
  EXPECT_EQ(kinds(view), (QList<int>{0, 2, 6, 3, 0}));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(view->toasts().isEmpty());
}

TEST_F(SafeboxViewControllerDeleteTest, MarkedItemsGoAfterTheConfirmationAndTheServer) {
  holdKey();
  // The last argument decides both the place and the key: 3 is shown on top, and the items stored
  // with 2 and 1 are known to the server as K2 and K1.
  store(SafeBoxMessage::kKindText, {{"msg", "keep me"}}, 3);
  store(SafeBoxMessage::kKindText, {{"msg", "drop one"}}, 2);
  store(SafeBoxMessage::kKindText, {{"msg", "drop two"}}, 1);
  SafeboxViewController* view = show();
  // Enters selection mode without marking the item it was called on, as the count of two after
  // marking two rows shows.
  view->onChoose(view->keepDatas()[0]);
  mark(view, {2, 1});
  ASSERT_EQ(view->selectedItems().size(), 2);

  // Cancel keeps everything and stays in selection mode.
  view->onMultiSelectDeleteButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(view) != nullptr; }));
  EXPECT_EQ(testsupport::confirmText(view),
            BundleEx::localizedStringForKey("This action will delete the selected items? Do you want to continue?"));
  // Answer 1 is Cancel and 0 goes ahead. The drain after it gives a deletion started by mistake
  // the time to show.
  ASSERT_TRUE(testsupport::answerConfirm(view, 1));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->keepDatas().size(), 3);
  EXPECT_TRUE(view->selectingMode());

  // Asked again without marking anew, which works because the marks outlive a cancelled question.
  view->onMultiSelectDeleteButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(view) != nullptr; }));
  ASSERT_TRUE(testsupport::answerConfirm(view, 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->toasts().isEmpty() && !view->isLoading(); }, 15000));
  EXPECT_EQ(toastText(view, 0), BundleEx::localizedStringForKey("Delete"));
  // Waited for separately, since the toast may come before the list has been loaded again.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->keepDatas().size() == 1; }));
  EXPECT_EQ(texts(view), QStringList{"keep me"});
  EXPECT_FALSE(view->selectingMode());
  EXPECT_TRUE(view->selectedItems().isEmpty());
  // The server was asked for the two, in the order they were marked.
  const QJsonObject seen = emulator->lastRequest("/api/v5/keep/delete/batch");
  // Row 2 was marked first and holds K1, then row 1 with K2, so the request lists K1 before K2.
  EXPECT_EQ(seen.value("json").toObject().value("keys").toArray(), (QJsonArray{"K1", "K2"}));
}

TEST_F(SafeboxViewControllerDeleteTest, AFailedServerCallKeepsTheMarkedItems) {
  holdKey();
  store(SafeBoxMessage::kKindText, {{"msg", "first"}}, 2);
  store(SafeBoxMessage::kKindText, {{"msg", "second"}}, 1);
  SafeboxViewController* view = show();
  // Set up before the deletion is confirmed, so that the request already meets the broken
  // connection.
  emulator->respond({{"method", "POST"}, {"path", "/api/v5/keep/delete/batch"}, {"drop", true}, {"times", -1}});
  view->onChoose(view->keepDatas()[0]);
  mark(view, {0});
  view->onMultiSelectDeleteButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return testsupport::upConfirm(view) != nullptr; }));
  ASSERT_TRUE(testsupport::answerConfirm(view, 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->toasts().isEmpty(); }, 30000));
  EXPECT_EQ(toastText(view, 0), BundleEx::localizedStringForKey("Delete Fail, try again"));
  // Unlike Cancel, a failed deletion leaves selection mode although the items stay.
  EXPECT_FALSE(view->selectingMode());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(texts(view), (QStringList{"first", "second"}));
  // The window's list and the database are both checked, as the rows could still be shown after
  // the stored items had gone.
  EXPECT_EQ(SafeBoxMessage::listAll().size(), 2);
}

}  // namespace
