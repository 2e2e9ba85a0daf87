// Drafts of the chat input: saved 10 s after the last keystroke (once per change), when the view
// hides and when the application resigns active; stored with the room, handed to draft sync
// under the conversation's topic, announced to the chat list; restored with the input's height.
#include <QDateTime>
#include <QScrollBar>

#include "InputTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/IMManager.h"
#include "core/foundation/NotificationNames.h"
#include "ui/cells/IMMessageTextItem.h"

namespace {

using inputtest::InputTest;

// The fixture watches a save from two sides: the notice observer counts what the chat list hears,
// and the helpers read the room row and the stored sync jobs straight from the database. A test
// can therefore prove that a save happened, and also that none did.
class Draft : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before going on with a half-built fixture. TearDown still runs in that case, with the
    // token at its initial 0.
    if (HasFatalFailure()) return;
    DNMRIMWebServicer::setDraftSyncEnabledForTesting(true);
    // The notice is delivered through the main queue, so the counter moves only when the event
    // loop runs. Tests spin or drain before they read it.
    token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kChatlistDataUpdateNotification, {}, platform::DispatchQueue::main(),
        [this](const platform::Notification& n) {
          ++listUpdates;
          announcedRoom = n.userInfo.value(QStringLiteral("room")).value<ChatRoomPtr>();
        });
  }
  void TearDown() override {
    // The observer captures this fixture, so it goes before the base tears down what the fixture
    // stands on.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    InputTest::TearDown();
  }
  // The draft text stored with the room (null when it cannot be read), once the saves settled.
  QString storedDraft() {
    EXPECT_TRUE(testsupport::drain());
    // This is the raw column, JSON included. NULL and the empty text both come back as an empty
    // string here, so a test that cares about the difference asks roomColumn for isNull.
    return roomColumn(roomId, "input_text").toString();
  }
  QString storedDraftText() {
    EXPECT_TRUE(testsupport::drain());
    // Reads through the room's own parsing, so it yields the text inside the JSON rather than the
    // JSON. A missing room gives an empty string too.
    const ChatRoomPtr r = ChatRoom::readByID(roomId);
    return r ? r->getInputTextString() : QString();
  }
  // The draft-sync jobs stored, oldest first.
  QList<QJsonObject> draftJobs() {
    EXPECT_TRUE(testsupport::drain());
    QList<QJsonObject> out;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT payload FROM UnFinishedControl WHERE control_type = ? ORDER BY id"),
                          {UnFinishedControl::kDraftSync});
      while (rs.next()) out << QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("payload")).toUtf8()).object();
      rs.close();
    });
    return out;
  }
  // Writes the column directly, past the view: no notice is posted and no sync job is stored, so
  // counts taken afterwards belong to the view alone.
  void setStoredDraft(const QVariant& inputText) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(
          db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET input_text = ? WHERE id = ?"), {inputText, roomId}));
    });
  }
  // The input as typed 11 s ago.
  void typedElevenSecondsAgo(const QString& text) {
    type(text);
    // Backdating must follow the typing, because typing sets the date anew. The value is in
    // seconds with a fraction: 1700000011000 ms becomes 1700000011.0, less 11 is 1700000000.0, one
    // second past the 10 s limit.
    vc().lastTextChangeDate = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 11;
  }

  int listUpdates = 0;
  ChatRoomPtr announcedRoom;
  platform::NotificationCenter::ObserverToken token = 0;
};

TEST_F(Draft, TheTickSavesTenSecondsAfterTheLastKeystrokeOncePerChange) {
  IMViewController& input = shownInput();
  type(QStringLiteral("half"));
  input.refreshTimerFired();
  EXPECT_TRUE(storedDraftText().isEmpty()) << "not idle yet";
  // 9.9 here and 10.1 below close in on the limit from both sides without waiting. Each date is
  // computed right before its tick, so the time the test itself takes stays within the 0.1 s
  // margin.
  input.lastTextChangeDate = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 9.9;
  input.refreshTimerFired();
  EXPECT_TRUE(storedDraftText().isEmpty()) << "10 s have not passed";

  input.lastTextChangeDate = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10.1;
  input.refreshTimerFired();
  EXPECT_EQ(storedDraftText(), QStringLiteral("half"));
  EXPECT_TRUE(input.alreadyCheckIdle);
  const QVariant savedAt = roomColumn(roomId, "draft_server_time");
  // Checked first because an invalid or NULL value would turn into 0 below and hide the real
  // reason for the failure.
  ASSERT_TRUE(savedAt.isValid() && !savedAt.isNull());
  EXPECT_NEAR(savedAt.toDouble(), QDateTime::currentMSecsSinceEpoch() / 1000.0, 5);
  ASSERT_TRUE(testsupport::spinUntil([&] { return listUpdates == 1; }));

  // More ticks, and then quitting: nothing changed, so nothing is written or announced again.
  input.refreshTimerFired();
  platform::NotificationCenter::defaultCenter().post(QStringLiteral("NSApplicationWillResignActiveNotification"));
  // Draining gives an unwanted second save the time to land, otherwise the unchanged counts below
  // would prove nothing.
  testsupport::drain();
  EXPECT_EQ(listUpdates, 1);
  EXPECT_EQ(draftJobs().size(), 1);

  // Emptied by typing: the tick leaves the stored draft; hiding saves the empty one.
  input.textView->selectAll();
  key(Qt::Key_Backspace);
  input.refreshTimerFired();
  EXPECT_EQ(storedDraftText(), QStringLiteral("half"));
  input.window()->hide();
  // Compares the raw column: the saved empty draft is an empty text, not JSON with an empty text
  // inside.
  EXPECT_TRUE(testsupport::spinUntil([&] { return storedDraft().isEmpty(); }));
  EXPECT_FALSE(roomColumn(roomId, "input_text").isNull()) << "the empty text, not NULL";
}

TEST_F(Draft, ResigningActiveSavesTheDraftWithItsSyncJob) {
  const QString account = accountName;
  shownInput();
  type(QStringLiteral("see you"));
  platform::NotificationCenter::defaultCenter().post(QStringLiteral("NSApplicationWillResignActiveNotification"));
  EXPECT_EQ(storedDraftText(), QStringLiteral("see you"));
  const QList<QJsonObject> jobs = draftJobs();
  // Fatal, since the lines below index the first job.
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs[0].value("topic").toString(), QStringLiteral("user/peer/MessageBox"));
  EXPECT_EQ(jobs[0].value("oriText").toString(), QStringLiteral("see you"));
  EXPECT_EQ(jobs[0].value("roomId").toInteger(), roomId);
  EXPECT_FALSE(jobs[0].value("isGroup").toBool());
  // The payload is the draft encrypted for the account alone.
  EXPECT_EQ(DNMRIMWebServicer::draft_decodePayload(jobs[0].value("payload").toString(), account),
            std::optional<QString>(QStringLiteral("see you")));
  EXPECT_TRUE(testsupport::spinUntil([&] { return listUpdates == 1; }));
}

TEST_F(Draft, DraftsSyncUnderTheConversationsTopic) {
  struct Case {
    QString peer;
    QString topic;
  };
  // The peer's name alone picks the topic: a leading @ gives the bot form, #secretbase_ followed
  // by the account gives that account's SecretBase, and a plain name gives the user form.
  for (const Case& c :
       {Case{QStringLiteral("@shopbot"), QStringLiteral("bot/@shopbot/MessageBox")},
        Case{QStringLiteral("#secretbase_") + accountName, QStringLiteral("user/%1/SecretBase").arg(accountName)},
        Case{QStringLiteral("carol"), QStringLiteral("user/carol/MessageBox")}}) {
    SCOPED_TRACE(c.peer.toStdString());
    Contact contact;
    contact.accountName = c.peer;
    EXPECT_EQ(IMViewController::draftTopic(contact), c.topic);
  }

  // The hideout's draft goes under the signed-in account's own secret base.
  const qint64 hideout = addContact(QStringLiteral("#secretbase_") + accountName);
  // The room is switched before the view is made, so that the view and the helpers, which all go
  // by roomId, work on the hideout.
  roomId = addRoom(hideout, ChatRoom::kTypePerson);
  shownInput();
  type(QStringLiteral("note to self"));
  window->hide();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !draftJobs().isEmpty(); }));
  EXPECT_EQ(draftJobs().last().value("topic").toString(), QStringLiteral("user/%1/SecretBase").arg(accountName));
}

TEST_F(Draft, AStoredDraftThatCannotBeReadGivesWayToTheInput) {
  struct Case {
    const char* name;
    QString stored;
    QString typed;
  };
  // With the last case the input is empty and the unreadable text parses to empty as well. The
  // save must still replace it, so unreadable may not be taken for an unchanged empty draft.
  const QList<Case> cases{
      {"not JSON, text typed", QStringLiteral("draft without json"), QStringLiteral("new words")},
      {"no text, text typed", QStringLiteral("{\"type\":0}"), QStringLiteral("new words")},
      {"not JSON, nothing typed", QStringLiteral("{broken"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStoredDraft(c.stored);
    shownInput();
    EXPECT_TRUE(vc().inputText().isEmpty()) << "nothing readable to restore";
    type(c.typed);
    window->hide();
    // Waits on the raw column, because the parsed text of an unreadable draft cannot show whether
    // it was replaced.
    EXPECT_TRUE(testsupport::spinUntil([&] { return storedDraft() != c.stored; })) << "overwritten";
    EXPECT_EQ(storedDraftText(), c.typed);
    // And the room's later drafts are saved as usual.
    window->show();
    QApplication::setActiveWindow(window.get());
    type(QStringLiteral("!"));
    window->hide();
    // The mark is added to what the input kept while hidden: "new words" becomes "new words!", and
    // the case with nothing typed becomes "!".
    EXPECT_TRUE(testsupport::spinUntil([&] { return storedDraftText() == c.typed + QStringLiteral("!"); }));
    // Drops the view so that the next case opens a new one, which reads the draft stored for that
    // case.
    window.reset();
  }
}

TEST_F(Draft, OpeningRestoresTheDraftWithItsHeightAndClosingUnchangedWritesNothing) {
  const QString text = QStringLiteral("first line\nsecond line\nthird line");
  setStoredDraft(MiscUtil::dictionaryToString(QJsonObject{{"type", 0}, {"text", text}}));
  inDB([&](database::Connection& db) {
    // An old, recognisable time serves as a marker: a save stamps the current time, so finding
    // 1600000000 at the end shows that no save touched the row.
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET draft_server_time = 1600000000 WHERE id = ?"), {roomId}));
  });
  IMViewController& input = shownInput();
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText() == text; }));
  // The area takes the draft's three lines: all of them show, with nothing to spare.
  EXPECT_GT(input.textContentViewHeightConstraint, 44 + 2 * 15);
  // A scroll bar maximum of 0 means that no line is cut off.
  EXPECT_EQ(input.textView->verticalScrollBar()->maximum(), 0);
  // The document margin is taken out of the measured height before the area's fixed 26 is added. A
  // measured 58 with a margin of 4, for example, expects 58 - 4 + 26 = 80, give or take 1.5 for
  // rounding.
  const double laidOut =
      IMMessageTextItem::heightForTextView(input.textView) - input.textView->document()->documentMargin();
  EXPECT_NEAR(input.textContentViewHeightConstraint, laidOut + 26, 1.5);
  EXPECT_FALSE(input.lastTextChangeDate) << "restoring is no typing";
  testsupport::saveSnapshot(window.get(), QStringLiteral("im_input_restored_draft"));

  window->hide();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(listUpdates, 0);
  EXPECT_TRUE(draftJobs().isEmpty());
  EXPECT_DOUBLE_EQ(roomColumn(roomId, "draft_server_time").toDouble(), 1600000000);
}

// The stored draft already holds what the input holds (draft sync wrote it behind the view's
// back): saving writes, synchronises and announces nothing.
TEST_F(Draft, ASaveThatFindsTheSameDraftStoredWritesAndTellsNothing) {
  IMViewController& input = shownInput();
  // The opening read has to finish before the row is changed. Otherwise the view could restore the
  // new draft itself, and the typing below would add to it instead of matching it.
  ASSERT_TRUE(testsupport::drain());
  setStoredDraft(MiscUtil::dictionaryToString(QJsonObject{{"type", 0}, {"text", "from the laptop"}}));
  inDB([&](database::Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET draft_server_time = 1600000000 WHERE id = ?"), {roomId}));
  });
  type(QStringLiteral("from the laptop"));
  window->hide();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(listUpdates, 0);
  EXPECT_TRUE(draftJobs().isEmpty());
  EXPECT_DOUBLE_EQ(roomColumn(roomId, "draft_server_time").toDouble(), 1600000000);
  EXPECT_EQ(storedDraftText(), QStringLiteral("from the laptop"));

  // A different text is saved, synchronised and announced with its room, as always.
  window->show();
  QApplication::setActiveWindow(window.get());
  type(QStringLiteral("!"));
  window->hide();
  ASSERT_TRUE(testsupport::spinUntil([&] { return listUpdates == 1; }));
  EXPECT_EQ(storedDraftText(), QStringLiteral("from the laptop!"));
  EXPECT_EQ(draftJobs().size(), 1);
  ASSERT_TRUE(announcedRoom);
  EXPECT_EQ(announcedRoom->chatRoomId(), roomId) << "the chat list is told which chat changed";
  EXPECT_EQ(input.inputText(), QStringLiteral("from the laptop!"));
}

TEST_F(Draft, WhatIsTypedBeforeTheDraftIsReadWins) {
  setStoredDraft(MiscUtil::dictionaryToString(QJsonObject{{"type", 0}, {"text", "old"}}));
  makeView();
  // Loading starts the room's read, but its result needs the event loop, which does not run before
  // the drain. The text set in between is therefore in place when the old draft arrives.
  view->loadViewIfNeeded();
  // Typed on the GUI thread before the room's read comes back.
  view->textView->setPlainText(QStringLiteral("typed first"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->inputText(), QStringLiteral("typed first"));
}

TEST_F(Draft, SendingEmptiesTheInputAndStoresTheEmptyDraft) {
  setStoredDraft(MiscUtil::dictionaryToString(QJsonObject{{"type", 0}, {"text", "almost"}}));
  IMViewController& input = shownInput();
  // Waits for the restored text, so that the typing continues it and the message sent is "almost
  // done".
  ASSERT_TRUE(testsupport::spinUntil([&] { return input.inputText() == QStringLiteral("almost"); }));
  type(QStringLiteral(" done"));
  key(Qt::Key_Return);
  EXPECT_TRUE(testsupport::spinUntil([&] { return input.inputText().isEmpty(); }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return storedDraft().isEmpty(); }));
  const QList<QJsonObject> jobs = draftJobs();
  // One job only: restoring and typing store none, and the send stores the one for the emptied
  // draft.
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs[0].value("payload"), QJsonValue(QStringLiteral(""))) << "an emptied draft has the empty payload";
  EXPECT_EQ(jobs[0].value("oriText"), QJsonValue(QStringLiteral("")));
  EXPECT_EQ(storedTexts(), QStringList{QStringLiteral("almost done")});
}

// What one send tells the chat list: the stored row alone when no draft was saved; a saved draft
// that the send empties adds its own notice, which names the room.
TEST_F(Draft, OneSendTellsTheChatListOnceAndAnEmptiedDraftNamesItsRoom) {
  QStringList told;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  QList<platform::NotificationCenter::ObserverToken> tokens;
  for (const QString& name :
       {foundation::kChatlistDataUpdateNotification, foundation::kMessageUpdatedImmediateNotification,
        foundation::kMessageIncomingMultiNotification, foundation::kMessageUpdatedMultiNotification})
    tokens << center.addObserver(name, {}, platform::DispatchQueue::main(),
                                 [&told, name](const platform::Notification&) { told << name; });
  // The real message hub announces the stored rows.
  const std::shared_ptr<MessageUpdateHub> previousHub = MessageHooks::messageUpdateHub();
  // The manager is a singleton that this pointer does not own, hence the deleter that does
  // nothing.
  MessageHooks::setMessageUpdateHub(
      std::shared_ptr<MessageUpdateHub>(&IMManager::instance(), [](MessageUpdateHub*) {}));
  IMViewController& input = shownInput();
  ASSERT_TRUE(testsupport::drain());
  // Forgets what opening the chat announced, so the list holds the send's notices only.
  told.clear();
  type(QStringLiteral("no draft saved"));
  key(Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedTexts().size() == 1 && input.inputText().isEmpty(); }));
  ASSERT_TRUE(testsupport::drain());
  // Comparing the whole list, not searching it, makes a surplus or repeated notice fail too.
  EXPECT_EQ(told, QStringList{foundation::kMessageUpdatedImmediateNotification});

  typedElevenSecondsAgo(QStringLiteral("saved while idle"));
  input.refreshTimerFired();
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedDraftText() == QStringLiteral("saved while idle"); }));
  ASSERT_TRUE(testsupport::drain());
  told.clear();
  // The idle save has already announced this room. Without the reset the check below would pass on
  // that older notice.
  announcedRoom.reset();
  key(Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedTexts().size() == 2 && storedDraft().isEmpty(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(told, (QStringList{foundation::kMessageUpdatedImmediateNotification,
                               foundation::kChatlistDataUpdateNotification}));
  ASSERT_TRUE(announcedRoom);
  EXPECT_EQ(announcedRoom->chatRoomId(), roomId);
  // These observers write to a local list, so they must be gone before the test returns.
  for (const auto token : tokens) center.removeObserver(token);
  MessageHooks::setMessageUpdateHub(previousHub);
}

}  // namespace
