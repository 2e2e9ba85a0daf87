// The comment box of the card window: who may comment (one-to-one rooms, banned and missing
// groups), blank comments, one send at a time and both outcomes, Return with and without
// Enter-to-send, the length limit and the height; the detail cell's saves and drafts reach the
// controller and the draft store.
#include <QTest>

#include "BoardCardViewTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/kanban/BoardCardViewHooks.h"
#include "ui/kanban/BoardCardViewTexts.h"

using namespace cardviewtest;

namespace {

QString placeholderText(const BoardCardView& view) {
  return view.commentTextView->placeHolderString().toPlainText();
}

// Every test here makes its BoardCardView as a local, so the view is gone before the recorder it
// reports to and before TearDown resets the shared state.
class CommentTest : public BoardCardViewTest {
 protected:
  void TearDown() override {
    // The setting outlives a test: the Return test ends with it switched off, which would change
    // what Return does in whatever runs next.
    InAppSettingManager::setEnterToSend(true);
    // The hooks hold lambdas that capture locals of the test body by reference. Those locals are
    // dead by now, so the hooks are emptied before the base class tears down.
    boardCardViewHooks() = {};
    BoardCardViewTest::TearDown();
  }
  // The recorder is attached before the kanban and the card are set, so anything reported while
  // the view fills is recorded too. Tests that expect an empty or exact event list rely on opening
  // reporting nothing.
  void open(BoardCardView& view, const KanbanDataPtr& kanban) {
    recorder.attach(view);
    view.setKanban(kanban);
    view.updateCard(card(), false);
    show(view);
    view.commentTextView->setFocus();
  }
  // A failed ASSERT returns from this helper only, and the calling test carries on. The row is
  // created first; the ban is then set and written by its own update on alice's database queue.
  static void storeGroup(qint64 id, std::optional<qint64> ban) {
    auto group = std::make_shared<GroupInfo>();
    group->groupId = id;
    group->groupName = QStringLiteral("Launch");
    group->relation = 1;
    ASSERT_TRUE(group->create());
    group->ban_expired_time = ban;
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) { group->updateBanExpiredTimeWithDB(db); }));
  }
  Recorder recorder;
};

}  // namespace

TEST_F(CommentTest, OnlyThePeopleOfTheRoomOrUnbannedGroupMembersMayComment) {
  const QString allowed = foundation::localized(kanbancardview::kWriteComment);
  const QString refused = foundation::localized(kanbancardview::kNoPermission);
  {
    BoardCardView view;
    // The room id joins two user ids with a dash. With me = 1 it is "8-1", so the viewer is one of
    // the two and may comment.
    open(view, kanban(QStringLiteral("%1-%2").arg(me + 7).arg(me)));
    EXPECT_TRUE(view.commentPermitted());
    EXPECT_FALSE(view.commentTextView->isReadOnly());
    EXPECT_EQ(placeholderText(view), allowed);
  }
  {
    // A room of two other people, seen by a viewer with the edit right.
    BoardCardView view;
    // With me = 1 this is "8-9". The edit right does not bring the right to comment: the box stays
    // visible, but read-only and with the refusing placeholder.
    open(view, kanban(QStringLiteral("%1-%2").arg(me + 7).arg(me + 8),
                      QJsonArray{QJsonObject{{"userId", me}, {"editAuth", 1}}}));
    EXPECT_TRUE(view.commentContentView->isVisible());
    EXPECT_TRUE(view.commentTextView->isReadOnly());
    EXPECT_EQ(placeholderText(view), refused);
    // Text put back into the read-only box (a draft) is not sent either.
    view.commentTextView->setPlainText(QStringLiteral("restored draft"));
    // Read-only stops typing but not setPlainText, so the box does hold text here. The send path
    // has to check the permission itself instead of relying on an empty box.
    QTest::mouseClick(static_cast<QWidget*>(view.sendMsgBtn), Qt::LeftButton);
    EXPECT_TRUE(recorder.events.isEmpty());
  }
  // A ban time of 0 leaves 4401 free to comment, while the time stored for 4402 bars it. 4403 gets
  // no record at all and must be refused as well.
  storeGroup(4401, 0);
  storeGroup(4402, 1893456000);
  for (const auto& [room, may] : {std::pair{"4401", true}, std::pair{"4402", false}, std::pair{"4403", false}}) {
    BoardCardView view;
    open(view, kanban(QString::fromLatin1(room)));
    // The group record is read off the GUI thread.
    ASSERT_TRUE(testsupport::spinUntil([&] {
      // Waits for the permission and the placeholder together, so the read-only check below looks
      // at the settled state and not at one halfway through the group lookup.
      return view.commentPermitted() == may && placeholderText(view) == (may ? allowed : refused);
    })) << QString::fromLatin1(room).toStdString();
    EXPECT_EQ(view.commentTextView->isReadOnly(), !may) << QString::fromLatin1(room).toStdString();
  }
}

TEST_F(CommentTest, ABlankCommentIsNotSentAndTheBoxStaysUsable) {
  BoardCardView view;
  open(view, kanban());
  // Covers no text, spaces only, and line breaks with a tab. None may report an event or start a
  // reply, since a pending reply would lock the box.
  for (const QString& blank : {QStringLiteral(""), QStringLiteral("   "), QStringLiteral("\n\t\n")}) {
    view.commentTextView->setPlainText(blank);
    QTest::mouseClick(static_cast<QWidget*>(view.sendMsgBtn), Qt::LeftButton);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(view.replyProcessing());
    EXPECT_FALSE(view.commentTextView->isReadOnly());
  }
  view.commentTextView->clear();
  // Real key events are used because setPlainText would also succeed on a locked box; only typing
  // shows that it still takes input.
  QTest::keyClicks(view.commentTextView, QStringLiteral("Done"));
  EXPECT_EQ(view.commentTextView->toPlainText(), QStringLiteral("Done"));
}

TEST_F(CommentTest, OneSendAtATimeAndBothOutcomesEndIt) {
  QStringList drafts;
  // Each saved draft is logged as type|id|value, so a comment draft with no id and no text reads
  // "comment||".
  boardCardViewHooks().saveDraftByType = [&](BoardCardView&, const QString& type, const QString& id,
                                             const QString& value) {
    drafts << type + QLatin1Char('|') + id + QLatin1Char('|') + value;
  };
  BoardCardView view;
  open(view, kanban());
  view.commentTextView->setPlainText(QStringLiteral("  Ship it  "));
  QTest::mouseClick(static_cast<QWidget*>(view.sendMsgBtn), Qt::LeftButton);
  // The second click arrives while the first reply is still pending and must be dropped, which is
  // why a single event is expected below.
  QTest::mouseClick(static_cast<QWidget*>(view.sendMsgBtn), Qt::LeftButton);
  ASSERT_EQ(recorder.codes(), QList<int>{BoardCardUIEventReply});
  // Blank text is refused, but text that is sent keeps its outer spaces; nothing is trimmed on the
  // way to the controller.
  EXPECT_EQ(recorder.events[0].second.toString(), QStringLiteral("  Ship it  "));
  EXPECT_TRUE(view.replyProcessing());
  EXPECT_TRUE(view.commentTextView->isReadOnly());
  // Sending writes an empty comment draft exactly once, so the sent text does not linger in the
  // draft store. The box itself keeps the text until the outcome is known.
  EXPECT_EQ(drafts, QStringList{QStringLiteral("comment||")});

  // A failed comment keeps its text, and the box takes input again at once.
  view.doReplySuccess(false);
  EXPECT_FALSE(view.replyProcessing());
  EXPECT_FALSE(view.commentTextView->isReadOnly());
  EXPECT_EQ(view.commentTextView->toPlainText(), QStringLiteral("  Ship it  "));
  // The kept text can be sent again without an edit, because the failure has ended the pending
  // reply.
  QTest::mouseClick(static_cast<QWidget*>(view.sendMsgBtn), Qt::LeftButton);
  EXPECT_EQ(recorder.codes(), (QList<int>{BoardCardUIEventReply, BoardCardUIEventReply}));
  // Success clears the text, unlocks the box and also takes the focus away; a failure only unlocks
  // it.
  view.doReplySuccess(true);
  EXPECT_TRUE(view.commentTextView->toPlainText().isEmpty());
  EXPECT_FALSE(view.commentTextView->isReadOnly());
  EXPECT_FALSE(view.commentTextView->hasFocus());
}

TEST_F(CommentTest, ReturnSendsOrBreaksTheLineAsTheSettingSays) {
  BoardCardView view;
  open(view, kanban());
  struct Case {
    bool enterToSend;
    Qt::KeyboardModifiers modifiers;
    bool sends;
  };
  // With the setting on, Return sends and Shift+Return breaks the line. With it off, Return breaks
  // the line and Ctrl+Return sends.
  for (const Case& c : {Case{true, Qt::NoModifier, true}, Case{true, Qt::ShiftModifier, false},
                        Case{false, Qt::NoModifier, false}, Case{false, Qt::ControlModifier, true}}) {
    // The setting changes while the view is open, so the box has to read it at the key press and
    // not once when it is built.
    InAppSettingManager::setEnterToSend(c.enterToSend);
    recorder.events.clear();
    view.commentTextView->setPlainText(QStringLiteral("Line"));
    // setPlainText leaves the caret at the start; without this move the break would give "\nLine"
    // instead of "Line\n".
    view.commentTextView->moveCursor(QTextCursor::End);
    QTest::keyClick(view.commentTextView, Qt::Key_Return, c.modifiers);
    EXPECT_EQ(recorder.events.size(), c.sends ? 1 : 0) << c.enterToSend << " " << int(c.modifiers);
    if (c.sends) {
      // Ends the pending reply. Otherwise the box would stay read-only and the next case could
      // neither type nor send.
      view.doReplySuccess(true);
    } else {
      EXPECT_EQ(view.commentTextView->toPlainText(), QStringLiteral("Line\n"));
    }
  }
}

TEST_F(CommentTest, TheBoxGrowsToItsLimitAndRefusesTextBeyondFiveThousand) {
  BoardCardView view;
  open(view, kanban());
  EXPECT_EQ(view.textViewH(), BoardCardView::kCommentMinHeight);
  view.commentTextView->setPlainText(QStringLiteral("one\ntwo"));
  const int two = view.textViewH();
  EXPECT_GT(two, BoardCardView::kCommentMinHeight);
  // Twenty line breaks need far more room than the box may take, so the height must stop exactly
  // at the maximum.
  view.commentTextView->setPlainText(QStringLiteral("line\n").repeated(20));
  EXPECT_EQ(view.textViewH(), BoardCardView::kCommentMaxHeight);

  // Counts the toasts that are still children of the view, so the later count of 2 includes the
  // first toast, which must still be alive.
  const auto toasts = [&] { return view.findChildren<ToastTipView*>().size(); };
  // Text set in one go is cut back to the limit, not refused whole, and the cut shows one toast.
  view.commentTextView->setPlainText(QString(5003, QLatin1Char('a')));
  EXPECT_EQ(view.commentTextView->toPlainText().size(), BoardCardView::kCommentLimit);
  EXPECT_EQ(toasts(), 1);
  view.commentTextView->moveCursor(QTextCursor::End);
  // At the limit a further key adds nothing and shows a second toast. Backspace below must still
  // work, or a full box could not be shortened.
  QTest::keyClicks(view.commentTextView, QStringLiteral("b"));
  EXPECT_EQ(view.commentTextView->toPlainText().size(), BoardCardView::kCommentLimit);
  EXPECT_EQ(toasts(), 2);
  QTest::keyClick(view.commentTextView, Qt::Key_Backspace);
  EXPECT_EQ(view.commentTextView->toPlainText().size(), BoardCardView::kCommentLimit - 1);
}

TEST_F(CommentTest, TheDetailCellsSavesAndDraftsGoOut) {
  QStringList drafts;
  QStringList checks;
  boardCardViewHooks().saveDraftByType = [&](BoardCardView&, const QString& type, const QString& id,
                                             const QString& value) {
    drafts << type + QLatin1Char('|') + id + QLatin1Char('|') + value;
  };
  boardCardViewHooks().checkDraft = [&](BoardCardView&, const QString& type, const QString& id) {
    checks << type + QLatin1Char('|') + id;
  };
  BoardCardView view;
  open(view, kanban());
  // Showing the card asks for the comment's draft.
  EXPECT_TRUE(checks.contains(QStringLiteral("comment|")));
  CardMainCellView* cell = view.mainCell();
  // The flag picks the event: true reports the Reload variant, false the plain one. The same holds
  // for the description.
  cell->titleSaveChange(QStringLiteral("New title"), true);
  cell->titleSaveChange(QStringLiteral("New title"), false);
  cell->descSaveChange(QStringLiteral("New text"), true);
  cell->descSaveChange(QStringLiteral("New text"), false);
  EXPECT_EQ(recorder.codes(), (QList<int>{BoardCardUIEventTitleChangedReload, BoardCardUIEventTitleChanged,
                                          BoardCardUIEventDescChangedReload, BoardCardUIEventDescChanged}));
  EXPECT_EQ(recorder.events[2].second.toString(), QStringLiteral("New text"));

  drafts.clear();
  cell->saveDraftByType(QStringLiteral("title"), QStringLiteral("9"), QStringLiteral("T"));
  cell->saveDraftByType(QStringLiteral("desc"), QString(), QStringLiteral("D"));
  cell->saveDraftByType(QStringLiteral("todo"), QString(), QStringLiteral("lost"));
  cell->saveDraftByType(QStringLiteral("todo"), QStringLiteral("61"), QStringLiteral("item"));
  cell->saveDraftByType(QStringLiteral("other"), QString(), QStringLiteral("dropped"));
  EXPECT_EQ(drafts, (QStringList{"title||T", "desc||D", "todo|61|item"}));

  // Each caret move in the box runs the mention picker's trigger.
  int moves = 0;
  // The comparison adds 1 only when the hook is handed this very view; a call for another view
  // would leave the count alone.
  boardCardViewHooks().commentSelectionChanged = [&](BoardCardView& seen) { moves += &seen == &view; };
  view.commentTextView->setFocus();
  QTest::keyClicks(view.commentTextView, QStringLiteral("@a"));
  // Two typed characters move the caret at least twice. A lower bound is used because one key may
  // report more than one change.
  EXPECT_GE(moves, 2);
  const int typed = moves;
  QTest::keyClick(view.commentTextView, Qt::Key_Left);
  EXPECT_GT(moves, typed);

  // Leaving the comment box keeps what was typed as its draft.
  drafts.clear();
  view.commentTextView->setPlainText(QStringLiteral("half a thought"));
  view.commentTextView->setFocus();
  view.stopMainCellEditing();
  EXPECT_EQ(drafts, QStringList{QStringLiteral("comment||half a thought")});
}
