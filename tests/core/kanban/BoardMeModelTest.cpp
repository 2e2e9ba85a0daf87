// The kanban list of alice against the emulator: titles from the rooms her database knows, the
// default titles asked of the service for the others (one request per load), applied and kept
// in the title cache, and the cache's two-day rule.
#include "BoardMeModelFixture.h"

namespace boardmetest {
namespace {

TEST_F(BoardMeModelTest, LoadNamesKanbansFromTheRoomsTheDatabaseKnowsWithoutAskingTheService) {
  addGroup(4100, QStringLiteral("Design team"));
  addContact(QStringLiteral("bob"), bobId, QStringLiteral("Bob Builder"));
  addContact(QStringLiteral("carol"), carolId, QStringLiteral("Carol Singer"));
  seed(QStringLiteral("alice"), QStringLiteral("4100"), QStringLiteral(""));
  seed(QStringLiteral("alice"), room(aliceId, bobId), QStringLiteral(""));
  // Shared with alice from a room of two others.
  seed(QStringLiteral("bob"), room(bobId, carolId), QStringLiteral(""),
       {QJsonObject{{"account", "alice"}, {"editAuth", 0}}});
  const qint64 roadmap = seed(QStringLiteral("alice"), QStringLiteral("4200"), QStringLiteral("Roadmap"));

  ASSERT_TRUE(load());
  ASSERT_EQ(items().size(), 4);
  EXPECT_EQ(itemOfRoom(QStringLiteral("4100"))->topString, QStringLiteral("Design team"));
  EXPECT_EQ(itemOfRoom(room(aliceId, bobId))->topString, QStringLiteral("Bob Builder"));
  EXPECT_EQ(itemOfRoom(room(bobId, carolId))->topString, QStringLiteral("Bob Builder-Carol Singer"));
  EXPECT_EQ(itemOfRoom(QStringLiteral("4200"))->topString, QStringLiteral("Roadmap"));
  for (const BoardMeCellItemPtr& item : items()) {
    EXPECT_EQ(item->data->displayTitle, item->topString);
    EXPECT_FALSE(item->checkName) << item->topString.toStdString();
  }
  EXPECT_EQ(model->getKanbanTitle(roadmap), QStringLiteral("Roadmap"));
  EXPECT_EQ(model->getKanbanTitle(roadmap + 1000), QStringLiteral(""));
  EXPECT_EQ(model->getKanbanTitle(std::nullopt), QStringLiteral(""));
  ASSERT_TRUE(settle());
  EXPECT_TRUE(askedRoomIds().isEmpty());
}

TEST_F(BoardMeModelTest, UnnamedRoomsAreAskedInOneRequestAndTheirTitlesAppliedAndCached) {
  addContact(QStringLiteral("bob"), bobId, QStringLiteral("Bob Builder"));
  seed(QStringLiteral("alice"), QStringLiteral("777"), QStringLiteral(""));
  // Carol is unknown here: one of the two names is missing.
  seed(QStringLiteral("bob"), room(bobId, carolId), QStringLiteral(""),
       {QJsonObject{{"account", "alice"}, {"editAuth", 0}}});
  const QString shared = room(bobId, carolId);
  script(QStringLiteral("POST"), titlesPath(),
         {{"status", 1},
          {"data", QJsonArray{QJsonObject{{"roomId", "777"}, {"title", "Ops"}},
                              QJsonObject{{"roomId", shared}, {"title", "Bob and Carol"}},
                              QJsonObject{{"roomId", "778"}, {"title", ""}},
                              QJsonObject{{"roomId", 779}, {"title", "x"}}, QStringLiteral("junk")}}});

  ASSERT_TRUE(load());
  ASSERT_FALSE(publishedTitles.isEmpty());
  EXPECT_EQ(publishedTitles.first().value(QStringLiteral("777")), QStringLiteral("Kanban"));
  EXPECT_TRUE(itemOfRoom(QStringLiteral("777"))->checkName);
  EXPECT_TRUE(itemOfRoom(shared)->checkName);

  // The answer replaces the stand-ins once it arrives; the items stay marked.
  ASSERT_TRUE(testsupport::spinUntil([&] { return itemOfRoom(QStringLiteral("777"))->topString == "Ops"; }, 20000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return itemOfRoom(shared)->topString == "Bob and Carol"; }, 20000));
  EXPECT_EQ(itemOfRoom(shared)->data->displayTitle, QStringLiteral("Bob and Carol"));
  EXPECT_TRUE(itemOfRoom(shared)->checkName);
  ASSERT_TRUE(settle());
  const QList<QStringList> asked = askedRoomIds();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(QSet<QString>(asked.first().begin(), asked.first().end()), (QSet<QString>{"777", shared}));

  // Only the well-formed entries are kept.
  const kanban::TitleCache cache = kanban::readTitleCache(QStringLiteral("alice"));
  EXPECT_EQ(QSet<QString>(cache.keyBegin(), cache.keyEnd()), (QSet<QString>{"777", shared}));
  EXPECT_EQ(cache.value(QStringLiteral("777")).title, QStringLiteral("Ops"));
  EXPECT_LE(cache.value(QStringLiteral("777")).date.secsTo(QDateTime::currentDateTime()), 60);
}

TEST_F(BoardMeModelTest, ACachedTitleIsUsedAndOnlyOneTwoDaysOldIsAskedAgain) {
  const QDateTime now = QDateTime::currentDateTime();
  ASSERT_TRUE(kanban::writeTitleCache(QStringLiteral("alice"),
                                      {{QStringLiteral("801"), {QStringLiteral("Yesterday's"), now.addDays(-1)}},
                                       {QStringLiteral("802"), {QStringLiteral("Stale"), now.addDays(-2)}}}));
  seed(QStringLiteral("alice"), QStringLiteral("801"), QStringLiteral(""));
  seed(QStringLiteral("alice"), QStringLiteral("802"), QStringLiteral(""));
  script(QStringLiteral("POST"), titlesPath(),
         {{"status", 1}, {"data", QJsonArray{QJsonObject{{"roomId", "802"}, {"title", "Fresh"}}}}});

  ASSERT_TRUE(load());
  EXPECT_FALSE(itemOfRoom(QStringLiteral("801"))->checkName);
  EXPECT_EQ(itemOfRoom(QStringLiteral("801"))->topString, QStringLiteral("Yesterday's"));
  EXPECT_TRUE(itemOfRoom(QStringLiteral("802"))->checkName);
  ASSERT_TRUE(testsupport::spinUntil([&] { return itemOfRoom(QStringLiteral("802"))->topString == "Fresh"; }, 20000));
  ASSERT_TRUE(settle());
  EXPECT_EQ(askedRoomIds(), (QList<QStringList>{{QStringLiteral("802")}}));
  const kanban::TitleCache cache = kanban::readTitleCache(QStringLiteral("alice"));
  EXPECT_EQ(cache.value(QStringLiteral("801")).title, QStringLiteral("Yesterday's"));
  EXPECT_EQ(cache.value(QStringLiteral("802")).title, QStringLiteral("Fresh"));
  EXPECT_LE(cache.value(QStringLiteral("802")).date.secsTo(now), 0);

  // The next load names it from the refreshed entry without asking.
  ASSERT_TRUE(load());
  EXPECT_EQ(itemOfRoom(QStringLiteral("802"))->topString, QStringLiteral("Fresh"));
  EXPECT_FALSE(itemOfRoom(QStringLiteral("802"))->checkName);
  ASSERT_TRUE(settle());
  EXPECT_EQ(askedRoomIds().size(), 1);
}

TEST_F(BoardMeModelTest, AFailedDefaultTitleReplyLeavesTheStandInsAndTheCache) {
  seed(QStringLiteral("alice"), QStringLiteral("901"), QStringLiteral(""));
  script(QStringLiteral("POST"), titlesPath(), {{"status", 0}, {"message", "refused"}});
  ASSERT_TRUE(load());
  ASSERT_TRUE(settle());
  EXPECT_EQ(askedRoomIds().size(), 1);
  EXPECT_EQ(itemOfRoom(QStringLiteral("901"))->topString, QStringLiteral("Kanban"));
  EXPECT_TRUE(kanban::readTitleCache(QStringLiteral("alice")).isEmpty());
}

}  // namespace
}  // namespace boardmetest
