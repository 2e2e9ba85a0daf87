// The activity panel's model against the emulator, signed in as alice: the log of a session's
// changes in order, paging by the oldest entry shown, merging a first page that comes again, the
// red-dot rule, refusals and the read mark; and the row's time text in the in-app language.
#include "BoardHomeModelFixture.h"

#include <QLocale>

#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardActivityModel.h"

namespace boardhometest {
namespace {

class BoardActivityModelTest : public BoardHomeModelTest {
 protected:
  void SetUp() override {
    BoardHomeModelTest::SetUp();
    if (HasFatalFailure()) return;
    activity = std::make_unique<BoardActivityModel>();
    activity->updateLog = [this](const QList<BoardActivityItem>& items) {
      published.append(items);
      publishedOnGui.append(QThread::currentThread() == QCoreApplication::instance()->thread());
    };
  }
  void TearDown() override {
    activity.reset();
    BoardHomeModelTest::TearDown();
  }
  // A kanban of alice's with one list; its log holds only its creation. Answers its id.
  qint64 seedKanban(const QString& room) { return seed(room, {"Todo"}).value("kanbanId").toInteger(); }
  // `count` more entries of alice's, or of another account's.
  QJsonArray addEntries(qint64 kanbanId, int count, const QString& account = QStringLiteral("alice")) {
    return emulator->control("board.logSeed", {{"kanbanId", kanbanId}, {"account", account}, {"count", count}})
        .toArray();
  }
  // Runs one page request of the model and waits for its answer.
  void page(const std::function<void()>& ask) {
    const qsizetype before = requests(kanbanPath("/log")).size();
    ask();
    ASSERT_TRUE(activity->loadingActivityData());
    ASSERT_TRUE(testsupport::spinUntil([&] { return !activity->loadingActivityData(); }, 15000));
    ASSERT_EQ(requests(kanbanPath("/log")).size(), before + 1);
  }
  QString lastQueryLogId() const {
    return requests(kanbanPath("/log")).last().toObject().value("query").toObject().value("queryLogId").toString();
  }
  QList<qint64> shownIds() const {
    QList<qint64> ids;
    for (const BoardActivityItem& item : activity->dataSource()) ids << item.log->logId.value_or(-1);
    return ids;
  }
  // The kanban's log on the service, newest first, as {id: entry}.
  QList<QJsonObject> serviceLog() const {
    const QJsonArray kanbans = emulator->control("board.state").toObject().value("kanbans").toArray();
    QList<QJsonObject> log;
    for (const QJsonValue& entry : kanbans.last().toObject().value("log").toArray()) log.prepend(entry.toObject());
    return log;
  }

  std::unique_ptr<BoardActivityModel> activity;
  QList<QList<BoardActivityItem>> published;
  QList<bool> publishedOnGui;
};

TEST_F(BoardActivityModelTest, TheLogListsEveryChangeOfASessionNewestFirst) {
  seedKanban("960");
  load("960");
  settle();
  model->createBoardWithTitle("Doing");
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return recorder->count(BoardHomeModelEventType::BoardCreated) == 1; }, 15000));
  std::optional<bool> renamed;
  model->changeBoardName(board(0), "Backlog", [&](bool ok, const QString&) { renamed = ok; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return renamed.has_value(); }, 15000));
  ASSERT_TRUE(*renamed);
  model->createCardToServer("Write the plan", board(0));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return recorder->count(BoardHomeModelEventType::QuickCardCreated) == 1; }, 15000));
  settle();

  activity->kanbanId = model->kanban()->kanbanId;
  activity->kanbanData = model->kanban();
  page([&] { activity->getBaseLog(); });
  EXPECT_EQ(lastQueryLogId(), "0");
  ASSERT_EQ(published.size(), 1);
  EXPECT_TRUE(publishedOnGui.first());

  // Every change the service logged, in its order, newest first.
  QList<qint64> expected;
  QList<qint64> kinds;
  for (const QJsonObject& entry : serviceLog()) {
    expected << entry.value("id").toInteger();
    kinds << entry.value("actionType").toInteger();
  }
  EXPECT_EQ(kinds, QList<qint64>({2, 5, 17, 0})) << "card created, list renamed, list created, kanban created";
  EXPECT_EQ(shownIds(), expected);
  const QList<BoardActivityItem>& shown = activity->dataSource();
  EXPECT_TRUE(shown.at(0).text.contains("Write the plan")) << shown.at(0).text.toStdString();
  EXPECT_TRUE(shown.at(1).text.contains("Backlog")) << shown.at(1).text.toStdString();
  EXPECT_TRUE(shown.at(2).text.contains("Doing")) << shown.at(2).text.toStdString();
  EXPECT_EQ(shown.at(3).text, "Created this kanban");
  for (const BoardActivityItem& item : shown) {
    EXPECT_TRUE(item.log->isSelfLog) << "alice's own entries";
    EXPECT_FALSE(item.log->contact) << "no contact is looked up for the user's own entries";
  }
  EXPECT_FALSE(activity->haveMoreData());
}

TEST_F(BoardActivityModelTest, PagesFollowTheOldestShownEntryAfterAFullPage) {
  // The creation entry and 49 more: a full page of 50.
  const qint64 kanbanId = seedKanban("961");
  addEntries(kanbanId, 49);
  activity->kanbanId = kanbanId;
  page([&] { activity->getBaseLog(); });
  EXPECT_EQ(activity->dataSource().size(), 50);
  EXPECT_TRUE(activity->haveMoreData());
  const qint64 oldest = shownIds().last();
  page([&] { activity->loadMoreLog(); });
  EXPECT_EQ(lastQueryLogId(), QString::number(oldest));
  EXPECT_FALSE(activity->haveMoreData()) << "an empty older page ends the log";

  // 49 raw entries: no more pages, and asking for one sends nothing.
  const qint64 shortId = seedKanban("962");
  addEntries(shortId, 48);
  auto shortLog = std::make_unique<BoardActivityModel>();
  shortLog->kanbanId = shortId;
  shortLog->getBaseLog();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shortLog->loadingActivityData(); }, 15000));
  EXPECT_EQ(shortLog->dataSource().size(), 49);
  EXPECT_FALSE(shortLog->haveMoreData());
  const qsizetype sent = requests(kanbanPath("/log")).size();
  shortLog->loadMoreLog();
  EXPECT_FALSE(shortLog->loadingActivityData());
  settle();
  EXPECT_EQ(requests(kanbanPath("/log")).size(), sent);
}

TEST_F(BoardActivityModelTest, AFirstPageThatComesAgainKeepsTheOlderPages) {
  const qint64 kanbanId = seedKanban("963");
  addEntries(kanbanId, 69);
  activity->kanbanId = kanbanId;
  page([&] { activity->getBaseLog(); });
  page([&] { activity->loadMoreLog(); });
  const QList<qint64> both = shownIds();
  ASSERT_EQ(both.size(), 70);
  EXPECT_TRUE(std::is_sorted(both.rbegin(), both.rend())) << "newest first";

  // Shown again with no new activity: the same rows, refreshed in place.
  page([&] { activity->getBaseLog(); });
  EXPECT_EQ(shownIds(), both);
  // A new change comes first; the older pages stay.
  addEntries(kanbanId, 1);
  page([&] { activity->getBaseLog(); });
  ASSERT_EQ(activity->dataSource().size(), 71);
  EXPECT_EQ(shownIds().mid(1), both);
}

TEST_F(BoardActivityModelTest, EntriesAfterTheReadLogTimeAreNewAndOthersNamedByTheirContact) {
  const qint64 kanbanId = seedKanban("964");
  addEntries(kanbanId, 1, "bob");
  addEntries(kanbanId, 1);
  const QList<QJsonObject> log = serviceLog();  // alice's, bob's, the creation
  ASSERT_EQ(log.size(), 3);
  auto kanban = std::make_shared<KanbanData>();
  kanban->kanbanId = kanbanId;
  // Read up to bob's entry exactly: equal is not new.
  kanban->setReadLogTime(log.at(1).value("createTime").toInteger());
  activity->kanbanId = kanbanId;
  activity->kanbanData = kanban;
  page([&] { activity->getBaseLog(); });
  const QList<BoardActivityItem>& shown = activity->dataSource();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_TRUE(shown.at(0).log->isNewActivityLog);
  EXPECT_FALSE(shown.at(1).log->isNewActivityLog);
  EXPECT_FALSE(shown.at(2).log->isNewActivityLog);

  const BoardActivityLog& bobs = *shown.at(1).log;
  EXPECT_FALSE(bobs.isSelfLog);
  ASSERT_TRUE(bobs.contact);
  EXPECT_EQ(bobs.contact->accountName, "bob");
  EXPECT_EQ(bobs.contact->userId, bobId);
}

TEST_F(BoardActivityModelTest, ARefusedPageChangesNothingAndTheReadMarkIsSent) {
  const qint64 kanbanId = seedKanban("965");
  addEntries(kanbanId, 49);
  activity->kanbanId = kanbanId;
  page([&] { activity->getBaseLog(); });
  const QList<qint64> shown = shownIds();
  ASSERT_TRUE(activity->haveMoreData());
  const int publications = int(published.size());

  refuseNext("GET /log", 3);
  page([&] { activity->loadMoreLog(); });
  EXPECT_EQ(shownIds(), shown);
  EXPECT_TRUE(activity->haveMoreData()) << "scrolling to the bottom again retries";
  EXPECT_EQ(published.size(), publications);
  page([&] { activity->loadMoreLog(); });
  EXPECT_EQ(lastQueryLogId(), QString::number(shown.last()));

  activity->setReadLog();
  settle();
  const QJsonObject read = requests(kanbanPath("/read")).last().toObject().value("json").toObject();
  EXPECT_EQ(read.value("kanbanId").toInteger(), kanbanId);
  EXPECT_EQ(read.value("readType").toInt(), 1);

  // Without a kanban id nothing is asked.
  BoardActivityModel none;
  none.getBaseLog();
  EXPECT_FALSE(none.loadingActivityData());
}

TEST(BoardActivityTimeTextTest, TodayShowsTheTimeAndOtherDaysTheInAppLanguagesWords) {
  const QDateTime now(QDate(2026, 3, 12), QTime(18, 30));
  const auto ms = [](const QDateTime& t) { return t.toMSecsSinceEpoch(); };
  const QDateTime morning(QDate(2026, 3, 12), QTime(9, 5));
  const QDateTime yesterday(QDate(2026, 3, 11), QTime(23, 59));
  const QDateTime older(QDate(2026, 2, 3), QTime(7, 0));
  struct Case {
    const char* language;
    QString today, yesterday, older;
  };
  // Words and dates follow the in-app language, whatever the system's locale says.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  for (const Case& c : {Case{"en", "09:05", "Yesterday 23:59", "2/3/26 07:00"},
                        Case{"ja", "09:05", "昨日 23:59", "2026/02/03 07:00"}}) {
    BundleEx::setLanguage(QString::fromLatin1(c.language));
    EXPECT_EQ(BoardActivityModel::timeText(ms(morning), now), c.today) << c.language;
    EXPECT_EQ(BoardActivityModel::timeText(ms(yesterday), now), c.yesterday) << c.language;
    EXPECT_EQ(BoardActivityModel::timeText(ms(older), now), c.older) << c.language;
  }
  QLocale::setDefault(QLocale::system());
  BundleEx::setLanguage(QStringLiteral("en"));
  // Milliseconds are cut to whole seconds.
  EXPECT_EQ(BoardActivityModel::timeText(ms(morning) + 59999, now), "09:05");
}

}  // namespace
}  // namespace boardhometest
