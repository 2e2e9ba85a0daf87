// What the group chat view answers around its input: the placeholder in schedule mode and under
// a ban, members' names, a right click in a message's text, and voice rows following the player.
#include <QTextDocumentFragment>

#include <QMenu>

#include "GroupInputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/group/GroupMessageMenu.h"

namespace {

using groupinputtest::GroupInputTest;

// Puts a shown group chat view into a known state and asks it for an answer: a placeholder text, a
// name, a context menu or which voice row is playing. Group and messages are stored before
// shownInput(), so that the view has its rows when it appears. The tests then call the view's own
// methods or emit its signals directly, with no real player or mouse involved.
class GroupInputAnswers : public GroupInputTest {
 protected:
  // Reduces the placeholder document to plain text, so the comparisons depend on the wording and
  // not on its formatting.
  QString placeholder() const { return view->textView->placeHolderString().toPlainText(); }
};

// Walks through the order of precedence: the ban wins over schedule mode, and schedule mode over
// the ordinary text. The placeholder is refreshed by hand after each change of state, before it is
// read.
TEST_F(GroupInputAnswers, SchedulePlaceholderGivesWayToTheBan) {
  addGroup();
  GroupIMViewController& input = shownInput();
  chatschedule::ChatScheduleMode& schedule = chatschedule::ChatScheduleMode::of(input, {});
  schedule.setScheduleMode(true);
  input.updateInputPlaceHolder();
  EXPECT_EQ(placeholder(), foundation::localized(QStringLiteral("set_schedule_message")));
  // Schedule mode is still on at this point; that is what proves the ban comes first.
  input.setIsBannedSpeaking(true);
  input.updateInputPlaceHolder();
  EXPECT_EQ(placeholder(), foundation::localized(QStringLiteral("You are banned")));
  input.setIsBannedSpeaking(false);
  schedule.setScheduleMode(false);
  input.updateInputPlaceHolder();
  EXPECT_EQ(placeholder(), foundation::localized(QStringLiteral("msg_type_message")));
}

// The same member is looked up by three routes, by account name, through the delegate call and
// from a message, and they must agree on the name stored with the group.
TEST_F(GroupInputAnswers, MembersAreNamedAsTheGroupKnowsThem) {
  addGroupWithMembers({{QStringLiteral("alice"), QStringLiteral("Alice in the group")}});
  const GroupChatPtr chat = addMessage(QStringLiteral("alice"), 0);
  GroupIMViewController& input = shownInput();
  EXPECT_EQ(input.getDisplayNameFromAccountName(QStringLiteral("alice")), QStringLiteral("Alice in the group"));
  EXPECT_EQ(input.getDisplayNameByDelegate(QStringLiteral("alice")), QStringLiteral("Alice in the group"));
  EXPECT_EQ(input.getDisplayNameFromGroupChat(*chat), QStringLiteral("Alice in the group"));
  // Not a member and unknown elsewhere: the account name itself.
  EXPECT_EQ(input.getDisplayNameFromAccountName(QStringLiteral("zed")), QStringLiteral("zed"));
}

TEST_F(GroupInputAnswers, ARightClickInATextOpensThatRowsMenuWithTheSelection) {
  addGroup();
  addMessage(QStringLiteral("alice"), 0, QStringLiteral("first"));
  addMessage(QStringLiteral("bob"), 1, QStringLiteral("second"));
  GroupIMViewController& input = shownInput();
  ASSERT_EQ(input.rows.size(), 2);
  // An item of no row of this view opens nothing.
  IMMessageTextItem stranger(*input.rows[1]);
  input.messageTextItem(&stranger, QStringLiteral("x"));
  EXPECT_FALSE(input.messageMenu().menuForTesting());
  auto* item = dynamic_cast<IMMessageTextItem*>(input.rows[1]->item.get());
  ASSERT_TRUE(item);
  // The selection "sec" is shorter than the message "second", so the copy entry cannot pass by
  // carrying the full text.
  input.messageTextItem(item, QStringLiteral("sec"));
  QMenu* menu = input.messageMenu().menuForTesting();
  ASSERT_TRUE(menu);
  // The copy item carries the selection, and the items the row's message.
  QString copied;
  // Entries are found by their localized text, as the menu gives them no other mark used here. If
  // there is no copy entry, `copied` stays empty and the check after the loop fails.
  for (QAction* action : menu->actions()) {
    if (action->text() == foundation::localized(QStringLiteral("item_msg_copy"))) copied = action->data().toString();
    if (action->text() == foundation::localized(QStringLiteral("Delete"))) {
      EXPECT_EQ(action->data().value<ChatMessageSubject>().row, input.rows[1]);
    }
  }
  EXPECT_EQ(copied, QStringLiteral("sec"));
  menu->close();
}

// The stored messages are plain ones; their items are swapped for voice items so that the view's
// reaction to the player's signals can be watched.
TEST_F(GroupInputAnswers, VoiceRowsFollowThePlayer) {
  addGroup();
  addMessage(QStringLiteral("alice"), 0);
  addMessage(QStringLiteral("bob"), 1);
  GroupIMViewController& input = shownInput();
  ASSERT_EQ(input.rows.size(), 2);
  QList<std::shared_ptr<IMMessageVoiceRecordItem>> voices;
  for (const IMMessageUIModelPtr& row : input.rows) {
    // The list shares ownership with the rows, so the items can still be asked after the signals
    // were handled.
    voices << std::make_shared<IMMessageVoiceRecordItem>(QUrl::fromLocalFile(QStringLiteral("/tmp/v.m4a")), 3);
    row->item = voices.last();
  }
  const qint64 playing = input.rows[1]->tag->chatId().value_or(0);
  // Progress 1 of 3 is reported under the second message's chat id. Only the row with that id may
  // turn to playing, and the stop signal, which names no id, must end it.
  Q_EMIT input.voicePlayerProgress(playing, 1, 3);
  EXPECT_FALSE(voices[0]->isPlaying());
  EXPECT_TRUE(voices[1]->isPlaying());
  Q_EMIT input.voicePlayerStopped();
  EXPECT_FALSE(voices[1]->isPlaying());
}

}  // namespace
