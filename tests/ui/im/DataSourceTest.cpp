// The message table's rows, cells and heights in the real view: the cell kind of each row, heights
// that agree with the cells, the one-time flash, the quick-unsend button, the double click, and a
// rendering of a loaded chat.
#include <QTest>

#include "RowsTestSupport.h"
#include "TestSupport.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

using imtest::IMRowsTest;
using imtest::localNoon;
using imtest::textPayload;

// In the heights test a plain or edited text row carrying this record is expected to gain 30 in
// height.
const QString kReaction = QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0,0,2\"}");

class DataSource : public IMRowsTest {
 protected:
  // Replaces whatever the view loaded with models built from the given records, so row numbers
  // follow the order of the list. The reload and one turn of the event loop come before the
  // return, so that callers ask for cells and rectangles of the new rows and not of the old ones.
  IMViewController& shownWith(const QList<ChatPtr>& records) {
    IMViewController& vc = loadedView();
    showView();
    vc.messages = vc.chatModelsToIMMessageUIModel(records);
    vc.tableView()->reloadData();
    testsupport::spinFor(0);
    return vc;
  }
  // The height of a cell of the kind the test names, without the extras for reactions or the
  // edited mark. Since the caller states the kind, a wrong choice of kind by the view shows up as
  // a difference in height.
  double kindHeight(IMViewController& vc, cells::CellKind kind, int row) {
    return cells::rowHeight(kind, *vc.messages[row], row, CellRoomInfo{vc.roomInfo, nullptr});
  }
};

// The expected height is the bare cell height plus a fixed extra: 30 for a reaction, 30 for the
// edited mark, and both add up. Row 3 has both, so it must be 60 taller than a bare outgoing cell.
TEST_F(DataSource, HeightsAreTheCellsOwnPlusReactionsAndTheEditedMark) {
  ChatPtr plain = record(1, 0, "peer", 1700000000, 1700000000);
  ChatPtr reacted = record(2, 0, "peer", 1700000010, 1700000010);
  reacted->setFeedback_record(kReaction);
  ChatPtr edited = record(3, 0, accountName, 1700000020, 1700000020);
  edited->edited = 1;
  ChatPtr both = record(4, 0, accountName, 1700000030, 1700000030);
  both->edited = 1;
  both->setFeedback_record(kReaction);
  // Kind 7 with send status -2 is the undecrypted GIF; its expected cell is the incoming text cell
  // with no extra.
  ChatPtr gif = record(5, 7, "peer", 1700000040, 1700000040);
  gif->sendStatus = -2;
  ChatPtr notice = record(6, 400, "peer", 1700000050, 1700000050);
  // A row of kind 4 gains nothing, although it carries a feedback record.
  ChatPtr editedNotice = record(7, 4, "peer", 1700000060, 1700000060, QStringLiteral("{}"));
  editedNotice->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0,0,0\"}"));
  IMViewController& vc = shownWith({plain, reacted, edited, both, gif, notice, editedNotice});
  ASSERT_EQ(vc.messages.size(), 7);
  IMTableView* table = vc.tableView();

  struct Case {
    int row;
    cells::CellKind cell;
    double extra;
  };
  const Case cases[] = {
      {0, cells::CellKind::CustomIncoming, 0},  {1, cells::CellKind::CustomIncoming, 30},
      {2, cells::CellKind::CustomOutgoing, 30}, {3, cells::CellKind::CustomOutgoing, 60},
      {4, cells::CellKind::CustomIncoming, 0},  {5, cells::CellKind::CustomIncoming, 0},
      {6, cells::CellKind::CustomIncoming, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_DOUBLE_EQ(vc.tableViewHeightOfRow(table, c.row), kindHeight(vc, c.cell, c.row) + c.extra);
    // The table's own layout must agree with the height callback; if the two differed, rows would
    // overlap or leave gaps.
    EXPECT_DOUBLE_EQ(table->rectOfRow(c.row).height(), vc.tableViewHeightOfRow(table, c.row));
    IMTableCellView* cell = table->viewAtRow(c.row, true);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cellReuseIdentifier(), cells::reuseIdentifier(c.cell));
  }
  // The GIF not yet decrypted is measured as the text cell that shows it, not as a picture.
  EXPECT_NE(vc.tableViewHeightOfRow(table, 4), kindHeight(vc, cells::CellKind::ImageIncoming, 4));
  EXPECT_EQ(vc.numberOfRowsInTableView(table), 7);
}

// The flash belongs to the message held in yellowBGChat. The view clears that field itself once
// the flash is over, and a later reload must not start it again.
TEST_F(DataSource, AJumpTargetFlashesOnce) {
  ChatPtr target = record(2, 0, "peer", 1700000010, 1700000010);
  IMViewController& vc = shownWith({record(1, 0, "peer", 1700000000, 1700000000), target});
  // A second object with the same id as row 1: the target has to be matched by message, because
  // comparing pointers would find no row.
  vc.yellowBGChat = record(2, 0, "peer", 1700000010, 1700000010);  // the same message, another holder
  vc.tableView()->reloadData();
  testsupport::spinFor(0);
  EXPECT_TRUE(vc.tableView()->viewAtRow(1, true)->doAnimated());
  EXPECT_FALSE(vc.tableView()->viewAtRow(0, true)->doAnimated());
  // Reloading before the view has let go of the target could flash the row again, so the test
  // waits up to 8 seconds for the field to become empty.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.yellowBGChat; }, 8000));
  vc.tableView()->reloadData();
  testsupport::spinFor(0);
  EXPECT_FALSE(vc.tableView()->viewAtRow(1, true)->doAnimated());
}

// Rows 1, 2 and 3 are the user's own, yet row 3 alone offers the button. The newer message of the
// peer in row 4 does not take it away.
TEST_F(DataSource, OnlyTheLowestRowThatMayBeUnsentShowsTheButton) {
  IMViewController& vc =
      shownWith({record(1, 0, "peer", 1700000000, 1700000000), record(2, 0, accountName, 1700000010, 1700000010),
                 record(3, 0, accountName, 1700000020, 1700000020), record(4, 0, accountName, 1700000030, 1700000030),
                 record(5, 0, "peer", 1700000040, 1700000040)});
  auto shown = [&] {
    QList<bool> out;
    for (int row = 0; row < 5; ++row) out << !vc.tableView()->viewAtRow(row, true)->quickUnsendButton.hidden;
    return out;
  };
  EXPECT_EQ(shown(), (QList<bool>{false, false, false, true, false}));
  testsupport::saveSnapshot(&vc, QStringLiteral("im-quick-unsend-button"));
  // Hovered, it turns red.
  IMTableCellView* own = vc.tableView()->viewAtRow(3, true);
  // rectOfRow counts from the top of the whole list, while the mouse event needs viewport
  // coordinates. With a row at 240 and the list scrolled by 100, the row starts at 140, and the
  // centre of the button inside the cell is added to that.
  const QPoint over = ((vc.tableView()->rectOfRow(3).topLeft() - vc.tableView()->visibleRect().topLeft()) +
                       own->quickUnsendButton.frame.center())
                          .toPoint();
  QTest::mouseMove(vc.tableView()->viewport(), over);
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return own->quickUnsendButton.imageName == QStringLiteral("button_send_unsent_hover");
  })) << qPrintable(own->quickUnsendButton.imageName);
  testsupport::saveSnapshot(&vc, QStringLiteral("im-quick-unsend-button-hover"));
  // While the newest message is not loaded, none.
  vc.haveMoreNewMessage = true;
  // The cells have to be filled again after the flag changes, before the buttons are read.
  vc.tableView()->reloadData();
  testsupport::spinFor(0);
  EXPECT_EQ(shown(), (QList<bool>(5, false)));
}

TEST_F(DataSource, ADoubleClickQuotesWhatMayBeQuoted) {
  IMViewController& vc =
      shownWith({record(1, 0, "peer", 1700000000, 1700000000), record(2, 400, "peer", 1700000010, 1700000010)});
  // Gives -1 when nothing is quoted, so refusal and success can be told apart by one number.
  auto quoted = [&vc] { return vc.selectChat ? vc.selectChat->chatId().value_or(-1) : -1; };
  // The row of kind 400 is tried first, while no quote is set, so -1 shows that the click was
  // refused.
  vc.doubleClickEntireCellView(vc.tableView()->viewAtRow(1, true));
  EXPECT_EQ(quoted(), -1) << "a row the rule refuses";
  vc.doubleClickEntireCellView(vc.tableView()->viewAtRow(0, true));
  EXPECT_EQ(quoted(), 1);
  ASSERT_TRUE(vc.quoteEdit().selectMessageView());
  EXPECT_FALSE(vc.quoteEdit().selectMessageView()->isHidden());
  // The quote is closed before the next click; otherwise id 1 would still be set and the last
  // check could not tell an ignored click from an old quote.
  vc.quoteEdit().selectMessageViewOnCloseButton();
  // This cell was never placed in the table, so it has no row to look up, and the click must leave
  // the quote empty.
  auto stray = cells::makeCell(cells::CellKind::CustomIncoming);
  vc.doubleClickEntireCellView(stray.get());
  EXPECT_EQ(quoted(), -1) << "a cell not in the table";
}

// Unlike the other tests here, this one stores its messages first and lets the view read them, so
// loading, ordering and date labels are covered together.
TEST_F(DataSource, ALoadedChatRenders) {
  // Stored over three days, in several scripts; the view loads them as it opens.
  struct Line {
    int daysAgo;
    double offset;
    bool own;
    QString text;
  };
  const Line lines[] = {
      {2, 0, false, QStringLiteral("Hi! Are we still on for the design review tomorrow at ten?")},
      {2, 60, true, QStringLiteral("Yes, I booked the small room.")},
      {1, 0, false, QStringLiteral("这是中文消息，测试一下换行和标点符号。")},
      {1, 30, true, QStringLiteral("👍🎉")},
      {1, 90, false, QStringLiteral("مرحبا، هل وصلت الملفات؟")},
      {1, 120, true, QStringLiteral("שלום! כן, הכול הגיע. Thanks 🙏")},
      {0, 0, false, QStringLiteral("日本語とEnglishを混ぜたメッセージです。")},
      {0, 40, true, QStringLiteral("ok")},
      {0, 80, false,
       QStringLiteral("A longer message that wraps over several lines so that the bubble shows how it keeps its "
                      "width and its margins on both sides of the list.")},
  };
  int i = 0;
  for (const Line& line : lines) {
    roomtest::Msg m;
    m.room = roomId;
    // Times are counted from local noon, so the small offsets stay within their day and the
    // grouping does not depend on the hour at which the test runs.
    m.time = localNoon(line.daysAgo, line.offset);
    m.serverTime = m.time;
    m.globalId = 7000 + i++;
    m.owner = line.own ? accountName : QStringLiteral("peer");
    m.text = textPayload(line.text);
    addMessage(m);
  }
  IMViewController& vc = loadedView();
  showView();
  ASSERT_EQ(vc.messages.size(), 9);
  // Rows 0 and 1 are two days old, rows 2 to 5 are from yesterday and rows 6 to 8 from today. A
  // label is expected at 2 and 6, where the day changes, and none on row 0, which has no row above
  // it.
  EXPECT_EQ(dateLabels(vc.messages), (QList<bool>{false, false, true, false, false, false, true, false, false}));
  snapshotBothEnds(vc, QStringLiteral("im-loaded-chat"));
}

}  // namespace
