// Rows in order: equal times, rows without server time, expired sends at the bottom, date labels
// on insertion at the start, middle and end, repeated and already shown records, and a live
// insertion that replaces its row.
#include <QDate>
#include <QDateTime>

#include "GroupRowsTestSupport.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

using namespace grouptest;

namespace {

// Noon (plus seconds) of the day `daysAgo` days before today, local time.
double localNoon(int daysAgo, double seconds = 0) {
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  return QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch() / 1000.0 + seconds;
}

double localTime(int daysAgo, int hour, int minute) {
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  return QDateTime(day, QTime(hour, minute)).toMSecsSinceEpoch() / 1000.0;
}

QList<qint64> idsOf(const QList<IMMessageUIModelPtr>& list) {
  QList<qint64> ids;
  for (const IMMessageUIModelPtr& row : list) ids.append(row->tag->chatId().value_or(-1));
  return ids;
}

QList<bool> labelsOf(const QList<IMMessageUIModelPtr>& list) {
  QList<bool> labels;
  for (const IMMessageUIModelPtr& row : list) labels.append(row->showDateLabel);
  return labels;
}

qint64 idOf(const std::shared_ptr<GroupChat>& c) {
  return c->chatId().value_or(-1);
}

const QJsonObject kText{{"msg", "hi"}};

TEST_F(GroupRowsTest, BatchOrderEqualTimesAndMissingServerTimes) {
  EXPECT_TRUE(rows->chatModelsToIMMessageUIModel({}).isEmpty());
  const double t = localNoon(2);
  // Equal server times: by local date. No server time: its local date against the others'.
  const auto late = add(kind(0).with(kText).at(t + 50).atServer(t + 100));
  const auto early = add(kind(0).with(kText).at(t + 10).atServer(t + 100));
  const auto unacknowledged = add(kind(0).with(kText).at(t + 60));
  const auto first = add(kind(0).with(kText).at(t + 90).atServer(t + 20));
  const QList<IMMessageUIModelPtr> result =
      rows->chatModelsToIMMessageUIModel({late, early, unacknowledged, first, late, early});
  EXPECT_EQ(idsOf(result), (QList<qint64>{idOf(first), idOf(unacknowledged), idOf(early), idOf(late)}))
      << "each record once, by server time else local time, then local time";

  // Records already shown give no rows.
  context->rows = result;
  EXPECT_TRUE(rows->chatModelsToIMMessageUIModel({early, late}).isEmpty());
}

TEST_F(GroupRowsTest, ExpiredSendsSortBelowEverything) {
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  for (const bool anonymous : {false, true}) {
    SCOPED_TRACE(anonymous ? "anonymous" : "ordinary");
    useGroup(anonymous);
    context->rows.clear();
    const auto failed = add(kind(0).by(me()).with(kText).at(now - 400).sending());
    const auto stillSending = add(kind(0).by(me()).with(kText).at(now - 290).sending());
    const auto newest = add(kind(0).with(kText).at(now - 10).atServer(now - 10));
    const auto older = add(kind(0).with(kText).at(now - 1000).atServer(now - 1000));
    ASSERT_TRUE(failed->checkChatIsExpired());
    ASSERT_FALSE(stillSending->checkChatIsExpired());
    const QList<IMMessageUIModelPtr> result = rows->chatModelsToIMMessageUIModel({failed, newest, stillSending, older});
    EXPECT_EQ(idsOf(result), (QList<qint64>{idOf(older), idOf(stillSending), idOf(newest), idOf(failed)}));
    // The user's own rows, sending and failed alike, are known by the identity used here.
    EXPECT_TRUE(result[1]->isOutgoing);
    EXPECT_TRUE(result[3]->isOutgoing);
    EXPECT_EQ(result[3]->sender, me());
    EXPECT_EQ(result[3]->textColor, view->getTextColorByMessage(*failed));
    EXPECT_NE(result[3]->textColor, view->getTextColorByMessage(*newest)) << "own text colour, not a member's";
  }
}

TEST_F(GroupRowsTest, DateLabelsInABatch) {
  // 23:59 on one day, 00:01 and 00:02 on the next: only 00:01 shows the date.
  const auto a = add(kind(0).with(kText).at(localTime(3, 23, 59)));
  const auto b = add(kind(0).with(kText).at(localTime(2, 0, 1)));
  const auto c = add(kind(0).with(kText).at(localTime(2, 0, 2)));
  const QList<IMMessageUIModelPtr> result = rows->chatModelsToIMMessageUIModel({c, a, b});
  EXPECT_EQ(idsOf(result), (QList<qint64>{idOf(a), idOf(b), idOf(c)}));
  EXPECT_EQ(labelsOf(result), (QList<bool>{false, true, false}));
}

TEST_F(GroupRowsTest, LiveInsertionAtStartMiddleAndEnd) {
  const auto day4 = add(kind(0).with(kText).at(localNoon(4)).atServer(localNoon(4)));
  const auto day2 = add(kind(0).with(kText).at(localNoon(2)).atServer(localNoon(2)));
  context->rows = rows->chatModelsToIMMessageUIModel({day4, day2});
  ASSERT_EQ(labelsOf(context->rows), (QList<bool>{false, true}));

  // Middle: the new row and the one after it both fall on later days.
  context->rows[1]->showDateLabel = false;
  const auto day3 = add(kind(0).with(kText).at(localNoon(3)).atServer(localNoon(3)));
  EXPECT_EQ(rows->addDataSourceByNewChat(day3), 1);
  EXPECT_EQ(labelsOf(context->rows), (QList<bool>{false, true, true}));

  // Start: the new row keeps its label; the old first row now follows an earlier day.
  const auto day6 = add(kind(0).with(kText).at(localNoon(6)).atServer(localNoon(6)));
  EXPECT_EQ(rows->addDataSourceByNewChat(day6), 0);
  EXPECT_EQ(labelsOf(context->rows), (QList<bool>{false, true, true, true}));

  // End, on the same day as the last row: no label.
  const auto day2Later = add(kind(0).with(kText).at(localNoon(2, 60)).atServer(localNoon(2, 60)));
  EXPECT_EQ(rows->addDataSourceByNewChat(day2Later), 4);
  EXPECT_EQ(labelsOf(context->rows), (QList<bool>{false, true, true, true, false}));
  EXPECT_EQ(idsOf(context->rows), (QList<qint64>{idOf(day6), idOf(day4), idOf(day3), idOf(day2), idOf(day2Later)}));

  // An expired own send goes last and keeps its own label.
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const auto failed = add(kind(0).by(me()).with(kText).at(now - 3 * 86400).sending());
  EXPECT_EQ(rows->addDataSourceByNewChat(failed), 5);
  EXPECT_FALSE(context->rows[5]->showDateLabel);
}

TEST_F(GroupRowsTest, LiveInsertionReplacesItsRowAndKeepsOrder) {
  const auto a = add(kind(0).with(kText).at(localNoon(3)).atServer(localNoon(3)).global(501));
  const auto b = add(kind(0).with(kText).at(localNoon(2)).atServer(localNoon(2)).global(502));
  context->rows = rows->chatModelsToIMMessageUIModel({a, b});
  // The same message again, now with a later server time.
  auto moved = a->copy();
  moved->server_time = localNoon(1);
  EXPECT_EQ(rows->addDataSourceByNewChat(moved), 1);
  EXPECT_EQ(idsOf(context->rows), (QList<qint64>{idOf(b), idOf(a)}));
  EXPECT_EQ(context->rows[1]->tag, moved);

  // A record that makes no row changes nothing.
  const auto voiceless = add(kind(3).with({{"voice_duration", 2}}));
  EXPECT_EQ(rows->addDataSourceByNewChat(voiceless), -1);
  EXPECT_EQ(context->rows.size(), 2);
}

TEST_F(GroupRowsTest, OnlyALivePhotoReloadsTheGallery) {
  QVariantList posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), QVariant(), nullptr,
                                        [&](const platform::Notification& n) { posted.append(n.object); });
  const auto photo = add(kind(2).with({{"thumb_path", "t.jpg"}}).at(localNoon(1)));
  rows->chatModelsToIMMessageUIModel({photo});
  EXPECT_TRUE(posted.isEmpty()) << "a batch does not";
  rows->addDataSourceByNewChat(photo);
  center.removeObserver(token);
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0].value<std::shared_ptr<GroupInfo>>(), context->group);
}

}  // namespace
