// Mentions typed into the group chat view's input: when the member list opens and what it
// offers, its height, moving through it and picking a member, and the view with the list open
// over the input and a quote bar.
#include <QScrollBar>

#include "GroupInputTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupMessageOps.h"

namespace {

using groupinputtest::GroupInputTest;

// Types mentions into the shown input and checks the member list that opens over it, from matching
// through to the picked contact. Members are stored with the group before the view is made. The
// text up to the caret decides whether the list is open, and while it is, the arrows and Return
// act on the list and not on the input. Picking a row replaces the typed mention with the member's
// name and appends the contact to tempMentionContact.
class GroupInputMentions : public GroupInputTest {
 protected:
  // Gives the rows in display order. The all-members row is written as "*", so that it cannot be
  // mistaken for an account.
  QStringList listedNames() const {
    QStringList names;
    for (const auto& c : view->mentioningContactSearchResults)
      names << (c->isAll ? QStringLiteral("*") : c->accountName);
    return names;
  }
  bool listShown() const { return view->mentioningListShown(); }
};

// A mention counts when its @ starts the text or follows a space or line break, so "mail@al" opens
// nothing. Matching ignores case and looks inside names: "al" finds "sal" as well as "alice". A
// space after the mention ends it, and so does a search without a hit, as in "@zz".
TEST_F(GroupInputMentions, TheListOpensOnlyForAMentionBeingTyped) {
  addGroupWithMembers({{QStringLiteral("alice"), QStringLiteral("Alice")},
                       {QStringLiteral("bob"), QStringLiteral("Bob")},
                       {QStringLiteral("sal"), QStringLiteral("SALLY")}});
  struct Case {
    const char* typed;
    bool shown;
    QStringList names;
  };
  // "@all" itself holds "al", so the all-members row matches too.
  const QStringList al{QStringLiteral("*"), QStringLiteral("alice"), QStringLiteral("sal")};
  const Case cases[] = {
      {"hello @al", true, al},
      {"@al", true, al},
      {"hi\n@AL", true, al},
      {"hello @", true, {QStringLiteral("*"), QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("sal")}},
      {"mail@al", false, {}},
      {"hello @al ", false, {}},
      {"hello @zz", false, {}},
  };
  GroupIMViewController& input = shownInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    input.textView->clear();
    type(QString::fromUtf8(c.typed));
    EXPECT_EQ(listShown(), c.shown);
    // Names are compared only while the list is open; a closed list may hold anything.
    if (c.shown) {
      EXPECT_EQ(listedNames(), c.names);
    }
  }
  // Moving the caret out of the mention closes the list.
  input.textView->clear();
  type(QStringLiteral("x @b"));
  ASSERT_TRUE(listShown());
  // Position 1 lies between "x" and the space, before the @, so there is no mention left of the
  // caret although the text is unchanged.
  setCaret(1);
  EXPECT_FALSE(listShown());
}

// Checks both sides of the limit. The heights fit 40 a row plus 17: three rows give 3 * 40 + 17 =
// 137, and twelve are held at five, 5 * 40 + 17 = 217.
TEST_F(GroupInputMentions, TheListShowsAtMostFiveRows) {
  QList<std::pair<QString, QString>> members{{QStringLiteral("alice"), QStringLiteral("Alice")},
                                             {QStringLiteral("bob"), QStringLiteral("Bob")}};
  addGroupWithMembers(members);
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("@"));
  ASSERT_TRUE(listShown());
  EXPECT_EQ(listedNames().size(), 3) << "the all-members row first, never the user";
  EXPECT_DOUBLE_EQ(input.mentioningTableViewHeightConstraint, 137);
  EXPECT_EQ(input.mentioningTableView()->height(), 137);
  // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to get the
  // edge; the list ends exactly where the toolbar's top line begins.
  EXPECT_EQ(input.mentioningTableView()->geometry().bottom() + 1, input.toolbarTopLineView->y());

  for (int i = 0; i < 9; ++i) members.append({QStringLiteral("m%1").arg(i), QStringLiteral("Member %1").arg(i)});
  addGroupWithMembers(members);
  // The old view is destroyed so that a new one is made from the larger group. `input` refers to
  // the old view and must not be used after this.
  view.reset();
  GroupIMViewController& bigger = shownInput();
  type(QStringLiteral("@"));
  // Two members and nine more make eleven, and the all-members row makes twelve.
  EXPECT_EQ(listedNames().size(), 12);
  EXPECT_DOUBLE_EQ(bigger.mentioningTableViewHeightConstraint, 217);
  // The highlight walks down past the fifth row, scrolling it into view, and stops at the last.
  for (int i = 0; i < 20; ++i) key(Qt::Key_Down);
  EXPECT_EQ(bigger.mentioningIndex(), 11);
  EXPECT_GT(bigger.mentioningTableView()->verticalScrollBar()->value(), 0);
  for (int i = 0; i < 20; ++i) key(Qt::Key_Up);
  EXPECT_EQ(bigger.mentioningIndex(), 0);
  EXPECT_EQ(bigger.inputText(), QStringLiteral("@")) << "the arrows stay in the list";
}

TEST_F(GroupInputMentions, ReturnPicksTheHighlightedMemberWhereTheMentionStands) {
  addGroupWithMembers({{QStringLiteral("ann"), QStringLiteral("Ann")}, {QStringLiteral("bob"), QStringLiteral("Bob")}});
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("hello @an world"));
  // Position 9 is right behind "@an": the @ is at 6 and the two letters at 7 and 8. The rest of
  // the text follows the caret and must not be taken as part of the mention.
  setCaret(9);
  ASSERT_TRUE(listShown());
  // "@all" does not hold "an": Ann is the only row.
  ASSERT_EQ(listedNames(), QStringList{QStringLiteral("ann")});
  key(Qt::Key_Return);
  EXPECT_TRUE(sent.isEmpty()) << "Return picks, it does not send";
  // "@an" is replaced by "@Ann " with its own space, and the space typed before "world" stays,
  // hence two. The caret lands behind the inserted text, 6 + 5 = 11.
  EXPECT_EQ(input.inputText(), QStringLiteral("hello @Ann  world"));
  EXPECT_EQ(caret(), 11);
  EXPECT_FALSE(listShown());
  ASSERT_EQ(input.tempMentionContact.size(), 1);
  EXPECT_EQ(input.tempMentionContact.first()->accountName, QStringLiteral("ann"));

  // Shift+Return in the list breaks the line instead.
  input.textView->clear();
  type(QStringLiteral("@b"));
  ASSERT_TRUE(listShown());
  key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(input.inputText(), QStringLiteral("@b\n"));
  // Still one contact from the pick above: clearing the text did not empty the list, and breaking
  // the line picked nobody.
  EXPECT_EQ(input.tempMentionContact.size(), 1);
}

TEST_F(GroupInputMentions, AClickPicksAMemberAndTheAllMembersRowInsertsItsText) {
  addGroupWithMembers(
      {{QStringLiteral("alice"), QStringLiteral("Alice")}, {QStringLiteral("bob"), QStringLiteral("Bob")}});
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("hey @"));
  ASSERT_TRUE(listShown());
  GroupMentionListView* list = input.mentioningTableView();
  // Row 0 is the all-members row and row 1 Alice, so row 2 is Bob. The click goes to the viewport,
  // the widget that receives a scroll area's mouse events.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(2).center());
  EXPECT_EQ(input.inputText(), QStringLiteral("hey @Bob "));
  type(QStringLiteral("and @"));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rectOfRow(0).center());
  const QString all = foundation::localized(QStringLiteral("@all"));
  // A translation may or may not bring its own @. The expected text has exactly one either way.
  EXPECT_EQ(input.inputText(), QStringLiteral("hey @Bob and ") + (all.startsWith(u'@') ? all : u'@' + all) + u' ');
  ASSERT_EQ(input.tempMentionContact.size(), 2);
  EXPECT_TRUE(input.tempMentionContact.last()->isAll);
  // The clicks must leave the keyboard with the input, or the user could not go on typing after a
  // pick.
  EXPECT_TRUE(input.textView->hasFocus());
}

// The widgets are stacked from the bottom up: toolbar line, quote bar, mention list. Without a
// quote the list sits on the toolbar line; with one it has to move up by the bar.
TEST_F(GroupInputMentions, TheListOpensOverTheInputAndAQuoteBar) {
  addGroupWithMembers({{QStringLiteral("alice"), QStringLiteral("Alice")},
                       {QStringLiteral("bob"), QStringLiteral("Bob")},
                       {QStringLiteral("carol"), QStringLiteral("Carol Danvers")}});
  addMessage(QStringLiteral("alice"), 0, QStringLiteral("Who brings the map\nand the compass?"));
  GroupIMViewController& input = shownInput();
  ASSERT_EQ(input.rows.size(), 1);
  // The quote is opened before typing, so the list has to find its place over a bar that is
  // already there.
  input.messageOps().quoteMessageByObject({input.rows.first(), nullptr});
  ASSERT_TRUE(input.selectMessageView());
  EXPECT_FALSE(input.selectMessageView()->isHidden());
  EXPECT_EQ(input.selectMessageView()->geometry().bottom() + 1, input.toolbarTopLineView->y());
  type(QStringLiteral("I do @"));
  ASSERT_TRUE(listShown());
  key(Qt::Key_Down);
  // The quoted message stays in sight below the list.
  EXPECT_EQ(input.mentioningTableView()->geometry().bottom() + 1, input.selectMessageView()->y());
  EXPECT_FALSE(input.selectMessageView()->isHidden());
  testsupport::saveSnapshot(&input, QStringLiteral("group_input_mentions_over_quote"));
}

}  // namespace

namespace {

// Names as their members write them, lower case, Thai and with an emoji, in the open list.
TEST_F(GroupInputMentions, RendersNamesAsWritten) {
  // Each name strains drawing in its own way: an accented small first letter that must not be
  // capitalized, Thai marks stacked above a consonant, and an emoji joined from two by a
  // zero-width joiner.
  addGroupWithMembers({{QStringLiteral("emile"), QString::fromUtf8("émile")},
                       {QStringLiteral("kai"), QString::fromUtf8("\u0E01\u0E35\u0E48 \u0E2A\u0E21\u0E0A\u0E32\u0E22")},
                       {QStringLiteral("dev"), QString::fromUtf8("\U0001F469\u200D\U0001F4BB dev team")}});
  GroupIMViewController& input = shownInput();
  type(QStringLiteral("@"));
  ASSERT_TRUE(listShown());
  // Three members and the all-members row; a bare @ filters nobody out. How the names are drawn is
  // left to the snapshot.
  EXPECT_EQ(input.mentioningContactSearchResults.size(), 4);
  testsupport::saveSnapshot(&input, QStringLiteral("group_input_mentions_names"));
}

}  // namespace
