// The published list of alice's kanbans: its order, the age line and backgrounds, unseen activity
// and the notification of its change, favourites on the emulator, and the reload flag, which
// never stays set when no request went out or a reply failed.
#include "BoardMeModelFixture.h"
#include "NotificationCount.h"
#include "core/foundation/NotificationNames.h"

namespace boardmetest {
namespace {

TEST_F(BoardMeModelTest, FavouritesComeFirstThenTheLatestActivity) {
  script(QStringLiteral("GET"), allPath(), fixture(QStringLiteral("me-sorting.json")));
  ASSERT_TRUE(load());
  // The kanban without a title and a room is left out; one with a title but no room is kept.
  EXPECT_EQ(titles(),
            (QStringList{"Newer favourite", "Older favourite", "Busy", "Odd background", "Without a room", "Quiet"}));
  const BoardMeModel::ItemList list = items();
  EXPECT_TRUE(list.at(0)->favorite);
  EXPECT_FALSE(list.at(2)->favorite);
  EXPECT_EQ(list.at(2)->lastLogTimeNumber(), 5000000);
  EXPECT_EQ(list.at(2)->subString(), QStringLiteral("Updated age 5000"));
  EXPECT_EQ(list.at(5)->lastLogTimeNumber(), 0);
  EXPECT_EQ(list.at(5)->subString(), QStringLiteral(""));
  // Backgrounds 1 and 14 have pictures; 0 and one past the table have none.
  EXPECT_FALSE(list.at(0)->bgImage.isNull());
  EXPECT_FALSE(list.at(2)->bgImage.isNull());
  EXPECT_TRUE(list.at(1)->bgImage.isNull());
  EXPECT_TRUE(list.at(3)->bgImage.isNull());
  const QStringList names = imageNames();
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"wallpaper_00", "wallpaper_19"}));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(askedRoomIds().isEmpty());
}

TEST_F(BoardMeModelTest, TheBackgroundTableHasTwentyOnePlaces) {
  const QList<QPair<qint64, QString>> table = {
      {0, QString()},       {1, "wallpaper_00"},  {2, "wallpaper_01"},  {7, "wallpaper_06"},  {8, "wallpaper_16"},
      {10, "wallpaper_18"}, {11, "wallpaper_07"}, {13, "wallpaper_09"}, {14, "wallpaper_19"}, {15, "wallpaper_10"},
      {20, "wallpaper_15"}, {21, QString()},      {-1, QString()}};
  for (const auto& [index, name] : table) EXPECT_EQ(BoardMeCellItem::backgroundImageName(index), name) << index;
}

TEST_F(BoardMeModelTest, UnseenActivityIsToldByRoomAndItsChangeIsPostedOnce) {
  testsupport::NotificationCount updates(foundation::kBoardDataUpdateNotification);
  EXPECT_FALSE(model->haveNewActivityKanban());  // nothing published yet

  script(QStringLiteral("GET"), allPath(), fixture(QStringLiteral("me-activity-unread.json")), 2);
  ASSERT_TRUE(load());
  EXPECT_TRUE(model->haveNewActivityKanban());
  EXPECT_EQ(updates.count(), 1);
  // The room's first kanban was seen; its second was not.
  EXPECT_TRUE(model->haveNewActivityKanbanByRoomID(QStringLiteral("9601")));
  EXPECT_TRUE(model->haveNewActivityKanbanByRoomID(QStringLiteral("9602")));   // never opened
  EXPECT_FALSE(model->haveNewActivityKanbanByRoomID(QStringLiteral("9603")));  // no activity at all
  EXPECT_FALSE(model->haveNewActivityKanbanByRoomID(QStringLiteral("9999")));
  EXPECT_FALSE(model->haveNewActivityKanbanByRoomID(QString()));

  // The same state again posts nothing.
  ASSERT_TRUE(load());
  ASSERT_TRUE(settle());
  EXPECT_EQ(updates.count(), 1);

  // The last unseen kanban read: posted again.
  script(QStringLiteral("GET"), allPath(), fixture(QStringLiteral("me-activity-read.json")));
  ASSERT_TRUE(load());
  EXPECT_FALSE(model->haveNewActivityKanban());
  EXPECT_FALSE(model->haveNewActivityKanbanByRoomID(QStringLiteral("9601")));
  EXPECT_EQ(updates.count(), 2);

  // An empty list is a list: nothing unseen, nothing changed.
  script(QStringLiteral("GET"), allPath(), {{"status", 1}, {"data", QJsonArray()}});
  ASSERT_TRUE(load());
  ASSERT_TRUE(model->kanbanDatas().has_value());
  EXPECT_TRUE(model->kanbanDatas()->isEmpty());
  EXPECT_FALSE(model->haveNewActivityKanban());
  ASSERT_TRUE(settle());
  EXPECT_EQ(updates.count(), 2);
}

TEST_F(BoardMeModelTest, TheListIsAnsweredOnTheGuiThreadOnly) {
  script(QStringLiteral("GET"), allPath(), fixture(QStringLiteral("me-activity-unread.json")));
  ASSERT_TRUE(load());
  auto answers = std::make_shared<std::atomic<int>>(-1);
  platform::DispatchQueue::global()->async(
      [answers, model = model] { *answers = model->haveNewActivityKanbanByRoomID(QStringLiteral("9602")) ? 1 : 0; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers->load() >= 0; }));
  EXPECT_EQ(answers->load(), 0);
  EXPECT_TRUE(model->haveNewActivityKanbanByRoomID(QStringLiteral("9602")));
}

TEST_F(BoardMeModelTest, AFavouriteMovesItsKanbanFirstAndTheListIsLoadedAgain) {
  const qint64 first = seed(QStringLiteral("alice"), QStringLiteral("4301"), QStringLiteral("First"));
  seed(QStringLiteral("alice"), QStringLiteral("4302"), QStringLiteral("Second"));
  ASSERT_TRUE(load());
  // The second has the later activity.
  ASSERT_EQ(titles(), (QStringList{"Second", "First"}));
  emulator->clearRequests();

  model->addKanbanToFavorite(first);
  ASSERT_TRUE(testsupport::spinUntil([&] { return titles() == QStringList{"First", "Second"}; }, 20000));
  EXPECT_TRUE(items().first()->favorite);
  EXPECT_TRUE(items().first()->data->favorite);
  ASSERT_TRUE(emulator->waitForRequests(allPath(), 1));
  ASSERT_TRUE(settle());
  const QJsonObject favorites =
      emulator->control(QStringLiteral("board.state")).toObject().value("favorites").toObject();
  EXPECT_EQ(favorites.value(QString::number(aliceId)).toArray(), (QJsonArray{first}));
  // The reloaded list says the same.
  EXPECT_EQ(titles(), (QStringList{"First", "Second"}));
  EXPECT_TRUE(items().first()->favorite);
  EXPECT_EQ(loadings, (QList<bool>{true, false}));

  model->deleteKanbanFromFavorite(first);
  ASSERT_TRUE(testsupport::spinUntil([&] { return titles() == QStringList{"Second", "First"}; }, 20000));
  ASSERT_TRUE(emulator->waitForRequests(allPath(), 2));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(items().last()->favorite);
  EXPECT_TRUE(emulator->control(QStringLiteral("board.state"))
                  .toObject()
                  .value("favorites")
                  .toObject()
                  .value(QString::number(aliceId))
                  .toArray()
                  .isEmpty());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(BoardMeModelTest, ARefusedFavouriteShowsItsErrorAndChangesNothing) {
  const qint64 first = seed(QStringLiteral("alice"), QStringLiteral("4401"), QStringLiteral("First"));
  ASSERT_TRUE(load());
  emulator->clearRequests();
  script(QStringLiteral("POST"), kanbanPath(QStringLiteral("/favorite")), {{"status", 5}, {"message", "no"}});
  model->addKanbanToFavorite(first);
  ASSERT_TRUE(testsupport::spinUntil([&] { return loadings.size() == 2; }, 20000));
  EXPECT_EQ(loadings, (QList<bool>{true, false}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors, QStringList{DNMRBaseModel::getErrorMsgWithObj(QVariant(5))});
  ASSERT_TRUE(settle());
  EXPECT_FALSE(items().first()->favorite);
  EXPECT_TRUE(emulator->requests(allPath()).isEmpty());  // no reload after a refusal

  // No id: nothing at all.
  model->addKanbanToFavorite(std::nullopt);
  ASSERT_TRUE(settle());
  EXPECT_EQ(loadings.size(), 2);
  EXPECT_EQ(emulator->requests(kanbanPath(QStringLiteral("/favorite"))).size(), 1);
}

TEST_F(BoardMeModelTest, TheReloadFlagClearsWhenNothingIsSent) {
  // Another account's model sends nothing while alice is signed in.
  const BoardMeModel::Ptr other = BoardMeModel::create(QStringLiteral("bob"));
  other->getMyBoardsFromServer();
  EXPECT_FALSE(other->gettingData());

  // Without a token nothing is sent either, and the flag does not stay.
  ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKeyChainPassword(
      QStringLiteral(""), AccountPreferenceManager::kToken, QStringLiteral("alice")));
  model->getMyBoardsFromServer();
  EXPECT_FALSE(model->gettingData());
  model->addKanbanToFavorite(7);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/v2/kanban/")).isEmpty());
  EXPECT_TRUE(loadings.isEmpty());  // no loading mask that would never end

  // With the token back, the next call goes out.
  ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKeyChainPassword(
      tokenOf(QStringLiteral("alice")), AccountPreferenceManager::kToken, QStringLiteral("alice")));
  ASSERT_TRUE(load());
  EXPECT_EQ(emulator->requests(allPath()).size(), 1);
}

TEST_F(BoardMeModelTest, TheReloadFlagClearsAfterAFailedReplyAndTheListStays) {
  seed(QStringLiteral("alice"), QStringLiteral("4501"), QStringLiteral("Kept"));
  ASSERT_TRUE(load());
  const int published = publishes;
  const QList<QJsonObject> failures = {
      {{"method", "GET"}, {"path", allPath()}, {"json", QJsonObject{{"status", 0}, {"message", "busy"}}}},
      {{"method", "GET"}, {"path", allPath()}, {"json", QJsonObject{{"status", 1}, {"data", "not a list"}}}},
      {{"method", "GET"}, {"path", allPath()}, {"status", 500}, {"json", QJsonObject{{"status", 0}}}},
      // The transport tries a dropped connection again: every try is dropped.
      {{"method", "GET"}, {"path", allPath()}, {"drop", true}, {"times", -1}},
  };
  for (const QJsonObject& failure : failures) {
    emulator->respond(failure);
    const qsizetype asked = emulator->requests(allPath()).size();
    model->getMyBoardsFromServer();
    ASSERT_TRUE(emulator->waitForRequests(allPath(), static_cast<int>(asked) + 1));
    ASSERT_TRUE(settle()) << QJsonDocument(failure).toJson().toStdString();
    EXPECT_FALSE(model->gettingData());
  }
  emulator->control(QStringLiteral("clearResponses"));
  EXPECT_EQ(publishes, published);
  EXPECT_EQ(titles(), QStringList{"Kept"});
  EXPECT_GE(emulator->requests(allPath()).size(), 1 + failures.size());
  // Cleared, so the next call goes out and publishes.
  ASSERT_TRUE(load());
}

// Calls while a load is on its way are folded into one more load once it lands: the list may
// have changed since the first was asked.
TEST_F(BoardMeModelTest, CallsWhileALoadIsInFlightAskOnceMoreAfterIt) {
  seed(QStringLiteral("alice"), QStringLiteral("4601"), QStringLiteral("Only"));
  emulator->respond({{"method", "GET"}, {"path", allPath()}, {"hold", "list"}});
  model->getMyBoardsFromServer();
  ASSERT_TRUE(emulator->waitForRequests(allPath(), 1));
  model->getMyBoardsFromServer();
  platform::DispatchQueue::global()->async([model = model] { model->getMyBoardsFromServer(); });
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(model->gettingData());
  emulator->control(QStringLiteral("release"), {{"name", "list"}});
  ASSERT_TRUE(settle());
  EXPECT_EQ(emulator->requests(allPath()).size(), 2);
  EXPECT_FALSE(model->gettingData());
  EXPECT_EQ(titles(), QStringList{"Only"});
}

}  // namespace
}  // namespace boardmetest
