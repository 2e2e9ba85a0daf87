// Texts and stickers to a broadcast list: the record, its payload, its row and its send, the text
// size chosen by dragging the send button, and what makes no record.
#include <QRegularExpression>

#include "../chat/BlankTextCases.h"
#include "BroadcastSendTestSupport.h"

using namespace broadcastsendtest;

namespace {

// Sends texts and stickers and checks the record, its payload, its row and the state the input
// returns to. Text goes in by key presses, by the send button or straight through the sending
// object, and in each case the record reaches the recorded sends over a queue, so waitForSends or
// drain comes before any count. A size dragged on the send button is held by the compose bar and
// belongs to one message only.
class BroadcastSendText : public BroadcastSendTest {};

TEST_F(BroadcastSendText, ATextIsStoredShownAndSentAsTypedWithoutAStyle) {
  BroadcastIMViewController& input = shownInput();
  type(QStringLiteral("  hello there  "));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitForSends(1));
  const BroadcastChatPtr record = sentAt(0);
  ASSERT_TRUE(record);
  {
    // The recorded sends are filled from another queue, so reading them directly needs the lock.
    // The block ends before the next checks, since sentAt takes the same mutex.
    std::lock_guard lock(recorded->mutex);
    EXPECT_EQ(recorded->sends[0].second->tag_id, broadcasttest::kTagId);
  }
  // The text keeps its white space; no style goes with a text of the input's own size.
  EXPECT_EQ(payloadOf(record), QJsonObject({{"msg", "  hello there  "}}));
  EXPECT_EQ(record->messageType, 0);
  EXPECT_EQ(record->sendStatus, 1);
  EXPECT_EQ(record->sender, accountName);
  EXPECT_EQ(record->groupID(), broadcasttest::kTagId);
  EXPECT_TRUE(DNMRIMWebServicer::broadcastCacheCheck(record)) << "a running send never counts as failed";
  EXPECT_EQ(storedMessages(), 1);
  ASSERT_EQ(rowIds(), std::vector<qint64>{*record->chatId()});
  EXPECT_TRUE(input.textView->toPlainText().isEmpty());
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 50);
  // A text without a chosen size leaves the count of custom sizes alone.
  EXPECT_EQ(AccountPreferenceManager::instance().getCustomFontCountByAccountName(accountName), 0);
}

TEST_F(BroadcastSendText, BlankTextsAndListsWithoutMembersMakeNothing) {
  struct Case {
    const char* name;
    int members;
    QString text;
  };
  std::vector<Case> cases;
  // The blank texts go to a list with two members, so only the text can stop them. The last case
  // turns this round: a proper text and nobody to receive it.
  for (const blanktextcases::Case& blank : blanktextcases::cases()) cases.push_back({blank.name, 2, blank.text});
  cases.push_back({"a list without members", 0, QStringLiteral("hello")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // True from the second case on. The old view goes before its list is deleted, and the delete
    // makes room for shownInput to add the list again.
    if (view) {
      view.reset();
      inDB([](database::Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Tag"), {}); });
    }
    shownInput(c.members);
    view->textView->setPlainText(c.text);
    view->sending().didPressSendButton();
    // Without this the zeros below would pass even if a send were still waiting in the queue.
    drain();
    EXPECT_EQ(recorded->count(), 0u);
    EXPECT_EQ(storedMessages(), 0);
    EXPECT_TRUE(view->messages.isEmpty());
  }
}

TEST_F(BroadcastSendText, ADraggedSizeGoesWithTheNextTextOnlyAndCountsOnce) {
  BroadcastIMViewController& input = shownInput();
  // Starts the count from a known 0, so that the rise to 1 shows.
  AccountPreferenceManager::instance().setCustomFontCount(0, accountName);
  type(QStringLiteral("big"));
  // Pressing comes before dragging: the pointer's entry makes the button's track grow, and
  // dragSendButtonTo works out its point from the button's height.
  pressSendButton();
  dragSendButtonTo(1);
  EXPECT_EQ(input.textView->font().pixelSize(), 60);
  releaseSendButton();
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(payloadOf(sentAt(0)),
            QJsonObject({{"parse_mode", "CUSTOM_STYLE"}, {"CUSTOM_STYLE_FONTSIZE", 60.0}, {"msg", "big"}}));
  EXPECT_EQ(input.textView->font().pixelSize(), 14) << "the input returns to its own size";
  EXPECT_FALSE(input.composeBar()->customStyleFont());
  EXPECT_EQ(AccountPreferenceManager::instance().getCustomFontCountByAccountName(accountName), 1);

  type(QStringLiteral("small"));
  pressSendButton();
  dragSendButtonTo(0);
  EXPECT_EQ(input.textView->font().pixelSize(), 10);
  releaseSendButton();
  type(QStringLiteral("plain"));
  key(Qt::Key_Return);
  // Sends add up over the test: one before and two here. The third was typed after a drag and must
  // come without a style, which shows that the size did not stay behind.
  ASSERT_TRUE(waitForSends(3));
  EXPECT_EQ(payloadOf(sentAt(1)).value("CUSTOM_STYLE_FONTSIZE").toDouble(), 10.0);
  EXPECT_EQ(payloadOf(sentAt(2)), QJsonObject({{"msg", "plain"}}));
  EXPECT_EQ(AccountPreferenceManager::instance().getCustomFontCountByAccountName(accountName), 1)
      << "never raised above 1 here";
}

TEST_F(BroadcastSendText, ReleasingAfterADragOverAnEmptyInputSendsNothingAndDropsTheSize) {
  BroadcastIMViewController& input = shownInput();
  pressSendButton();
  dragSendButtonTo(0.5);
  // Halfway up the track gives 36, so a size really was set before the release has to drop it.
  EXPECT_EQ(input.textView->font().pixelSize(), 36);
  releaseSendButton();
  drain();
  EXPECT_EQ(recorded->count(), 0u);
  EXPECT_EQ(input.textView->font().pixelSize(), 14);
  // Checked although nothing was sent: a size left in the compose bar would go with the next text.
  EXPECT_FALSE(input.composeBar()->customStyleFont());
}

TEST_F(BroadcastSendText, ASizeShowsInTheInputAndItsHeightFollows) {
  struct Case {
    double offset;
    int size;
  };
  // Offsets beyond either end are held at 10 and 60. Just inside the ends the size already moves:
  // 0.01 gives 12 and 0.99 gives 58.
  const Case cases[] = {{-0.2, 10}, {0, 10}, {0.01, 12}, {0.5, 36}, {0.99, 58}, {1, 60}, {1.3, 60}};
  BroadcastIMViewController& input = shownInput();
  type(QStringLiteral("sized"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Hands the offset straight to the compose bar, so values outside 0 to 1 can be tried without
    // working out a point on the button.
    input.composeBar()->sendMsgButtonMouseDrag(sendButton(), c.offset);
    EXPECT_EQ(input.textView->font().pixelSize(), c.size);
    EXPECT_EQ(input.composeBar()->customStyleFont()->pixelSize(), c.size);
  }
  // One line of 60-point text is higher than the input's resting 50 points.
  EXPECT_GT(input.textContentViewHeightConstraint, 50);
  // Taking the style away has to bring the height back by itself, as the text stays the same.
  input.composeBar()->setCustomStyleFont(std::nullopt);
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 50);
}

TEST_F(BroadcastSendText, TheSendButtonsTrackGrowsUnderThePointer) {
  BroadcastIMViewController& input = shownInput();
  input.composeBar()->sendMsgButtonMouseIN(sendButton());
  EXPECT_DOUBLE_EQ(input.dragSendMsgButtonHeightConstraint, 200);
  EXPECT_EQ(sendButton()->height(), 200);
  // Another button's reports are not this input's.
  SendMsgButton other;
  // The height must stay at 200 here. If the sender were not compared, any button's report would
  // shrink the track.
  input.composeBar()->sendMsgButtonMouseOut(&other);
  EXPECT_DOUBLE_EQ(input.dragSendMsgButtonHeightConstraint, 200);
  input.composeBar()->sendMsgButtonMouseOut(sendButton());
  EXPECT_DOUBLE_EQ(input.dragSendMsgButtonHeightConstraint, 36);
}

TEST_F(BroadcastSendText, AStickerGoesAsItsDictionaryAndOneWithoutIdsDoesNot) {
  BroadcastIMViewController& input = shownInput();
  // The name is optional and simply left out when empty. Both ids are required: an empty sticker
  // id or a set id of 0 gives no dictionary at all.
  EXPECT_EQ(broadcastsend::stickerInfo({QStringLiteral("wave"), 7, QStringLiteral("s1"), {}, {}}),
            QJsonObject({{"productId", 7}, {"stickerId", "s1"}, {"name", "wave"}}));
  EXPECT_EQ(broadcastsend::stickerInfo({QString(), 7, QStringLiteral("s1"), {}, {}}),
            QJsonObject({{"productId", 7}, {"stickerId", "s1"}}));
  EXPECT_FALSE(broadcastsend::stickerInfo({QStringLiteral("x"), 7, QString(), {}, {}}));
  EXPECT_FALSE(broadcastsend::stickerInfo({QStringLiteral("x"), 0, QStringLiteral("s1"), {}, {}}));

  // The same values gave a dictionary above, so the optional holds one when it is dereferenced.
  input.sending().sendStickerMessageWithInfo(*broadcastsend::stickerInfo({QStringLiteral("wave"), 7, "s1", {}, {}}));
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(sentAt(0)->messageType, 33);
  EXPECT_EQ(sentAt(0)->sendStatus, 0);
  EXPECT_EQ(payloadOf(sentAt(0)).value("stickerId").toString(), QStringLiteral("s1"));
  EXPECT_EQ(input.messages.size(), 1);
}

TEST_F(BroadcastSendText, RecordsAreMadeInTheOrderSent) {
  BroadcastIMViewController& input = shownInput();
  // Five sends with no wait between them, so they can pile up in the queue. The numbered texts n0
  // to n4 then show any that overtook another.
  for (int i = 0; i < 5; ++i) input.sending().sendTextMessageWithText(QStringLiteral("n%1").arg(i), std::nullopt);
  ASSERT_TRUE(waitForSends(5));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(payloadOf(sentAt(i)).value("msg").toString(), QStringLiteral("n%1").arg(i));
  EXPECT_EQ(input.messages.size(), 5);
}

}  // namespace

namespace {

// The list as the user sees it while one text is being sent and an earlier one failed: the failed
// row below the others, the running one above it.
TEST_F(BroadcastSendText, RenderingOfAPendingAndAFailedRow) {
  addTag();
  // Both earlier records are stored before the view is made, so it loads them, and only the typed
  // text arrives as a new row.
  addMessage(0, 0, QJsonObject{{"msg", "Delivered to everyone"}});
  // Kept in a variable because its id is needed to find its row at the end of the list.
  const BroadcastChatPtr failed = addMessage(1, 0, QJsonObject{{"msg", "This one failed"}}, 1, -1);
  makeView(QSize(520, 420));
  showView();
  view->textView->setFocus();
  type(QStringLiteral("On its way"));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitForSends(1));
  view->tableViewScrollToBottom();
  ASSERT_TRUE(testsupport::drain());
  // Three rows: the delivered, the running and the failed one. Checked first because back() on an
  // empty list is undefined.
  ASSERT_EQ(rowIds().size(), 3u);
  EXPECT_EQ(rowIds().back(), *failed->chatId()) << "the failed row stands below the running one";
  EXPECT_TRUE(sentAt(0)->checkIsSending());
  EXPECT_FALSE(sentAt(0)->checkChatIsExpired());
  EXPECT_TRUE(failed->checkChatIsExpired());
  EXPECT_FALSE(testsupport::saveSnapshot(view.get(), QStringLiteral("broadcast_send_pending_and_failed")).isNull());
}

}  // namespace
