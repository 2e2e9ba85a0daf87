// The group chat view's message table: row heights, the quick-unsend button of the lowest
// unsendable row, select boxes by selection mode, and the width bubbles may use.
#include "GroupViewTestSupport.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatPostList.h"
#include "ui/foundation/IMTextView.h"

namespace grouptest {
namespace {

class GroupViewTableTest : public GroupViewTest {
 protected:
  // Asks the view for the cell as the table would. A cell is set up from the view's state at the
  // time of the call, so a test can change a field and ask again without reloading. Rows past the
  // end give null.
  IMTableCellView* cellAt(int row) { return view->tableViewViewForRow(view->tableView(), row); }
};

TEST_F(GroupViewTableTest, EditedTextRowsWithReactionsAreSixtyPointsTaller) {
  addGroup();
  GroupChatPtr plain = addMessage(QStringLiteral("alice"), 0, QStringLiteral("same text"));
  GroupChatPtr marked = addMessage(QStringLiteral("bob"), 1, QStringLiteral("same text"));
  marked->edited = 1;
  marked->setFeedback_record(QStringLiteral(R"({"feedback_type":1,"feedback_value":"2,1"})"));
  // The view reads its rows from the database, so the edit and the reaction must be stored there.
  // The object in memory just supplies the values and the row's id.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE GroupMessage SET edited = 1, feedback_record = ? WHERE id = ?"),
                                 {marked->feedback_record(), marked->chatId().value_or(0)}));
  });
  makeView();
  showView();
  ASSERT_EQ(view->rows.size(), 2u);
  IMTableView* table = view->tableView();
  // The height for the same row before the extra is added, so the 60 points are checked apart from
  // whatever the text itself measures.
  const double base = view->getIMCellViewNeedHeight(*view->rows[1], 1);
  EXPECT_DOUBLE_EQ(view->tableViewHeightOfRow(table, 1), base + 60);
  EXPECT_DOUBLE_EQ(view->tableViewHeightOfRow(table, 0), view->getIMCellViewNeedHeight(*view->rows[0], 0));
  // Rows beyond the list have no height and no cell.
  EXPECT_EQ(view->tableViewHeightOfRow(table, 2), 0);
  EXPECT_EQ(cellAt(5), nullptr);
}

TEST_F(GroupViewTableTest, OnlyTheLowestUnsendableRowShowsQuickUnsendWhileTheNewestIsShown) {
  addGroup();
  addMessage(accountName, 0);
  addMessage(accountName, 1);
  addMessage(QStringLiteral("alice"), 2);
  makeView();
  showView();
  ASSERT_EQ(view->rows.size(), 3u);
  EXPECT_TRUE(cellAt(0)->quickUnsendButton.hidden);
  // Row 1 is the lowest of the account's own messages, though not the last row: Alice's message
  // below it does not take the button away.
  EXPECT_FALSE(cellAt(1)->quickUnsendButton.hidden);
  EXPECT_TRUE(cellAt(2)->quickUnsendButton.hidden);
  // With newer messages still unloaded, a lower row of the account's own might exist, so row 1 no
  // longer counts as the lowest.
  view->haveMoreNewMessage = true;
  EXPECT_TRUE(cellAt(1)->quickUnsendButton.hidden);
}

TEST_F(GroupViewTableTest, SelectBoxesFollowTheSelectionMode) {
  addGroup();
  addMessage(QStringLiteral("alice"), 0);
  GroupChatPtr contact = messagerows::group<GroupChat>(static_cast<int>(kGroupId))
                             .sender(QStringLiteral("bob"))
                             .kind(MessageProtocol::kTypeContactCard)
                             .text(QStringLiteral(R"({"user_name":"%1"})").arg(accountName))
                             .readCount(1)
                             .time(kFirstTime + 120)
                             .serverTime(kFirstTime + 120)
                             .globalId(1100)
                             .build();
  ASSERT_TRUE(contact->create());
  makeView();
  showView();
  ASSERT_EQ(view->rows.size(), 2u);
  // The text row alone is put in the selection; the card is left out on purpose for the checks
  // below.
  view->selectObjects = {view->rows[0]->tag};
  view->showSelectConfirmView([] {}, [] {}, 2);
  struct Case {
    qint64 mode;
    bool textSelectable;
    bool cardSelectable;
  };
  // Forwarding takes both kinds; copying texts only.
  for (const Case c : {Case{2, true, false}, Case{1, true, true}, Case{0, true, true}}) {
    SCOPED_TRACE(c.mode);
    view->messageSelectMode = c.mode;
    IMTableCellView* text = cellAt(0);
    EXPECT_FALSE(text->selectView.hidden);
    EXPECT_EQ(!text->selectView.selectedImage.hidden, c.textSelectable);
    EXPECT_TRUE(text->quickUnsendButton.hidden);
    // The card is not selected, yet its image is expected in modes 1 and 0. The flag thus follows
    // whether the mode lets the row be selected, not whether it has been picked.
    EXPECT_EQ(!cellAt(1)->selectView.selectedImage.hidden, c.cardSelectable);
  }
}

TEST_F(GroupViewTableTest, BubblesMayUseTheViewWidthLessTheMarginAndThePostList) {
  addGroup();
  makeView(QSize(800, 600));
  EXPECT_DOUBLE_EQ(view->imMessageItemGetMaxWidth(nullptr), 640);
  // A view not shown keeps its size: the chat gives the list its width.
  view->postList().showPostListView();
  // Showing the list takes 280 points off the limit at this width, from 640 down to 360.
  EXPECT_DOUBLE_EQ(view->imMessageItemGetMaxWidth(nullptr), 360);
}

TEST_F(GroupViewTableTest, ADoubleClickQuotesTheRowUnlessSelecting) {
  addGroup();
  // A call record is never quoted; a text is.
  GroupChatPtr call = addMessage(QStringLiteral("alice"), 0);
  // Changed and stored before the view is made, so the row is loaded as a call record.
  call->messageType = 1;
  call->update();
  addMessage(QStringLiteral("bob"), 1);
  makeView();
  showView();
  ASSERT_EQ(view->rows.size(), 2u);
  // Gives 0 when nothing is quoted. The messages here have ids 1000 and 1001, so 0 cannot be
  // mistaken for one of them.
  const auto quotedId = [&] { return view->selectChat ? view->selectChat->global_id.value_or(0) : 0; };
  view->doubleClickEntireCellView(view->tableView()->viewAtRow(0, true));
  EXPECT_EQ(quotedId(), 0);
  view->doubleClickEntireCellView(view->tableView()->viewAtRow(1, true));
  EXPECT_EQ(quotedId(), 1001);
  ASSERT_TRUE(view->selectMessageView());
  EXPECT_FALSE(view->selectMessageView()->isHidden());
  // The quote is closed first. Otherwise 1001 would still be set and the last check could not show
  // that selection mode refuses a new one.
  view->selectMessageViewOnCloseButton();
  view->showSelectConfirmView([] {}, [] {}, 0);
  view->doubleClickEntireCellView(view->tableView()->viewAtRow(1, true));
  EXPECT_EQ(quotedId(), 0);
}

TEST_F(GroupViewTableTest, OnlyTheOwnWindowsResizeLaysTheBubblesOutAgain) {
  addGroup();
  addMessage(QStringLiteral("alice"), 0);
  QWidget window;
  window.resize(700, 600);
  makeView();
  view->setParent(&window);
  window.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
  QWidget other;
  other.resize(300, 300);
  other.show();
  // Set without the measuring that follows typing.
  view->replaceInputText(QString(400, QLatin1Char('w')));
  const double before = view->textContentViewHeightConstraint;
  other.resize(500, 500);
  // A fixed wait, as the expected outcome is that nothing happens and there is no condition to
  // spin on.
  testsupport::spinFor(30);
  EXPECT_EQ(view->textContentViewHeightConstraint, before);
  window.resize(720, 600);
  testsupport::spinFor(30);
  EXPECT_GT(view->textContentViewHeightConstraint, before);
  // Detached before window is destroyed at the end of the scope. A QWidget deletes its children,
  // and the fixture, which owns the view, would then delete it a second time.
  view->setParent(nullptr);
}

}  // namespace
}  // namespace grouptest
