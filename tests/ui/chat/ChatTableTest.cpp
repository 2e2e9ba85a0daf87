// The message table every chat view shares, over a view whose conversation source answers as a
// kind does: the quick-unsend button only on the lowest row the kind allows and only while the
// newest rows are held and nothing is being selected, the select boxes by the kind's rules, no
// marks at all where the kind ticks no rows, reactions and estimates only where the kind has them,
// and the links under a file row handed on with the step and the row.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMTableView.h"

namespace {

using conversation::FileLabelStep;
using conversation::Kind;

// Answers the table from public fields a test sets, and logs in `calls` the questions whose asking
// matters. Rows are named by their position in `rows`, so the two sets hold indexes, not records,
// and replacing a row keeps its place in them.
class TableSource : public ConversationSource {
 public:
  Kind kindShown = Kind::OneToOne;
  chattable::Plan plan;
  QSet<int> quickUnsendRows;  // rows the kind's menu lets the user unsend quickly
  QSet<int> tickableRows;
  bool barred = false;
  QStringList calls;

  Kind kind() const override { return kindShown; }
  chattable::Plan tablePlan() const override { return plan; }
  QList<IMMessageUIModelPtr>& pageRows() override { return rows; }
  IMTableView& pageTable() override { return table; }
  // Runs the real lowestAllowed with set membership as the rule for a single row: with {1, 3}
  // allowed among five rows, only index 3 is answered with true.
  bool lowestQuickUnsend(const QList<IMMessageUIModelPtr>& shown, int index) override {
    return chattable::lowestAllowed(
        shown, index, [&](const IMMessageUIModel& row) { return quickUnsendRows.contains(indexOf(row)); });
  }
  // The mode is logged before the answer is worked out, so a refused row still proves that the
  // kind was asked.
  bool rowTickable(qint64 mode, const IMMessageUIModelPtr& row) override {
    calls << QStringLiteral("tickable %1").arg(mode);
    return tickableRows.contains(indexOf(*row));
  }
  bool reactionsBarred() override { return barred; }
  // Logs both the index the table passed and the row's own place in `rows`; the two differ if the
  // table pairs a row with the wrong index.
  void clickFileLabel(FileLabelStep step, const IMMessageUIModelPtr& row, int index) override {
    calls << QStringLiteral("file %1 %2 %3").arg(static_cast<int>(step)).arg(index).arg(indexOf(*row));
  }

  // What the table never asks.
  bool menuAllows(chatmenu::Entry, const chatmenu::MenuRequest&) override { return false; }
  std::function<void(QAction*)> menuAction(chatmenu::Entry, const chatmenu::MenuRequest&) override { return {}; }
  QWidget* menuOwner() override { return nullptr; }
  chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel&) override { return {}; }
  const chatcells::Transfers& clickTransfers() override { return transfers; }
  void clickContactCard(const std::shared_ptr<Contact>&) override {}
  void clickGallery(const IMMessageUIModel&) override {}
  void clickSticker(const std::shared_ptr<MessageProtocol>&) override {}
  chatframe::FramePlan framePlan() const override { return {}; }

  QList<IMMessageUIModelPtr> rows;
  IMTableView table;

 private:
  // Compares addresses, since rows made alike can't be told apart by content. A row outside the
  // list gives -1, which none of the sets here hold.
  int indexOf(const IMMessageUIModel& row) const {
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].get() == &row) return i;
    return -1;
  }
  chatcells::Transfers transfers;
};

class TableView : public BaseMessageViewController {
 public:
  ConversationSource* source() override { return &fake; }
  TableSource fake;
};

// Row and record get the same type, and each call makes its own record, so changing one row's tag
// leaves the others alone.
IMMessageUIModelPtr rowOf(int msgType, const QString& sender) {
  auto record = std::make_shared<Chat>();
  record->sender = sender;
  record->messageType = msgType;
  record->sendStatus = 2;
  auto row = std::make_shared<IMMessageUIModel>(sender, QString(), 1'700'000'000.0);
  row->tag = record;
  row->msgType = msgType;
  return row;
}

class ChatTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chattable::Plan plan;
    plan.ticksRows = true;
    remake(plan);
  }
  // The table reads the kind's plan once: another plan is another view.
  void remake(const chattable::Plan& plan) {
    // Replaces the whole view along with its source and table. Sets, flags and rows filled in
    // earlier are lost, and cell pointers taken from the old table must not be used again.
    view = std::make_unique<TableView>();
    view->senderId = QStringLiteral("me");
    view->fake.plan = plan;
    // Counts from 0 up to GroupAnnounce, which relies on that being the last kind and on the
    // values having no gaps; a kind placed after it would get no factory here.
    for (int k = 0; k <= static_cast<int>(cells::CellKind::GroupAnnounce); ++k) {
      const auto kind = static_cast<cells::CellKind>(k);
      view->fake.table.registerCellFactory(cells::reuseIdentifier(kind), [kind] { return cells::makeCell(kind); });
    }
    for (int i = 0; i < 5; ++i) view->fake.rows.append(rowOf(MessageProtocol::kTypeText, QStringLiteral("me")));
  }
  // Asks the view for a cell directly, so no layout is needed. Calls that take a cell and must
  // find its row use cellAt after showRows instead.
  IMTableCellView* bind(int row) { return view->tableViewViewForRow(&view->fake.table, row); }
  // The rows as the table shows them, each in its place.
  void showRows() {
    // A height of 4000 leaves 800 for each of the five rows.
    view->fake.table.resize(600, 4000);
    view->fake.table.setDataSource(view.get());
  }
  IMTableCellView* cellAt(int row) { return view->fake.table.viewAtRow(row, true); }
  // Binds every row afresh, so a flag changed between two calls counts without a reload. A missing
  // cell reads as a button not shown.
  QList<bool> quickUnsendShown() {
    QList<bool> shown;
    for (int row = 0; row < view->fake.rows.size(); ++row) {
      IMTableCellView* cell = bind(row);
      shown.append(cell && !cell->quickUnsendButton.hidden);
    }
    return shown;
  }
  std::unique_ptr<TableView> view;
};

TEST_F(ChatTableTest, OnlyTheLowestRowTheKindLetsGoQuicklyShowsTheButtonWhileTheNewestRowsAreHeld) {
  view->fake.quickUnsendRows = {1, 3};
  EXPECT_EQ(quickUnsendShown(), (QList<bool>{false, false, false, true, false}));

  // Newer rows not held: the lowest row shown is not the newest message.
  view->haveMoreNewMessage = true;
  EXPECT_EQ(quickUnsendShown(), (QList<bool>{false, false, false, false, false}));

  // A kind that ticks no rows never shows it, and shows no select box.
  remake(chattable::Plan{});
  // The new source starts with empty sets. Without filling this one again, the button would be
  // absent for lack of an allowed row, and the check would say nothing about the plan.
  view->fake.quickUnsendRows = {1, 3};
  EXPECT_EQ(quickUnsendShown(), (QList<bool>{false, false, false, false, false}));
  EXPECT_TRUE(bind(3)->selectView.hidden);
}

TEST_F(ChatTableTest, SelectBoxesFollowTheModeAndTheKindsRulesAndHideTheQuickUnsendButton) {
  // Loading may finish on a later turn of the event loop, so the test waits for it before any
  // selecting starts.
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->isViewLoaded(); }));
  // Row 4 would show its button outside selecting, so finding it hidden in the loop is due to the
  // mode alone.
  view->fake.quickUnsendRows = {4};
  view->fake.tickableRows = {2};
  view->fake.rows[1] = rowOf(MessageProtocol::kTypeImage, QStringLiteral("me"));
  // Row 3 is the one that deleting refuses, while the image in row 1 is refused for copying only.
  view->fake.rows[3] = rowOf(302, QStringLiteral("me"));
  // `asksKind` tells who decides. Where it is true, only row 2 can be picked because only row 2 is
  // in `tickableRows`; where it is false, the message type decides, so row 0 passes without being
  // in that set.
  struct Case {
    qint64 mode;
    QList<bool> selectable;
    bool asksKind;
  };
  const Case cases[] = {
      {BaseMessageViewController::kSelectForward, {false, false, true, false, false}, true},
      {BaseMessageViewController::kSelectKanban, {false, false, true, false, false}, true},
      {BaseMessageViewController::kSelectPost, {false, false, true, false, false}, true},
      // Copying takes texts only; deleting anything but the introductory tip.
      {BaseMessageViewController::kSelectCopy, {true, false, true, false, true}, false},
      {BaseMessageViewController::kSelectDelete, {true, true, true, false, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    view->fake.calls.clear();
    view->showSelectConfirmView({}, {}, c.mode);
    ASSERT_TRUE(view->messageSelecting());
    QList<bool> selectable;
    for (int row = 0; row < view->fake.rows.size(); ++row) {
      IMTableCellView* cell = bind(row);
      ASSERT_TRUE(cell);
      // The box shows on every row while selecting; a row that can't be picked differs only in its
      // hidden `selectedImage`.
      EXPECT_FALSE(cell->selectView.hidden);
      EXPECT_TRUE(cell->quickUnsendButton.hidden);
      selectable.append(!cell->selectView.selectedImage.hidden);
    }
    EXPECT_EQ(selectable, c.selectable);
    // Compared with the flag rather than just expected, so an unneeded question to the kind fails
    // as well as a missing one.
    EXPECT_EQ(view->fake.calls.contains(QStringLiteral("tickable %1").arg(c.mode)), c.asksKind);
    view->onSelectCancelButton();
  }
  EXPECT_FALSE(view->messageSelecting());
  EXPECT_FALSE(bind(4)->quickUnsendButton.hidden);
}

TEST_F(ChatTableTest, ReactionsAndEstimatesAreAnsweredOnlyWhereTheKindHasThem) {
  view->fake.rows[2] = rowOf(MessageProtocol::kTypeCall, QStringLiteral("peer"));
  // The record is there even though this plan has no reactions, so the empty summary below comes
  // from the plan and not from a row without data.
  view->fake.rows[0]->tag->setFeedback_record(QStringLiteral("{\"feedback_type\":3,\"feedback_value\":{\"1\":2}}"));
  showRows();
  IMTableCellView* text = cellAt(0);
  IMTableCellView* call = cellAt(2);
  ASSERT_TRUE(text && call);
  // No value means the kind has no reactions at all; false, further down, means it has them but
  // not for this cell or not now.
  EXPECT_EQ(view->needShowTableViewDidClickFeedbackButtonByCell(text), std::nullopt);
  EXPECT_EQ(view->tableViewGetFeedbackInfoByRow(0), std::nullopt);
  EXPECT_EQ(view->tableViewEstimatedHeightOfRow(&view->fake.table, 0), std::nullopt);

  chattable::Plan plan;
  plan.reactions = true;
  plan.estimatesTextHeights = true;
  remake(plan);
  view->fake.rows[1] = rowOf(MessageProtocol::kTypeCall, QStringLiteral("peer"));
  // remake built new rows, so the record has to be written again.
  view->fake.rows[0]->tag->setFeedback_record(QStringLiteral("{\"feedback_type\":3,\"feedback_value\":{\"1\":2}}"));
  showRows();
  // The earlier pointers belonged to the table that remake destroyed.
  text = cellAt(0);
  call = cellAt(1);
  ASSERT_TRUE(text && call);
  EXPECT_EQ(view->needShowTableViewDidClickFeedbackButtonByCell(text), true);
  EXPECT_EQ(view->needShowTableViewDidClickFeedbackButtonByCell(call), false);
  const std::optional<QVariantMap> summary = view->tableViewGetFeedbackInfoByRow(0);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->value(QStringLiteral("feedback_type")).toInt(), 3);
  EXPECT_EQ(view->tableViewGetFeedbackInfoByRow(1), std::nullopt);
  EXPECT_TRUE(view->tableViewEstimatedHeightOfRow(&view->fake.table, 0).has_value());
  // The bar is asked about on each call: the same cell goes from true to false without being bound
  // again.
  view->fake.barred = true;
  EXPECT_EQ(view->needShowTableViewDidClickFeedbackButtonByCell(text), false);
}

TEST_F(ChatTableTest, TheLinksUnderAFileRowHandTheStepAndTheRowToTheKind) {
  view->fake.rows[1] = rowOf(MessageProtocol::kTypeFile, QStringLiteral("me"));
  // Changed before showRows, so the cells are bound with this status already in place.
  view->fake.rows[1]->tag->sendStatus = 404;
  view->fake.rows[3] = rowOf(MessageProtocol::kTypeFile, QStringLiteral("peer"));
  view->fake.rows[3]->tag->sendStatus = 404;
  showRows();
  // Returns everything the click logged, so an empty string means the kind was handed nothing, and
  // a doubled call would show up as two entries.
  const auto click = [&](int row, qint64 index) {
    view->fake.calls.clear();
    view->tableViewDidClickBottomLabelByCell(cellAt(row), index);
    return view->fake.calls.join(QStringLiteral("; "));
  };
  // Must build the same text as clickFileLabel logs: step, index from the table, place of the row.
  const auto step = [](FileLabelStep s, int index, int row) {
    return QStringLiteral("file %1 %2 %3").arg(static_cast<int>(s)).arg(index).arg(row);
  };
  EXPECT_EQ(click(1, 0), step(FileLabelStep::Resend, 1, 1));
  EXPECT_EQ(click(1, 1), step(FileLabelStep::Delete, 1, 1));
  // On the peer's row the first link opens instead of resending, and the second does nothing.
  EXPECT_EQ(click(3, 0), step(FileLabelStep::Open, 3, 3));
  EXPECT_EQ(click(3, 1), QString());
  // Not a file row: nothing.
  EXPECT_EQ(click(0, 0), QString());
  // In a broadcast list every row is the user's own.
  view->fake.kindShown = Kind::Broadcast;
  // Same row and same cell as the Open case above; only the kind changed, so it is read at the
  // click.
  EXPECT_EQ(click(3, 0), step(FileLabelStep::Resend, 3, 3));
}

}  // namespace
