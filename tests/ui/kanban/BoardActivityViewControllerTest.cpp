// The activity panel: shown against the emulator it loads the first page and sends the read mark,
// scrolling to the bottom loads the older page, a click on a row hands the entry's card to the
// delegate and the close button closes; rows with their avatars, times and red dots rendered in
// two languages.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/kanban/BoardActivityModel.h"
#include "core/kanban/BoardHomeModelFixture.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/kanban/BoardActivityTableCellView.h"
#include "ui/kanban/BoardActivityTableView.h"
#include "ui/kanban/BoardActivityView.h"
#include "ui/kanban/BoardActivityViewController.h"

namespace {

// Keeps, in call order, what the panel reports, so a test can check both how often and with what
// it was called. An entry without a card arrives as an empty optional and is kept as such. The
// tests around it drive a real panel by clicks and scrolling and compare three things: the rows
// shown, the calls recorded here, and the requests the emulator received.
class PanelDelegate : public QObject, public BoardActivityViewControllerDelegate {
 public:
  void didPressCloseButton(BoardActivityViewController* controller) override { closed.append(controller); }
  void didSelectActivity(std::optional<qint64> cardId) override { selected.append(cardId); }
  QList<BoardActivityViewController*> closed;
  QList<std::optional<qint64>> selected;
};

class BoardActivityViewControllerTest : public boardhometest::BoardHomeModelTest {
 protected:
  void TearDown() override {
    // The panel goes while the emulator and the model of the base fixture still exist; left to the
    // destructor, it would outlive their teardown.
    panel.reset();
    BoardHomeModelTest::TearDown();
  }
  qsizetype logRequests() const { return requests(kanbanPath("/log")).size(); }
  QString lastQueryLogId() const {
    // Needs at least one log request, so it is read only after rows have arrived. "0" asks for the
    // newest page; another number asks for entries older than that id.
    return requests(kanbanPath("/log")).last().toObject().value("query").toObject().value("queryLogId").toString();
  }
  BoardActivityView& view() const { return *panel->myView(); }
  int rows() const { return view().tableView()->numberOfRowsShown(); }

  // Declared before the panel, so it is destroyed after it and the panel never holds a dead
  // delegate.
  PanelDelegate delegate;
  std::unique_ptr<BoardActivityViewController> panel;
};

TEST_F(BoardActivityViewControllerTest, ShownItPagesOpensCardsAndCloses) {
  const QJsonObject seeded = seed("990", {"Todo"}, {QJsonObject{{"board", 0}, {"title", "Plan the trip"}}});
  const qint64 kanbanId = seeded.value("kanbanId").toInteger();
  // The log comes to 57 entries: these 55, the one for the card created below, and one the kanban
  // has already. That is a full page of 50 and a second page of 7.
  emulator->control("board.logSeed", {{"kanbanId", kanbanId}, {"account", "alice"}, {"count", 55}});
  load("990");
  settle();
  model->createCardToServer("Book the flights", board(0));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return recorder->count(BoardHomeModelEventType::QuickCardCreated) == 1; }, 15000));
  settle();  // the card's entry is the newest of all

  panel = std::make_unique<BoardActivityViewController>();
  panel->setDelegate(&delegate, &delegate);
  panel->setKanbanId(kanbanId);
  // The kanban is set before show(), because showing the panel is what requests the first page.
  panel->setKanbanData(model->kanban());
  // Far too low for 50 rows, so the list can scroll, which the paging below depends on.
  panel->resize(320, 600);
  panel->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows() == 50; }, 15000));
  EXPECT_EQ(lastQueryLogId(), "0");
  settle();
  // The window model's read mark is of type 0; the panel's of type 1.
  QList<QJsonObject> logReads;
  // Both marks go to the same path, so they are told apart by readType before they are counted.
  for (const QJsonValue& read : requests(kanbanPath("/read"))) {
    const QJsonObject body = read.toObject().value("json").toObject();
    if (body.value("readType").toInt() == 1) logReads << body;
  }
  ASSERT_EQ(logReads.size(), 1) << "showing the panel marks the log as read";
  EXPECT_EQ(logReads.first().value("kanbanId").toInteger(), kanbanId);

  // The newest row is the card's: a click opens it. A kanban entry has no card.
  QTest::mouseClick(view().tableView()->viewport(), Qt::LeftButton, {}, view().tableView()->rowRect(0).center());
  // Row 1 is a seeded entry without a card. The click is still reported, with an empty id, hence
  // two calls.
  QTest::mouseClick(view().tableView()->viewport(), Qt::LeftButton, {}, view().tableView()->rowRect(1).center());
  ASSERT_EQ(delegate.selected.size(), 2);
  EXPECT_EQ(view().dataSource().first().log->cardTitle, "Book the flights");
  EXPECT_TRUE(delegate.selected.at(0).has_value());
  EXPECT_EQ(delegate.selected.at(0), view().dataSource().first().log->cardId);
  EXPECT_FALSE(delegate.selected.at(1).has_value());

  // Scrolling to the bottom asks for the page older than the last row.
  const qint64 oldest = *view().dataSource().last().log->logId;
  QScrollBar* bar = view().tableView()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  // Remembered because the maximum grows when the older rows arrive, while the position must stay.
  const int atBottom = bar->value();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows() == 57; }, 15000));
  // The page is asked for by the id of the last row that was shown before scrolling.
  EXPECT_EQ(lastQueryLogId(), QString::number(oldest));
  EXPECT_EQ(bar->value(), atBottom) << "the older rows come below without moving the list";
  settle();
  // The end of the log: no more requests.
  const qsizetype sent = logRequests();
  // Two different values make sure that the bar moves and arrives at the bottom: setValue with the
  // value it already has emits no signal.
  bar->setValue(bar->maximum() - 10);
  bar->setValue(bar->maximum());
  // Gives an unwanted request the time to go out; counting at once would prove nothing.
  settle();
  EXPECT_EQ(logRequests(), sent);

  QTest::mouseClick(view().closeButton(), Qt::LeftButton);
  ASSERT_EQ(delegate.closed.size(), 1);
  EXPECT_EQ(delegate.closed.first(), panel.get());

  // Shown again: the first page again, the older rows kept.
  panel->hide();
  panel->show();
  // Exactly one more request than before hiding.
  ASSERT_TRUE(testsupport::spinUntil([&] { return logRequests() == sent + 1; }, 15000));
  settle();
  EXPECT_EQ(lastQueryLogId(), "0");
  // The first page overlaps rows already held. Appending it would give 107 rows, dropping the
  // older ones 50; merged by entry it stays at 57.
  EXPECT_EQ(rows(), 57);
}

TEST_F(BoardActivityViewControllerTest, AListThatFitsLoadsNothingMore) {
  const qint64 kanbanId = seed("991", {"Todo"}).value("kanbanId").toInteger();
  // Two seeded entries and the one the kanban has already make the 3 rows awaited below.
  emulator->control("board.logSeed", {{"kanbanId", kanbanId}, {"account", "alice"}, {"count", 2}});
  panel = std::make_unique<BoardActivityViewController>();
  panel->setKanbanId(kanbanId);
  panel->resize(320, 600);
  panel->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return rows() == 3; }, 15000));
  settle();
  EXPECT_EQ(view().tableView()->verticalScrollBar()->maximum(), 0);
  // With nothing to scroll the list is at its bottom from the start, which must not count as a
  // request for the older page.
  EXPECT_EQ(logRequests(), 1);
}

// An entry as the service sends it, built and rendered off the GUI thread as the model does.
BoardActivityItem entry(qint64 id, qint64 actionType, const QDateTime& time, const QString& user, bool self,
                        const QJsonObject& extra = {}) {
  QJsonObject json{{"id", id},
                   {"kanbanId", 5},
                   {"userId", id},
                   {"userName", user},
                   {"actionType", actionType},
                   {"createTime", time.toMSecsSinceEpoch()}};
  // insert replaces an existing key, so `extra` can override the fields above as well as add to
  // them.
  for (auto it = extra.begin(); it != extra.end(); ++it) json.insert(it.key(), it.value());
  BoardActivityItem item;
  item.log = BoardActivityLog::initWithDict(json);
  item.log->isSelfLog = self;
  // Entries of others bring a contact for their name. Own entries have none and take the display
  // name kept for the account.
  if (!self) {
    item.log->contact = std::make_shared<Contact>();
    item.log->contact->accountName = user;
    item.log->contact->displayName = user == "bob" ? QStringLiteral("Bob Stone") : QStringLiteral("佐藤 健");
  }
  // Made last, when the log already has its contact and its self mark.
  item.text = item.log->displayPayload();
  return item;
}

TEST_F(BoardActivityViewControllerTest, RowsRenderedInTwoLanguages) {
  // The user's own rows carry the signed-in account's display name.
  ASSERT_TRUE(AccountPreferenceManager::instance().setDisplayName("Ann Lee", "alice"));
  // One reading of the clock serves both the entries and the table, which gets it as `now`. A run
  // that crosses midnight still agrees on what is today and yesterday.
  const QDateTime now = QDateTime::currentDateTime();
  const QDateTime today(now.date(), QTime(9, 5));
  const QDateTime yesterday(now.date().addDays(-1), QTime(17, 40));
  const QDateTime older(now.date().addDays(-30), QTime(8, 0));
  for (const char* language : {"en", "ja"}) {
    // Set before the entries and the view are built, since their texts are made in the language of
    // that moment.
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    const QString card = ja ? QStringLiteral("旅行の計画を立てて航空券とホテルを予約する")
                            : QStringLiteral("Plan the trip and book the flights and the hotel");
    QList<BoardActivityItem> items = {
        entry(9, 2, today, "bob", false, {{"cardId", 70}, {"cardTitle", card}, {"boardTitle", ja ? "未着手" : "Todo"}}),
        entry(8, 17, yesterday, "alice", true, {{"boardTitle", ja ? "進行中" : "Doing"}}),
        entry(7, 19, yesterday, "carol", false,
              {{"cardId", 70},
               {"cardTitle", card},
               {"actionValue", ja ? "ホテルは駅の近くがいいです。" : "The hotel should be near the station, please."}}),
        entry(6, 0, older, "alice", true),
    };
    // Only the first row is new, so the red dot can be checked both present and absent.
    items[0].log->isNewActivityLog = true;
    BoardActivityView view;
    view.tableView()->now = now;
    view.resize(320, 560);
    view.updateActivityLogs(items);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    BoardActivityTableView& table = *view.tableView();
    ASSERT_EQ(table.numberOfRowsShown(), 4);
    EXPECT_TRUE(table.cellAt(1)->nameLine().startsWith("Ann Lee ")) << table.cellAt(1)->nameLine().toStdString();
    EXPECT_EQ(table.cellAt(1)->letter(), "A");
    EXPECT_EQ(table.cellAt(0)->nameLine(), "Bob Stone 09:05");
    EXPECT_TRUE(table.cellAt(0)->redDotVisible());
    EXPECT_FALSE(table.cellAt(1)->redDotVisible());
    // The last two words of the line: "Ann Lee Yesterday 17:40" gives "Yesterday 17:40". This
    // works while the word for the day has no space in it.
    EXPECT_EQ(table.cellAt(1)->nameLine().section(' ', -2),
              (ja ? QStringLiteral("昨日") : QStringLiteral("Yesterday")) + " 17:40");
    EXPECT_TRUE(table.cellAt(2)->showsLetter()) << "no picture: the letter";
    // The letter is the first character of the display name, not of the account name "carol".
    EXPECT_EQ(table.cellAt(2)->letter(), "佐");
    EXPECT_GT(table.rowRect(2).height(), table.rowRect(1).height()) << "a long text wraps onto more lines";
    EXPECT_EQ(view.topLabel()->text(), ja ? "アクティビティ" : "Activity");
    testsupport::saveSnapshot(&view, QStringLiteral("KanbanActivity-%1").arg(language));

    view.updateActivityLogs({});
    EXPECT_EQ(table.numberOfRowsShown(), 0) << "an empty log shows an empty list";
  }
  // The language is global, so the tests that follow get English back.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
