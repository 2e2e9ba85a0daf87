// What lies over the group chat's message list never hides what the list shows: the date tip
// and the first row's day and unread marks, the quote bar and the last row, the go-back bar and
// the go-down button; rendered in English and Thai.
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "GroupViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatReadQueue.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace grouptest {
namespace {

class GroupListOverlapsTest : public GroupViewTest {
 protected:
  void TearDown() override {
    view.reset();
    BundleEx::setLanguage(QStringLiteral("en"));
    GroupViewTest::TearDown();
  }
  // Loads the view as the opener does and shows it, with read calls that reach nobody.
  void showQuietly() {
    loadView();
    quietReadCalls();
    showView();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->rows.isEmpty(); }));
    ASSERT_TRUE(testsupport::drain());
  }
  // A row's place in the view's coordinates.
  QRect rowInView(int row) const {
    IMTableView& table = *view->tableView();
    const QRectF rect = table.rectOfRow(row);
    const int top =
        table.geometry().y() + table.viewport()->y() + int(std::lround(rect.top() - table.visibleRect().top()));
    return QRect(table.geometry().x(), top, table.viewport()->width(), int(std::lround(rect.height())));
  }
  // A group of 40 texts shown at its newest row in each language, `check` run on each view.
  void atTheBottomInEachLanguage(const std::function<void(const QString& language)>& check) {
    addGroup();
    addMessages(40);
    for (const QString& language : languages()) {
      SCOPED_TRACE(language.toStdString());
      BundleEx::setLanguage(language);
      makeView();
      showQuietly();
      if (HasFatalFailure()) return;
      view->tableViewScrollToBottom();
      ASSERT_TRUE(testsupport::drain());
      check(language);
      view.reset();
    }
  }
  static const QStringList& languages() {
    static const QStringList list = {QStringLiteral("en"), QStringLiteral("th")};
    return list;
  }
};

// The cell painted on its own; the lines of `band` that hold a painted pixel.
std::vector<bool> paintedLines(const IMTableCellView& cell, int band) {
  const QSizeF size = cell.frameSize();
  QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  cell.paint(painter);
  painter.end();
  std::vector<bool> painted;
  for (int y = 0; y < std::min(band, image.height()); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    bool any = false;
    for (int x = 0; x < image.width() && !any; ++x) any = qAlpha(line[x]) != 0;
    painted.push_back(any);
  }
  return painted;
}

class GroupListTopMarksTest : public GroupListOverlapsTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // An unread text of `sender` sent today, `minutesAgo` minutes before now.
  // The oldest of the rows' ages, in minutes.
  static constexpr int kAgesSpanMinutes = 40;
  void addUnreadToday(const QString& sender, int n, int minutesAgo, const QString& text) {
    // Shortly after midnight the ages shrink in proportion, so that every row stays today's.
    const double now = platform::NetworkClock::sharedNetworkClock().now();
    const double sinceMidnight =
        now - double(QDateTime::fromMSecsSinceEpoch(qint64(now * 1000)).date().startOfDay().toSecsSinceEpoch());
    const double time = now - std::min(60.0 * minutesAgo, sinceMidnight * minutesAgo / (kAgesSpanMinutes + 1));
    GroupChatPtr chat =
        messagerows::group<GroupChat>(static_cast<int>(kGroupId))
            .sender(sender)
            .kind(0)
            .text(QJsonDocument(QJsonObject{{QStringLiteral("msg"), text}}).toJson(QJsonDocument::Compact))
            .status(2)
            .readCount(0)
            .time(time)
            .serverTime(time)
            .globalId(3000 + n)
            .build();
    ASSERT_TRUE(chat->create());
  }
};

// Scrolled back up to the first row, whose separator holds today's day and the unread mark.
TEST_P(GroupListTopMarksTest, AtTheTopTheDateTipLeavesTheDayAndTheUnreadMarksApart) {
  const QString language = QString::fromLatin1(GetParam());
  BundleEx::setLanguage(language);
  addGroup();
  const QString longText = QStringLiteral("A message long enough to wrap onto a second line of its bubble, ข้อความยาว");
  for (int n = 0; n < 30; ++n)
    addUnreadToday(n % 2 ? QStringLiteral("bob") : QStringLiteral("alice"), n, kAgesSpanMinutes - n, longText);
  makeView();
  showQuietly();
  // Each row as its global id, "u" while unread, "*" with the mark.
  const auto rowMarks = [&] {
    std::string out;
    for (const auto& row : view->rows) {
      out += ' ' + std::to_string(row->tag ? row->tag->global_id.value_or(-1) : -1);
      if (row->tag && row->tag->readCount == 0) out += 'u';
      if (row->showUnreadLabel) out += '*';
    }
    return out;
  };
  ASSERT_TRUE(view->rows.front()->showUnreadLabel) << "the first unread row is the first row:" << rowMarks();
  view->tableView()->scrollToPoint(300);
  ASSERT_TRUE(testsupport::drain());
  view->tableView()->scrollToBeginningOfDocument();
  ASSERT_TRUE(testsupport::drain());
  IMTableCellView* first = view->tableView()->viewAtRow(0, false);
  ASSERT_TRUE(first && first->topLabelHeightConstraint);
  const int band = int(*first->topLabelHeightConstraint);
  ASSERT_EQ(band, 46) << "the day and the unread mark";
  const QRect marks = rowInView(0).adjusted(0, 0, 0, band - rowInView(0).height());
  IMDateTipView* tip = view->dateTipView();
  ASSERT_TRUE(tip);
  EXPECT_FALSE(tip->isVisible() && tip->geometry().intersects(marks))
      << "the tip at " << tip->geometry().y() << ".." << tip->geometry().bottom() << " covers the marks at "
      << marks.y() << ".." << marks.bottom();
  // Two pills: a clear line between the day's and the unread mark's.
  const std::vector<bool> painted = paintedLines(*first, band);
  const auto firstPainted = std::find(painted.begin(), painted.end(), true);
  const auto lastPainted = std::find(painted.rbegin(), painted.rend(), true).base();
  EXPECT_TRUE(firstPainted < lastPainted && std::find(firstPainted, lastPainted, false) != lastPainted)
      << "the day and the unread mark share one pill";
  testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-top-marks-%1").arg(language));
  // Scrolled on, the marks are gone from under the tip and it tells the day.
  view->tableView()->scrollToPoint(400);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), StyleUtil::normalrizeDateString(view->rows.front()->date));
  testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-scrolled-tip-%1").arg(language));
}

INSTANTIATE_TEST_SUITE_P(Languages, GroupListTopMarksTest, ::testing::Values("en", "th", "ja"));

TEST_F(GroupListOverlapsTest, TheLastRowStaysFullyAboveTheQuoteBar) {
  atTheBottomInEachLanguage([&](const QString& language) {
    const int last = int(view->rows.size()) - 1;
    view->showSelectMessageView(view->rows[last]->tag, IMSelectMessageView::MessageObject{});
    ASSERT_TRUE(testsupport::drain());
    ASSERT_TRUE(view->selectMessageView() && !view->selectMessageView()->isHidden());
    const QRect bar = view->selectMessageView()->geometry();
    EXPECT_LE(rowInView(last).bottom(), bar.top()) << "the last row ends under the quote bar";
    testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-quote-bar-%1").arg(language));
    // Closed again, the list still ends with the last row.
    view->selectMessageViewOnCloseButton();
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(view->tableView()->isAtBottom());
    EXPECT_LE(rowInView(last).bottom(), view->tableView()->geometry().bottom());
  });
}

TEST_F(GroupListOverlapsTest, TheGoDownButtonStandsAboveTheGoBackBar) {
  atTheBottomInEachLanguage([&](const QString& language) {
    view->tableView()->scrollToPoint(200);
    view->updateGoDownButton();
    ASSERT_FALSE(view->goDownButton()->isHidden());
    const QWidget* input = view->toolbarTopLineView;
    chatgoback::showGoBackReplyView(
        *view,
        [input](const BaseMessageViewController& base) { return chatgoback::placeAbove(base, input, base.width()); },
        [] {});
    ASSERT_TRUE(testsupport::drain());
    ASSERT_TRUE(chatgoback::goBackReplyViewShown(*view));
    const QRect bar = view->goBackReplyContentView->geometry();
    const QRect button = view->goDownButton()->geometry();
    EXPECT_FALSE(button.intersects(bar)) << "button " << button.y() << ".." << button.bottom() << ", bar " << bar.y()
                                         << ".." << bar.bottom();
    EXPECT_LE(button.bottom(), bar.top());
    testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-go-back-bar-%1").arg(language));
  });
}

TEST_F(GroupListOverlapsTest, AGrowingInputKeepsTheNewestRowAboveIt) {
  atTheBottomInEachLanguage([&](const QString& language) {
    const int last = int(view->rows.size()) - 1;
    const int inputTop = view->toolbarTopLineView->geometry().top();
    // A reply of several lines: the input grows, then shrinks back once it is sent.
    view->updateTextContentViewLayout(120);
    ASSERT_TRUE(testsupport::drain());
    ASSERT_LT(view->toolbarTopLineView->geometry().top(), inputTop) << "the input grew";
    EXPECT_LE(rowInView(last).bottom(), view->tableView()->geometry().bottom())
        << "the newest row is cut at the input's tool strip";
    EXPECT_LE(rowInView(last).bottom(), view->toolbarTopLineView->geometry().top());
    testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-tall-input-%1").arg(language));
    view->updateTextContentViewLayout(20);
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(view->tableView()->isAtBottom());
  });
}

TEST_F(GroupListOverlapsTest, TheUnreadMarkGoesOnceItsRowsWereRead) {
  addGroup();
  addMessages(20);
  for (int n = 20; n < 24; ++n) addMessage(QStringLiteral("alice"), n, QString(), 0);
  makeView();
  showQuietly();
  const auto marked = [&] {
    return std::count_if(view->rows.begin(), view->rows.end(),
                         [](const IMMessageUIModelPtr& row) { return row->showUnreadLabel; });
  };
  ASSERT_EQ(marked(), 1) << "the mark shows while the newly read rows are first seen";
  // Read by now: leaving the chat and coming back shows no mark.
  view->hide();
  ASSERT_TRUE(testsupport::drain());
  view->show();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(marked(), 0);
  for (int row = 0; row < view->tableView()->numberOfRows(); ++row) {
    const IMTableCellView* cell = view->tableView()->viewAtRow(row, false);
    if (!cell || !cell->topLabel) continue;
    EXPECT_FALSE(cell->topLabel->shownText().contains(foundation::localized(QStringLiteral("msg_unread"))))
        << "row " << row << " still shows the unread mark";
  }
  testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-unread-mark-after-reading"));
}

// The window's activation while a page is being read marks the rows read only once they are in:
// marked before the page's read, they would come without their unread mark.
TEST_F(GroupListOverlapsTest, AnActivationWhileAPageIsBeingReadMarksOnceTheRowsAreIn) {
  addGroup();
  addMessages(20);
  makeView();
  showQuietly();
  // Two come while the user is away; the page read again on coming back holds them.
  for (int n = 20; n < 22; ++n) addMessage(QStringLiteral("alice"), n, QString(), 0);
  view->loadData();
  ASSERT_TRUE(view->pageReadPending());
  view->selectedToRead();
  // What the activation queued has run; the page's answer waits for this thread.
  ASSERT_TRUE(chatread::queue()->sync([] {}));
  EXPECT_EQ(GroupChat::unreadMessagesByGroup(static_cast<int>(kGroupId)), 2)
      << "the rows were marked read while their page was being read";
  ASSERT_TRUE(testsupport::spinUntil([&] {
    return !view->pageReadPending() && !view->rows.isEmpty() && view->rows.back()->tag &&
           view->rows.back()->tag->global_id == 1021;
  }));
  const auto marked = std::find_if(view->rows.begin(), view->rows.end(),
                                   [](const IMMessageUIModelPtr& row) { return row->showUnreadLabel; });
  ASSERT_NE(marked, view->rows.end()) << "no row carries the unread mark";
  EXPECT_EQ((*marked)->tag->global_id, 1020) << "the first unread row is marked";
  EXPECT_TRUE(testsupport::spinUntil([&] { return GroupChat::unreadMessagesByGroup(static_cast<int>(kGroupId)) == 0; }))
      << "marked read once the rows were in";
}

// While the chat stays open: the user's own message (they read what is above it) takes the mark
// away; rows that come unread while the user is away are marked when the user comes back, and
// coming back with nothing new leaves the mark where it is.
TEST_F(GroupListOverlapsTest, TheUnreadMarkGoesOnceTheUserSendsAndMarksWhatCameWhileAway) {
  addGroup();
  addMessages(20);
  for (int n = 20; n < 24; ++n) addMessage(QStringLiteral("alice"), n, QString(), 0);
  makeView();
  showQuietly();
  const auto markedRow = [&]() -> int {
    for (qsizetype row = 0; row < view->rows.size(); ++row)
      if (view->rows[row]->showUnreadLabel) return int(row);
    return -1;
  };
  const auto arrived = [&](const GroupChatPtr& chat) {
    view->messageUpdated(platform::Notification{
        {}, {}, {{msgupdate::kTypeKey, msgupdate::kNew}, {msgupdate::kChatKey, QVariant::fromValue(chat)}}});
    ASSERT_TRUE(testsupport::drain());
  };
  const auto markShown = [&] {
    for (int row = 0; row < view->tableView()->numberOfRows(); ++row) {
      const IMTableCellView* cell = view->tableView()->viewAtRow(row, false);
      if (cell && cell->topLabel &&
          cell->topLabel->shownText().contains(foundation::localized(QStringLiteral("msg_unread"))))
        return true;
    }
    return false;
  };
  ASSERT_EQ(view->rows[markedRow()]->tag->global_id, 1020) << "the first unread row is marked";
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->rows.back()->tag->readCount == 1; }));

  // Back with nothing new: the mark stays.
  view->selectedToRead();
  ASSERT_TRUE(testsupport::drain());
  ASSERT_NE(markedRow(), -1);
  EXPECT_EQ(view->rows[markedRow()]->tag->global_id, 1020);

  // The user writes: the mark goes from the rows and from the screen.
  arrived(addMessage(accountName, 24));
  EXPECT_EQ(markedRow(), -1);
  view->tableViewScrollToBottom();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(markShown());

  // Two come unread while the user is away; back, the first of them is marked, once.
  arrived(addMessage(QStringLiteral("bob"), 25, QString(), 0));
  arrived(addMessage(QStringLiteral("bob"), 26, QString(), 0));
  view->selectedToRead();
  ASSERT_TRUE(testsupport::drain());
  ASSERT_NE(markedRow(), -1);
  EXPECT_EQ(view->rows[markedRow()]->tag->global_id, 1025);
  EXPECT_EQ(std::count_if(view->rows.begin(), view->rows.end(),
                          [](const IMMessageUIModelPtr& row) { return row->showUnreadLabel; }),
            1);
  view->tableViewScrollToBottom();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(markShown());
  testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-unread-mark-came-while-away"));
}

// Wherever the list stands, the date tip floats in a band above the rows: no row, bubble or mark
// is drawn under it, and it shows while the user scrolls through the middle.
TEST_F(GroupListOverlapsTest, TheDateTipNeverCoversARow) {
  atTheBottomInEachLanguage([&](const QString& language) {
    IMTableView& table = *view->tableView();
    IMDateTipView* tip = view->dateTipView();
    ASSERT_TRUE(tip);
    int shown = 0;
    for (const double y : {0.0, 37.0, 150.0, 333.0, 610.0, table.documentHeight()}) {
      table.scrollToPoint(y);
      ASSERT_TRUE(testsupport::drain());
      if (!tip->isVisible()) continue;
      ++shown;
      const int rowsTop = table.geometry().y() + table.viewport()->y();
      EXPECT_LT(tip->geometry().bottom(), rowsTop)
          << "at " << y << " the tip reaches " << tip->geometry().bottom() << ", the rows start at " << rowsTop;
      const int first = table.topVisibleRow();
      ASSERT_GE(first, 0);
      EXPECT_GE(std::max(rowInView(first).top(), rowsTop), tip->geometry().bottom());
    }
    EXPECT_GE(shown, 3) << "the tip did not show while scrolling";
    table.scrollToPoint(333);
    ASSERT_TRUE(testsupport::drain());
    testsupport::saveSnapshot(view.get(), QStringLiteral("overlaps-group-date-tip-band-%1").arg(language));
  });
}

}  // namespace
}  // namespace grouptest
