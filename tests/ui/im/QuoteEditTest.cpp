// Quoting and editing in the one-to-one chat view: what each does to the input and the modes,
// what closing the bar leaves behind, what the bar shows for a record, where it sits as the view
// and the input change, and renderings of the chat with the quote bar and the edit bar.
#include <QDateTime>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>

#include "InputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/PinMsgCell.h"
#include "ui/chat/PinMsgLabel.h"
#include "ui/chat/PinMsgView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

// Seeds a conversation in the database, opens the chat view on it and lets each test drive the
// quote and edit calls. The helpers read the outcome back through the view: the bar widget from
// quoteEdit(), the record it stands for from selectChat. Texts go in before the view opens, so
// ids[i], messages[i] and the i-th given text all mean the same message.
class QuoteEdit : public inputtest::InputTest {
 protected:
  // A shown conversation with the given texts, oldest first (owner, text).
  IMViewController& shownWith(const QList<std::pair<QString, QString>>& texts) {
    const double now = QDateTime::currentSecsSinceEpoch();
    // The first text is ten minutes old and each next one a minute newer, so the rows come out in
    // the given order. The last argument gives each message its own global id from 700 up.
    for (int i = 0; i < texts.size(); ++i) ids << addText(texts[i].first, texts[i].second, now - 600 + i * 60, 700 + i);
    IMViewController& vc = shownInput();
    // The rows arrive through the event loop, hence the wait. EXPECT is used because ASSERT cannot
    // return from a function that gives back a value; after a timeout the failure is recorded and
    // the test still runs on.
    EXPECT_TRUE(testsupport::spinUntil([&] { return vc.messages.size() == texts.size(); }));
    return vc;
  }
  IMSelectMessageView* bar() { return vc().quoteEdit().selectMessageView(); }
  // Copes with a bar that was never made. The direct bar()-> calls in the tests do not, so they
  // belong after something has been quoted or edited.
  bool barShown() { return bar() && !bar()->isHidden(); }
  // Gives -1 both when nothing is selected and when the selected record has no id, so -1 in a test
  // means that the bar stands for no stored message.
  qint64 barRecord() { return vc().selectChat ? vc().selectChat->chatId().value_or(-1) : -1; }

  QList<qint64> ids;
};

// One view goes through all the steps, and each step starts from the text and modes the one before
// it left: quote over a draft, edit over that quote, close, quote and close, then edit and quote
// over the edit. Moving a step changes what the later ones expect.
TEST_F(QuoteEdit, QuotingKeepsTheTextEditingReplacesItAndClosingUndoesOnlyTheEdit) {
  IMViewController& input =
      shownWith({{QStringLiteral("peer"), QStringLiteral("lunch?")}, {accountName, QStringLiteral("helo")}});
  int goBackClosed = 0;
  IMViewController::Later l;
  l.hideGoBackReplyView = [&](IMViewController&) { ++goBackClosed; };
  IMViewController::setLater(l);
  type(QStringLiteral("draft"));
  // Schedule mode and burn mode are both switched on first, because quoting treats them
  // differently: it ends the first and leaves the second alone.
  chatschedule::ChatScheduleMode::of(input, {}).setScheduleMode(true);
  input.burnMode = true;
  calls.clear();

  input.quoteEdit().quoteMessageByObject(input.messages[0]);
  EXPECT_TRUE(barShown());
  EXPECT_EQ(barRecord(), ids[0]);
  // 0 is the value with no edit under way; the edit of a text further down sets 3.
  EXPECT_EQ(input.editingMode, 0);
  EXPECT_EQ(input.inputText(), QStringLiteral("draft"));
  EXPECT_TRUE(input.burnMode) << "quoting keeps burn mode";
  EXPECT_FALSE(chatschedule::isOn(input)) << "quoting leaves schedule mode";
  EXPECT_EQ(goBackClosed, 1);
  // Compared with the name the view holds right now, not with a fixed text, because the display
  // name is looked up separately and may not have arrived yet.
  EXPECT_EQ(bar()->titleLabel->stringValue(), input.getDisplayNameFromAccountName(QStringLiteral("peer")));
  EXPECT_EQ(bar()->subTitleLabel->stringValue(), QStringLiteral("lunch?"));
  EXPECT_TRUE(input.textView->hasFocus());

  // An edit started over the quote takes the bar and replaces the text.
  input.quoteEdit().editMessageByObject(input.messages[1]);
  EXPECT_TRUE(barShown());
  EXPECT_EQ(barRecord(), ids[1]);
  EXPECT_EQ(input.editingMode, 3);
  EXPECT_EQ(input.inputText(), QStringLiteral("helo"));
  // Here an edit differs from a quote, which left burn mode on a few lines above.
  EXPECT_FALSE(input.burnMode);
  EXPECT_FALSE(input.dragSendMsgButton->mouseDetectEnable()) << "no size drag while editing";
  EXPECT_EQ(bar()->subTitleLabel->stringValue(), QStringLiteral("helo"));
  // The bar says it edits, where a quote names the sender.
  EXPECT_EQ(bar()->titleLabel->stringValue(), QStringLiteral("Editing"));

  // Closing an edit leaves no text behind.
  QTest::mouseClick(bar()->closeButton, Qt::LeftButton);
  EXPECT_FALSE(barShown());
  EXPECT_EQ(barRecord(), -1);
  EXPECT_EQ(input.editingMode, 0);
  // The input ends empty and does not go back to "draft": the edit replaced that text, and closing
  // does not restore it.
  EXPECT_TRUE(input.inputText().isEmpty());
  EXPECT_TRUE(input.dragSendMsgButton->mouseDetectEnable());

  // Closing a quote keeps what was typed.
  type(QStringLiteral("keep me"));
  input.quoteEdit().quoteMessageByObject(input.messages[0]);
  input.quoteEdit().selectMessageViewOnCloseButton();
  EXPECT_FALSE(barShown());
  EXPECT_EQ(barRecord(), -1);
  EXPECT_EQ(input.inputText(), QStringLiteral("keep me"));

  // A quote started over an edit keeps the edit's text but sends as a new message.
  input.quoteEdit().editMessageByObject(input.messages[1]);
  input.quoteEdit().quoteMessageByObject(input.messages[0]);
  EXPECT_EQ(input.editingMode, 0);
  EXPECT_EQ(barRecord(), ids[0]);
  // Leaving the edit by way of a quote keeps "helo", whereas closing the edit with its button
  // emptied the input. Only the mode falls back to 0.
  EXPECT_EQ(input.inputText(), QStringLiteral("helo"));
  EXPECT_EQ(bar()->titleLabel->stringValue(), input.getDisplayNameFromAccountName(QStringLiteral("peer")));
}

TEST_F(QuoteEdit, TheBarShowsTheMessageOnOneLineOrSaysItIsNotDecrypted) {
  roomtest::Msg hidden;
  hidden.room = roomId;
  // With this status the bar shows the decode failure line. The text below is readable on purpose,
  // so a bar that ignored the status would show it and the comparison would fail.
  hidden.status = -2;
  // Thirty seconds old against ten minutes for the seeded text, which makes this message row 1.
  hidden.time = QDateTime::currentSecsSinceEpoch() - 30.0;
  hidden.globalId = 990;
  hidden.text = QStringLiteral("{\"msg\":\"secret\"}");
  IMViewController& input = shownWith({
      {QStringLiteral("peer"), QStringLiteral("first\\nsecond\\r\\nthird\\u2028fourth")},
  });
  const qint64 undecoded = addMessage(hidden);
  // The view was already open when the second message was stored, so it has to load again before
  // that row can be quoted.
  input.loadData();
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 2; }));

  input.quoteEdit().quoteMessageByObject(input.messages[0]);
  // The doubled backslashes seed the escapes themselves. Each kind of break becomes one space, and
  // the pair \r\n gives a single space, not two.
  EXPECT_EQ(bar()->subTitleLabel->stringValue(), QStringLiteral("first second third fourth"));
  // Quoting again without closing first switches the same bar over to the new record.
  input.quoteEdit().quoteMessageByObject(input.messages[1]);
  EXPECT_EQ(barRecord(), undecoded);
  EXPECT_EQ(bar()->subTitleLabel->stringValue(), foundation::localized(QStringLiteral("msg_message_decode_fail")));
}

TEST_F(QuoteEdit, TheBarSitsOnTheInputBarAndFollowsTheViewAndTheInput) {
  double postList = 0;
  IMViewController& input = shownWith({{QStringLiteral("peer"), QStringLiteral("lunch?")}});
  input.quoteEdit().quoteMessageByObject(input.messages[0]);
  ASSERT_TRUE(barShown());
  // Captures postList by reference, so the later change to 280 moves the expectation too. The bar
  // is 64 high, rests on the top edge of the input bar and leaves out the posts list: a view 900
  // wide gives a bar 620 wide.
  auto expected = [&] {
    return QRect(0, input.toolbarContentView->geometry().top() - 64, input.width() - static_cast<int>(postList), 64);
  };
  EXPECT_EQ(bar()->geometry(), expected());
  EXPECT_EQ(bar()->layer().backgroundColor, StyleUtil::colorWithHex(QStringLiteral("fafafa")));
  EXPECT_EQ(input.quoteEdit().selectMessageViewFrame(), bar()->geometry());
  // The go-down button stands above it.
  input.updateGoDownButtonPosition();
  // QRect::bottom() is the last row inside the rectangle, so a strict comparison means that the
  // button and the bar share no row of pixels.
  EXPECT_LT(input.goDownButton()->geometry().bottom(), bar()->geometry().top());

  // The window grows and the posts list opens.
  window->resize(900, 700);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.width() == 900; }));
  input.postList().showPostListView();
  postList = input.postListWidth();
  ASSERT_EQ(postList, 280);
  // Runs the layout at once, so the bar can be checked without waiting for the list's opening to
  // reach it.
  input.viewDidLayout();
  EXPECT_EQ(bar()->geometry(), expected());

  // The input grows with its text.
  const int before = bar()->geometry().top();
  type(QStringLiteral("one"));
  // Four line breaks made with Shift and Return give five lines of text, enough to make the input
  // taller.
  for (int i = 0; i < 4; ++i) {
    key(Qt::Key_Return, Qt::ShiftModifier);
    type(QStringLiteral("more"));
  }
  // Coordinates grow downwards, so a smaller top means that the bar has moved up with the input.
  ASSERT_TRUE(testsupport::spinUntil([&] { return bar()->geometry().top() < before; }));
  EXPECT_EQ(bar()->geometry(), expected());

  // Closed: no frame for the go-down button to keep clear of.
  input.quoteEdit().selectMessageViewOnCloseButton();
  EXPECT_TRUE(input.quoteEdit().selectMessageViewFrame().isNull());
}

TEST_F(QuoteEdit, RendersTheChatWithTheQuoteBarAndTheEditBar) {
  IMViewController& input = shownWith({
      {QStringLiteral("peer"), QStringLiteral("Are we still on for the design review tomorrow at ten?")},
      {accountName, QStringLiteral("Yes, I booked the small room.")},
      {QStringLiteral("peer"),
       QStringLiteral("Great. Could you also bring the printed drafts of the onboarding screens, the new icon set, "
                      "and the notes from last week's usability sessions so that we can go through them together?")},
      {QStringLiteral("peer"),
       QStringLiteral("\u0645\u0631\u062D\u0628\u0627\u060C \u0647\u0644 \u0631\u0623\u064A\u062A "
                      "\u0627\u0644\u0645\u0644\u0641\u061F")},
      {QStringLiteral("peer"), QStringLiteral("\U0001F389\U0001F389\U0001F44D")},
  });
  QImage photo(200, 120, QImage::Format_ARGB32);
  photo.fill(QColor("#3b7dd8"));
  QImage sticker(128, 128, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels; without this fill the corners around the circle could
  // contain anything.
  sticker.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is stored.
    QPainter p(&sticker);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor("#f6b93b"));
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 112, 112);
  }
  const QUrl stickerUrl = QUrl::fromLocalFile(QStringLiteral("/stickers/sun.webp"));
  // Stored under the same url string that the sticker case puts on its model, so the picture can
  // be found although the test writes no such file.
  DNMRMediaFileManager::instance().storeImage(sticker, stickerUrl.toString());

  struct Case {
    const char* name;
    int row;
    // Puts a picture on the model. An empty function stands for a case without one, and the loop
    // relies on that to decide whether the bar's image should be visible.
    std::function<void(IMMessageUIModel&)> setUp;
    bool edit;
  };
  const QList<Case> cases{
      {"text", 0, {}, false},
      {"long", 2, {}, false},
      {"rtl", 3, {}, false},
      {"emoji", 4, {}, false},
      {"photo", 0, [&](IMMessageUIModel& m) { m.thumbImage = photo; }, false},
      {"sticker", 4, [&](IMMessageUIModel& m) { m.stickerFileUrl = stickerUrl; }, false},
      {"edit", 1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on a copy because rows are used twice: row 0 for text and photo, row 4 for emoji and
    // sticker. A picture set on the row itself would stay there. The tag holds the row's chat
    // record, so the copy is given the same one.
    IMMessageUIModelPtr model = input.messages[c.row]->copy();
    model->tag = input.messages[c.row]->tag;
    if (c.setUp) c.setUp(*model);
    if (c.edit)
      input.quoteEdit().editMessageByObject(model);
    else
      input.quoteEdit().quoteMessageByObject(model);
    EXPECT_EQ(!bar()->imageView->isHidden(), c.setUp != nullptr);
    input.tableViewScrollToBottom();
    testsupport::spinFor(30);
    // Only checks that a picture was produced; its content is not compared with anything.
    EXPECT_FALSE(testsupport::saveSnapshot(window.get(), QStringLiteral("im-quote-bar-%1").arg(c.name)).isNull());
    // Closing after each case makes the next one start without a bar and, after an edit, with an
    // empty input.
    input.quoteEdit().selectMessageViewOnCloseButton();
  }
}

}  // namespace

namespace {

// What a late name reaches outside the rows: the quote bar's title and the pin's line.
TEST_F(QuoteEdit, TheBarAndThePinTakeTheQuotedSendersNameWhenItsLookUpAnswers) {
  IMViewController& input = shownWith({{QStringLiteral("peer"), QStringLiteral("lunch?")}});
  // Pins take the chat record behind a row, which the row carries in its tag under a more general
  // type.
  const auto pin = std::dynamic_pointer_cast<Chat>(input.messages[0]->tag);
  ASSERT_NE(pin, nullptr);
  input.quoteEdit().quoteMessageByObject(input.messages[0]);
  input.pins().addPinChat(pin);
  input.pins().pinTableViewReload();
  // Returns an empty string while no pin cell is visible, so a missing cell fails the comparison
  // instead of crashing.
  const auto pinLine = [&] {
    const QList<PinMsgCell*> cells = input.pins().visibleCellsForTesting();
    return cells.isEmpty() ? QString() : cells.front()->pinMsgView()->subTitleLabel()->text();
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return !input.senderNamesPending(); }));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return bar()->titleLabel->stringValue() == QStringLiteral("peer-display"); }));
  // Two spaces follow the name in the pin's line; including them shows that the name ends there
  // and is not just the start of a longer one.
  ASSERT_TRUE(pinLine().startsWith(QStringLiteral("peer-display  "))) << pinLine().toStdString();

  // The contact's change looks the name up again; its answer alone names both anew.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = 'Pat' WHERE account_name = 'peer'"), {}));
  });
  // The update above went straight to the database, so the view has to be told that the contact
  // changed.
  input.senderContactChanged(QStringLiteral("peer"));
  // The checks that follow do not wait, so both names must already be in place once no look-up is
  // pending.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !input.senderNamesPending(); }));
  EXPECT_EQ(bar()->titleLabel->stringValue(), QStringLiteral("Pat"));
  EXPECT_TRUE(pinLine().startsWith(QStringLiteral("Pat  "))) << pinLine().toStdString();
  EXPECT_EQ(bar()->subTitleLabel->stringValue(), QStringLiteral("lunch?")) << "only the title changes";
}

}  // namespace
