// Sending what was typed, through the real sending manager: the text goes untrimmed, blank input
// and blocked peers send nothing, an edit edits, a quote and a custom size go with one message,
// schedule mode takes everything; the input empties once the new row is stored and its area keeps
// to 44..296.
#include <QDateTime>
#include <QFont>
#include <QScopeGuard>
#include <future>

#include "../chat/BlankTextCases.h"
#include "InputTestSupport.h"
#include "LogCapture.h"
#include "core/engine/IMManager.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

using inputtest::InputTest;

// Adds two helpers to the input fixture that write straight to the database, past any view. The
// tests call them before shownInput(), so the view finds the message or the block flag already
// stored when it loads. After that each test drives the input through keys or onSendButton() and
// reads the result back from the Message rows, from the view, or from the calls that the recording
// services noted.
class Send : public InputTest {
 protected:
  // The time and the last number are the same on each call, so this suits tests that need one peer
  // message.
  qint64 addPeerText(const QString& text) { return addText(QStringLiteral("peer"), text, 1700000000, 900); }
  void setBlocked(bool blocked) {
    inDB([&](database::Connection& db) {
      // A failed ASSERT leaves only this lambda, not the test, so the caller checks the flag again
      // on the loaded contact.
      ASSERT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET block = ? WHERE id = ?"), {blocked, peerId}));
    });
  }
};

TEST_F(Send, TheTextGoesUntrimmedAndBlankInputStays) {
  IMViewController& input = shownInput();
  type(QStringLiteral("  hello there  "));
  input.onSendButton();
  // The input empties only when the row is stored, so this wait also makes the stored text ready
  // to read.
  EXPECT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("  hello there  ")});

  // setPlainText replaces the whole text, so no case inherits from the one before. The count after
  // the loop covers all of them: the one row is still the first message.
  for (const blanktextcases::Case& c : blanktextcases::cases()) {
    input.textView->setPlainText(c.text);
    input.onSendButton();
    EXPECT_EQ(input.inputText(), c.text) << c.name << ": a blank input stays";
  }
  EXPECT_EQ(storedTexts().size(), 1);
}

TEST_F(Send, ABlockedPeerGetsTheUnblockPromptAndTheInputAndQuoteStay) {
  const qint64 quoted = addPeerText(QStringLiteral("question?"));
  setBlocked(true);
  IMViewController& input = shownInput();
  ASSERT_TRUE(input.peerContact()->isBlock);
  // Messages arrive by an asynchronous page read, and first() needs a list that is not empty.
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 1; }));
  input.selectChat = input.messages.first()->tag;
  input.textView->setPlainText(QStringLiteral("answer"));
  input.onSendButton();
  // The unblock request starts instead (here without a signed-in session it fails at once).
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.alertWindowController() != nullptr; }));
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(input.inputText(), QStringLiteral("answer"));
  ASSERT_TRUE(input.selectChat);
  EXPECT_EQ(input.selectChat->chatId(), quoted);
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("question?")});
}

TEST_F(Send, AQuoteGoesWithTheMessageAndTheBarCloses) {
  addPeerText(QStringLiteral("lunch?"));
  IMViewController& input = shownInput();
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 1; }));
  input.quoteEdit().quoteMessageByObject(input.messages.first());
  type(QStringLiteral("yes"));
  key(Qt::Key_Return);
  EXPECT_FALSE(input.selectChat);
  EXPECT_TRUE(input.quoteEdit().selectMessageView()->isHidden());
  const QList<QJsonObject> payloads = storedPayloads();
  // The peer's question is the first row, so the sent message is at index 1.
  ASSERT_EQ(payloads.size(), 2);
  EXPECT_EQ(payloads[1].value("msg").toString(), QStringLiteral("yes"));
  const QJsonObject quote = payloads[1].value("quote").toObject();
  EXPECT_EQ(quote.value("content").toString(), QStringLiteral("lunch?"));
  EXPECT_EQ(quote.value("account_name").toString(), QStringLiteral("peer"));

  // The next message quotes nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  // Typed only into an emptied input: earlier, the words would be added to the "yes" still
  // standing there, and Return sends nothing while a send is pending.
  type(QStringLiteral("see you"));
  key(Qt::Key_Return);
  EXPECT_FALSE(storedPayloads().last().contains("quote"));
}

TEST_F(Send, ACustomSizeGoesWithOneMessageOnly) {
  IMViewController& input = shownInput();
  input.setCustomStyleFont(DefaultStyle::systemFont(24));
  type(QStringLiteral("big"));
  key(Qt::Key_Return);
  EXPECT_FALSE(input.customStyleFont());
  EXPECT_EQ(input.textView->font().pixelSize(), 14) << "back to the normal size";
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  type(QStringLiteral("normal"));
  key(Qt::Key_Return);
  const QList<QJsonObject> payloads = storedPayloads();
  ASSERT_EQ(payloads.size(), 2);
  EXPECT_EQ(payloads[0].value("parse_mode").toString(), QStringLiteral("CUSTOM_STYLE"));
  EXPECT_TRUE(payloads[0].value("CUSTOM_STYLE_FONTSIZE").isDouble());
  EXPECT_DOUBLE_EQ(payloads[0].value("CUSTOM_STYLE_FONTSIZE").toDouble(), 24.0);
  EXPECT_FALSE(payloads[1].contains("parse_mode"));
  EXPECT_FALSE(payloads[1].contains("CUSTOM_STYLE_FONTSIZE"));
}

TEST_F(Send, AnEditEditsTheMessageAndKeepsTheCustomSize) {
  // Stored under accountName, the sender a sent message has, which makes it an own message that
  // the Up key can open for editing.
  const qint64 ownId = addText(accountName, QStringLiteral("helo"), QDateTime::currentSecsSinceEpoch(), 321);
  IMViewController& input = shownInput();
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 1; }));
  key(Qt::Key_Up);
  // 3 is the mode while a message is edited, and 0, checked after Return, is the mode without an
  // edit.
  ASSERT_EQ(input.editingMode, 3);
  input.setCustomStyleFont(DefaultStyle::systemFont(30));
  // Typing over the selection replaces the old text; without it the new words would be joined to
  // "helo".
  input.textView->selectAll();
  type(QStringLiteral("hello, fixed"));

  // Capturing starts before Return, so the line logged by the edit cannot be missed.
  testlog::LogCapture log;
  calls.clear();
  key(Qt::Key_Return);
  EXPECT_EQ(input.editingMode, 0);
  EXPECT_TRUE(input.inputText().isEmpty());
  EXPECT_FALSE(input.selectChat);
  EXPECT_TRUE(input.quoteEdit().selectMessageView()->isHidden());
  ASSERT_TRUE(input.customStyleFont()) << "an edit does not use the size chosen for the next message";
  EXPECT_EQ(input.customStyleFont()->pixelSize(), 30);
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("helo")}) << "no new message";
  // The edit of that row went to the sending manager, which needs the engine to publish it.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return log.contains(QStringLiteral("edit of message %1 not published: no web servicer").arg(ownId)); }));
}

TEST_F(Send, ScheduleModeTakesEverythingEvenBlankText) {
  IMViewController& input = shownInput();
  chatschedule::ChatScheduleMode::of(input, {}).setScheduleMode(true);
  input.textView->setPlainText(QStringLiteral(" \n "));
  input.onSendButton();
  // setPlainText puts the cursor at the start, where "later" would land before the blanks. The
  // first scheduled send left the text in place, so the second one takes " \n later".
  input.textView->moveCursor(QTextCursor::End);
  type(QStringLiteral("later"));
  input.onSendButton();
  EXPECT_EQ(calls, (QStringList{"schedule [ \n ]", "schedule [ \n later]"}));
  EXPECT_EQ(input.inputText(), QStringLiteral(" \n later")) << "the input stays until the scheduled send succeeds";
  EXPECT_TRUE(storedTexts().isEmpty());
}

TEST_F(Send, TheInputAreaKeepsBetween44And296) {
  IMViewController& input = shownInput();
  // The expected areas are the text height plus 26, held to the limits: 0 gives 26 and is raised
  // to 44, 18 gives exactly 44, 100 gives 126, and 400 gives 426 and is cut to 296.
  for (const auto& [height, area] : {std::pair{0.0, 44.0}, {18.0, 44.0}, {100.0, 126.0}, {400.0, 296.0}}) {
    SCOPED_TRACE(height);
    input.updateTextContentViewLayout(height);
    EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, area);
    EXPECT_EQ(input.textContentView->height(), static_cast<int>(area));
  }
}

// The text stays the input's, and the room's draft, until its row is stored: a client that ends
// meanwhile loses nothing. The input takes typing meanwhile, a second Return sends nothing, and
// what was typed after the text stays once the row is stored.
TEST_F(Send, TheInputKeepsTheTextUntilItsRowIsStored) {
  IMViewController& input = shownInput();
  type(QStringLiteral("first words"));
  std::promise<void> release;
  // A shared future can be copied into the queued lambda, which a plain one cannot.
  std::shared_future<void> released = release.get_future().share();
  // Holds up the queue that stores the row, so the state between Return and storing lasts until
  // release is set. Should the test end early, destroying the promise ends the wait too.
  PersistentIMManager::instance().immediateQueue()->async([released] { released.wait(); });
  key(Qt::Key_Return);
  EXPECT_EQ(input.inputText(), QStringLiteral("first words")) << "no row yet";
  key(Qt::Key_Return);
  type(QStringLiteral(" more"));
  EXPECT_EQ(input.inputText(), QStringLiteral("first words more"));
  release.set_value();
  // Only the sent words are taken off the front: "first words more" becomes " more". One stored
  // row then shows that the second Return added none.
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText() == QStringLiteral(" more"); }));
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("first words")});
  // The draft is saved apart from the change in the input, so the room is read afresh until it
  // holds the rest.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const ChatRoomPtr stored = ChatRoom::readByID(roomId);
    return stored && stored->getInputTextString() == QStringLiteral(" more");
  }));
}

// A row that cannot be stored (the disk is full) leaves the text in the input and in the draft, to
// be sent again.
TEST_F(Send, ATextWhoseRowIsNotStoredStaysInTheInputAndTheDraft) {
  IMViewController& input = shownInput();
  type(QStringLiteral("keep me"));
  // The draft has to be in the database before the failure, or the later check could not show that
  // it survived.
  input.storeInputText();
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const ChatRoomPtr stored = ChatRoom::readByID(roomId);
    return stored && stored->getInputTextString() == QStringLiteral("keep me");
  }));
  inDB([&](database::Connection& db) {
    // A TEMP trigger acts only on the connection that made it, so the message must be inserted
    // through the same one. ABORT undoes the insert and raises an error in its place.
    ASSERT_TRUE(db.executeUpdate(
        QStringLiteral("CREATE TEMP TRIGGER full BEFORE INSERT ON Message BEGIN SELECT RAISE(ABORT, 'full'); END")));
  });
  key(Qt::Key_Return);
  EXPECT_TRUE(storedTexts().isEmpty());
  EXPECT_EQ(input.inputText(), QStringLiteral("keep me"));
  const ChatRoomPtr stored = ChatRoom::readByID(roomId);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getInputTextString(), QStringLiteral("keep me"));

  inDB([&](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER full"))); });
  // Nothing is typed again: the text left in the input is what goes out.
  key(Qt::Key_Return);
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("keep me")});
  EXPECT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
}

TEST_F(Send, ASentTextIsStoredAndShownAndTheInputEmptiesOnceItIsStored) {
  // The real message hub announces the stored row to the view.
  IMManager& hub = IMManager::instance();
  const std::shared_ptr<MessageUpdateHub> previousHub = MessageHooks::messageUpdateHub();
  // The hub is a singleton that the shared pointer must not delete, hence the empty deleter.
  MessageHooks::setMessageUpdateHub(std::shared_ptr<MessageUpdateHub>(&hub, [](MessageUpdateHub*) {}));
  // The guard also runs when an ASSERT leaves the test, so the replaced hub does not reach later
  // tests.
  const auto restoreHub = qScopeGuard([&] { MessageHooks::setMessageUpdateHub(previousHub); });
  IMViewController& input = shownInput();
  type(QStringLiteral("hello "));
  // This character takes two UTF-16 units in a QString, and the stored payload must hold both.
  typeText(QStringLiteral("\U0001F44B"));
  key(Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.messages.size() == 1; }));
  EXPECT_TRUE(input.inputText().isEmpty());
  EXPECT_DOUBLE_EQ(input.textContentViewHeightConstraint, 44);
  EXPECT_EQ(input.messages.first()->sender, accountName);
  const QList<QJsonObject> payloads = storedPayloads();
  ASSERT_EQ(payloads.size(), 1);
  EXPECT_EQ(payloads[0].value("msg").toString(), QStringLiteral("hello \U0001F44B"));
  // The shown row must carry the id of the database row. The query can give only that one, as the
  // room holds a single message.
  EXPECT_EQ(input.messages.first()->tag->chatId(),
            value(QStringLiteral("SELECT id FROM Message WHERE chat_room_id = ?"), {roomId}).toLongLong());
  testsupport::saveSnapshot(window.get(), QStringLiteral("im_input_after_send"));
}

}  // namespace
