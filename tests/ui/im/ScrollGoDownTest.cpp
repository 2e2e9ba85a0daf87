// The go-down button (when it shows, where it sits, what it does, its delayed update) and the
// date tip, with a rendered chat that shows the unread mark, the date tip and the button; and the
// newest own bubble kept whole at the foot when it grows after it shows.
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTest>

#include "../chat/GoDownButtonCases.h"
#include "ScrollTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

using imtest::IMScrollTest;

class ScrollGoDown : public IMScrollTest {
 protected:
  // A shown view of `count` stored messages, its newest page in and at the bottom.
  IMViewController& shownHistory(int count) {
    showHistory(count);
    return *view;
  }
  static int bottomScroll(IMViewController& vc) { return vc.tableView()->verticalScrollBar()->maximum(); }
};

TEST_F(ScrollGoDown, TheButtonHidesWithinOneLastRowHeightOfTheBottom) {
  IMViewController& vc = shownHistory(40);
  ASSERT_NE(vc.goDownButton(), nullptr);
  EXPECT_TRUE(vc.goDownButton()->isHidden());
  const double last = vc.getLastCellHeight();
  ASSERT_GT(last, 0);
  const double edge = bottomScroll(vc) - last;  // the lowest position that still counts as the bottom
  struct Case {
    int y;
    bool hidden;
  };
  for (const Case& c : {Case{bottomScroll(vc), true}, Case{static_cast<int>(std::ceil(edge)), true},
                        Case{static_cast<int>(std::floor(edge)) - 1, false}, Case{100, false}}) {
    SCOPED_TRACE(c.y);
    scrollTo(vc, c.y);
    ASSERT_EQ(scrollY(vc), c.y);
    EXPECT_EQ(vc.currentIsbottom(), c.hidden);
    vc.updateGoDownButton();
    EXPECT_EQ(vc.goDownButton()->isHidden(), c.hidden);
  }
}

TEST_F(ScrollGoDown, TheButtonIsUpdatedHalfASecondAfterTheLastScroll) {
  IMViewController& vc = shownHistory(80);
  ASSERT_TRUE(vc.goDownButton()->isHidden());
  scrollTo(vc, bottomScroll(vc) / 2);
  // A fifth of a second without a turn of the event loop, so that the first request is still
  // pending when the second scroll comes: a wait that ran the loop could let it fire on a loaded
  // machine. Left alone, it would show the button 300 ms after the second scroll.
  QElapsedTimer between;
  between.start();
  while (between.elapsed() < 200) {
  }
  EXPECT_TRUE(vc.goDownButton()->isHidden());
  // The first scroll's request was replaced: half a second from the second one.
  godownbuttoncases::expectShownHalfASecondAfterScrolling(vc, [&] { scrollTo(vc, bottomScroll(vc) / 2 + 30); });
}

TEST_F(ScrollGoDown, TheButtonSitsAboveTheInputOrTheQuoteBarOrTheGoBackBar) {
  IMViewController& vc = shownHistory(40);
  const int offset = vc.tableView()->verticalScrollBar()->width() + 9;
  const int w = vc.width();
  const int h = vc.height();
  auto* goBack = new QWidget(&vc);
  goBack->setGeometry(0, 400, w, 34);
  goBack->hide();
  vc.goBackReplyContentView = goBack;
  // The input bar (toolbar and input area) as laid out.
  const int input = vc.toolbarContentView->geometry().top();
  ASSERT_GT(input, 0);
  ASSERT_LT(input, h);
  // The real quote bar sits just above the input bar.
  const int quoteTop = input - IMSelectMessageView::kHeight;
  struct Case {
    const char* name;
    bool postList;  // the posts side list opens: the window grows by its width, the chat keeps its own
    bool quoting;
    bool goBackShown;
    int right;   // the button's right edge
    int bottom;  // the button's bottom edge
  };
  const Case cases[] = {
      {"above the input bar", false, false, false, w - offset, input - offset - 19},
      {"beside the posts list", true, false, false, w - offset, input - offset - 19},
      {"above the go-back bar", false, false, true, w - offset, input - 34 - offset - 19},
      {"above the quote bar", false, true, true, w - offset, quoteTop - offset - 19},
      {"closed quote bar", false, false, false, w - offset, input - offset - 19},
  };
  // Right of x = 280 the window grows by the list's whole width whatever the screen.
  vc.window()->move(300, 40);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.window()->x() == 300; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.postList) {
      vc.postList().showPostListView();
    } else {
      vc.postList().hidePostListView();
    }
    ASSERT_TRUE(testsupport::spinUntil([&] { return vc.width() == w + vc.postListWidth(); }));
    vc.viewDidLayout();
    goBack->setVisible(c.goBackShown);
    if (c.quoting) {
      vc.quoteEdit().quoteMessageByObject(vc.messages.last());
      goBack->setVisible(c.goBackShown);
    } else {
      vc.quoteEdit().selectMessageViewOnCloseButton();
    }
    vc.updateGoDownButtonPosition();
    const QRect button = vc.goDownButton()->geometry();
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.x() + button.width(), c.right);
    EXPECT_EQ(button.y() + button.height(), c.bottom);
  }
}

TEST_F(ScrollGoDown, AClickScrollsToTheBottomAndClosesTheGoBackBar) {
  int closed = 0;
  IMViewController::Later l;
  l.hideGoBackReplyView = [&](IMViewController&) { ++closed; };
  IMViewController::setLater(l);
  IMViewController& vc = shownHistory(40);
  scrollTo(vc, 100);
  vc.updateGoDownButton();
  ASSERT_FALSE(vc.goDownButton()->isHidden());
  const quint64 reads = IMViewScrollTestAccess::reads(vc);
  QTest::mouseClick(vc.goDownButton(), Qt::LeftButton);
  EXPECT_TRUE(vc.currentIsbottom());
  EXPECT_TRUE(vc.goDownButton()->isHidden());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(IMViewScrollTestAccess::reads(vc), reads) << "the newest message is loaded already";
}

TEST_F(ScrollGoDown, AClickAwayFromTheNewestMessagesLoadsTheNewestPage) {
  showHistory(100);
  IMViewController& vc = *view;
  const QList<qint64> newest = rowIds(vc.messages);
  vc.scrollToChat(storedChat(newest.first() - 50), false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
  ASSERT_TRUE(vc.haveMoreNewMessage);
  vc.updateGoDownButton();
  ASSERT_FALSE(vc.goDownButton()->isHidden());
  QTest::mouseClick(vc.goDownButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending(); }));
  EXPECT_FALSE(vc.haveMoreNewMessage);
  EXPECT_EQ(rowIds(vc.messages), newest);
  EXPECT_TRUE(vc.currentIsbottom());
}

TEST_F(ScrollGoDown, TheDateTipShowsTheDateOfTheFirstVisibleRow) {
  IMViewController& vc = shownHistory(40);
  scrollTo(vc, 130);
  const int first = vc.tableView()->rowAtPoint(vc.tableView()->visibleRect().topLeft());
  ASSERT_GE(first, 0);
  EXPECT_TRUE(vc.dateTipView()->isVisible());
  EXPECT_EQ(vc.dateTipView()->text(), StyleUtil::normalrizeDateString(vc.messages[first]->date));
  EXPECT_FALSE(vc.dateTipView()->text().isEmpty());
  // Centred over the rows, at the top of the list (under the header).
  const QRect tip = vc.dateTipView()->geometry();
  const QRect rows = vc.tableView()->geometry();
  const int rowsWidth = rows.width() - vc.tableView()->verticalScrollBar()->width();
  EXPECT_LE(std::abs(tip.center().x() - (rows.left() + rowsWidth / 2)), 1);
  EXPECT_GE(tip.top(), rows.top());
  EXPECT_LT(tip.top() - rows.top(), 20);
}

TEST_F(ScrollGoDown, RenderedChatWithTheUnreadMarkTheDateTipAndTheButton) {
  const QStringList texts = {
      QStringLiteral("ok"),
      QStringLiteral("A longer message that wraps over more than one line of the bubble, so the row is taller "
                     "than the others and the date tip floats above it."),
      QStringLiteral("😀🎉👍"),
      QStringLiteral("مرحبا، كيف حالك اليوم؟"),
      QStringLiteral("שלום, מה שלומך?"),
      QStringLiteral("Mixed 中文 and English, עברית too"),
  };
  const double start = imtest::localNoon(1);
  for (int i = 0; i < 36; ++i) {
    roomtest::Msg m;
    m.room = roomId;
    m.time = m.serverTime = start + 60 * i;
    m.globalId = 8000 + i;
    m.owner = i % 3 == 0 ? accountName : QStringLiteral("peer");
    m.text = imtest::textPayload(texts[i % texts.size()]);
    m.readCount = i >= 30 ? 0 : 1;
    if (m.owner != QStringLiteral("peer")) m.readCount = 1;
    addMessage(m);
  }
  // Two pinned messages: the folded list above the rows.
  for (int i = 0; i < 2; ++i) {
    roomtest::Msg pin;
    pin.room = roomId;
    pin.kind = Chat::kTypePin;
    pin.time = pin.serverTime = start + 30 + 600 * i;
    pin.globalId = 9900 + i;
    pin.text = imtest::json(
        {{"msg", i ? "Design review moved to Thursday 10:00, room 4B" : "Lunch?"}, {"global_id", 8000 + i}});
    addMessage(pin);
  }
  IMViewController::Later l = IMViewController::later();
  IMViewController::setLater(l);
  makeView();
  showView();
  IMViewController& vc = *view;
  vc.viewDidLayout();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.pins().pinChats.size() == 2; }));
  const QRect pinArea = vc.pins().pinScrollView()->geometry();
  EXPECT_EQ(vc.tableView()->y(), pinArea.bottom() + 1);
  EXPECT_GE(pinArea.y(), vc.headView->geometry().bottom());
  // The first unread message is jumped to; the room is marked read only once those rows are in.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.pageReadPending() && vc.tableView()->numberOfRows() > 0; }));
  ASSERT_TRUE(testsupport::drain());
  const auto marked = std::find_if(vc.messages.begin(), vc.messages.end(),
                                   [](const IMMessageUIModelPtr& row) { return row->showUnreadLabel; });
  ASSERT_NE(marked, vc.messages.end());
  EXPECT_EQ((*marked)->tag->global_id, 8031);
  scrollTo(vc, scrollY(vc) - 150);
  vc.updateGoDownButton();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(vc.dateTipView()->isVisible());
  EXPECT_FALSE(vc.goDownButton()->isHidden());
  testsupport::saveSnapshot(&vc, QStringLiteral("im-scroll-unread-datetip-godown"));
}

}  // namespace

namespace {

// The user's newest bubble shows at the list's foot; its record changes and the reload of the
// same rows makes the bubble taller (here the edited mark; a sent picture's thumbnail read after
// its upload does the same): the list, resting at its end, keeps the bubble whole rather than
// leave the growth hidden under the input bar.
TEST_F(ScrollGoDown, TheNewestOwnBubbleStaysWholeWhenItGrowsOnAReloadAfterItShows) {
  IMViewController& vc = shownHistory(40);
  IMTableView& table = *vc.tableView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return table.isAtBottom(); }));
  const ChatPtr sent = record(9000, 0, accountName, 1700000000 + 60 * 41, 1700000000 + 60 * 41,
                              imtest::textPayload(QStringLiteral("on my way")));
  const IMMessageUIModelPtr row = vc.createTextInfoUIModel(sent);
  ASSERT_TRUE(row);
  vc.messages.append(row);
  const int newest = static_cast<int>(vc.messages.size()) - 1;
  table.insertRowsAtIndexes({newest});
  vc.tableViewScrollToBottom();
  const auto wholeInView = [&] {
    const QRectF shown = table.visibleRect();
    const QRectF bubble = table.rectOfRow(newest);
    return bubble.top() >= shown.top() - 0.5 && bubble.bottom() <= shown.bottom() - table.bottomContentInset() + 0.5;
  };
  ASSERT_TRUE(wholeInView());
  const double before = table.rectOfRow(newest).height();

  sent->edited = 1;
  platform::NotificationCenter::defaultCenter().post(
      foundation::kMessageUpdatedImmediateNotification, QVariant(),
      {{QStringLiteral("type"), 1},
       {QStringLiteral("chat"), QVariant::fromValue<std::shared_ptr<MessageProtocol>>(sent)}});
  ASSERT_TRUE(testsupport::drain());
  ASSERT_GT(table.rectOfRow(newest).height(), before) << "the bubble did not grow";
  EXPECT_TRUE(wholeInView()) << "its bottom " << table.rectOfRow(newest).bottom() << ", the list's "
                             << table.visibleRect().bottom();
  EXPECT_TRUE(table.isAtBottom());
}

}  // namespace
