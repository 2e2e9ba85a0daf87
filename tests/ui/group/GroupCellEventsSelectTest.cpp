// Quick unsend, the selection box, the reaction button and the questions the group chat view's
// cells ask (photo keys, reaction summaries and tooltips).
#include "../chat/SelectLimitCases.h"
#include "GroupCellEventsTestSupport.h"
#include "OpenAlerts.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/group/GroupReactions.h"

namespace {

using grouptest::CellEventsTest;
using grouptest::kFirstTime;

QJsonObject textPayload(const QString& text) {
  return QJsonObject{{QStringLiteral("msg"), text}};
}

// The cases share one path: records are added, shown as rows, and a cell's event is called on the
// view directly, so no mouse input or window focus is involved.
class GroupCellSelect : public CellEventsTest {
 protected:
  void TearDown() override {
    // Question boxes and alerts that a case left open go first, while the base fixture's set-up
    // still stands.
    testsupport::closeAlerts();
    CellEventsTest::TearDown();
  }
  // The button's click and the answer to its question (0 confirms).
  void quickUnsend(int row, int answer = 0) {
    // The click only asks; nothing is unsent until the question is answered. An ASSERT that fails
    // in here ends this helper and not the calling test, which runs on to its own checks.
    view->tableViewDidClickQuickUnsendButtonByCell(cell(row));
    ASSERT_EQ(testsupport::confirmText(view.get()), foundation::localized(QStringLiteral("quick_unsend_confirm")));
    ASSERT_TRUE(testsupport::answerConfirm(view.get(), answer));
  }
  // The list is assigned after the selecting state is opened, so a case starts from exactly the
  // objects it names, whatever opening did to the list. Both callbacks are empty because no case
  // confirms or cancels the selection.
  void select(qint64 mode, const QList<std::shared_ptr<MessageProtocol>>& already = {}) {
    view->showSelectConfirmView([] {}, [] {}, mode);
    view->selectObjects = already;
  }
  // Records of now, so that their files count as alive.
  GroupChatPtr recent(const QString& sender, int n, int kind, const QJsonObject& payload) {
    GroupChatPtr chat = addRecord(sender, n, kind, payload);
    // A larger n is later: n 2 gives 58 seconds ago. Keep n below 60 or the record lies in the
    // future. Only the object in memory is changed here.
    chat->time = platform::NetworkClock::sharedNetworkClock().now() - 60 + n;
    return chat;
  }
};

TEST_F(GroupCellSelect, QuickUnsendPutsTheTextBackAndRestoresItsQuoteOnlyTheFirstTime) {
  addGroup();
  const GroupChatPtr quoted = addRecord("alice", 1, 0, textPayload("the question"));
  QJsonObject reply = textPayload("my answer");
  // The quote names its message by global id. A record added with n gets 1000 + n, so 1001 is the
  // question above. Both replies quote it, which leaves the count of quick unsends as the
  // difference between them.
  reply.insert("quote", QJsonObject{{"global_id", 1001}});
  const GroupChatPtr first = addRecord(accountName, 2, 0, reply);
  const GroupChatPtr second = addRecord(accountName, 3, 0, reply);
  showRows({quoted, first, second});
  view->replaceInputText(QStringLiteral("typed"));
  chatschedule::ChatScheduleMode& schedule = chatschedule::ChatScheduleMode::of(*view, {});
  // Turned on beforehand so that finding it off later proves the quick unsend did it.
  schedule.setScheduleMode(true);

  // Cancelled, nothing happens.
  quickUnsend(1, 1);
  EXPECT_FALSE(view->quickUnSendCount);
  EXPECT_EQ(view->inputText(), QStringLiteral("typed"));
  ASSERT_EQ(view->rows.size(), 3);

  quickUnsend(1);
  EXPECT_EQ(view->quickUnSendCount, 1);
  // The unsent text goes in front of what was typed, with a blank line between; the draft is kept.
  EXPECT_EQ(view->inputText(), QStringLiteral("my answer\n\ntyped"));
  // The quoted message is read off the GUI thread, then the quote bar opens on it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->selectChat != nullptr; }));
  EXPECT_EQ(view->selectChat->global_id, 1001);
  EXPECT_TRUE(view->selectMessageView() && !view->selectMessageView()->isHidden());
  EXPECT_FALSE(schedule.isOn());

  // The first is deleted for everyone: its row went. The second quick unsend of the view closes
  // the quote bar instead.
  const auto rowOfRecord = [&](const GroupChatPtr& record) {
    // Rows are matched by record pointer. The index has to be looked up again after an unsend
    // because rows may have moved; -1 means the record has no row left.
    for (int i = 0; i < view->rows.size(); ++i)
      if (view->rows[i]->tag == record) return i;
    return -1;
  };
  EXPECT_EQ(rowOfRecord(first), -1);
  ASSERT_GE(rowOfRecord(second), 0);
  // The first unsend switched the mode off. Without switching it on again the last check would
  // pass on its own.
  schedule.setScheduleMode(true);
  quickUnsend(rowOfRecord(second));
  EXPECT_EQ(view->quickUnSendCount, 2);
  // Each unsend puts its text in front again, so the same answer now stands twice before the
  // draft.
  EXPECT_EQ(view->inputText(), QStringLiteral("my answer\n\nmy answer\n\ntyped"));
  EXPECT_TRUE(view->selectMessageView()->isHidden());
  EXPECT_FALSE(schedule.isOn());
}

TEST_F(GroupCellSelect, QuickUnsendOfAnAlbumOrATextWithoutAQuoteLeavesTheQuoteBarAlone) {
  addGroup();
  const GroupChatPtr album = addRecord(accountName, 1, 9, {});
  album->medias = {photo(1, accountName, kFirstTime), photo(2, accountName, kFirstTime)};
  const GroupChatPtr plain = addRecord(accountName, 2, 0, textPayload("plain"));
  showRows({album, plain});
  chatschedule::ChatScheduleMode& schedule = chatschedule::ChatScheduleMode::of(*view, {});
  schedule.setScheduleMode(true);
  // An album has no text to put back, so the input stays empty, yet it counts as the first quick
  // unsend of this view.
  quickUnsend(0);
  EXPECT_TRUE(view->inputText().isEmpty());
  quickUnsend(1);
  // Count 2 now: the bar closes and schedule mode goes off even without a quote.
  EXPECT_EQ(view->inputText(), QStringLiteral("plain"));
  EXPECT_FALSE(schedule.isOn());
}

TEST_F(GroupCellSelect, TickingStopsAtTenInCardAndPostModesOnly) {
  addGroup();
  QList<std::shared_ptr<MessageProtocol>> nine;
  // These nine use n 10 to 18, which keeps their ids apart from the two rows that get clicked, n 1
  // and 2.
  for (int n = 0; n < 9; ++n) nine.append(addRecord("alice", 10 + n, 0, textPayload("x")));
  const GroupChatPtr tenth = addRecord("alice", 1, 0, textPayload("tenth"));
  const GroupChatPtr eleventh = addRecord("alice", 2, 0, textPayload("eleventh"));
  for (const selectlimitcases::Case& c : selectlimitcases::cases()) {
    SCOPED_TRACE(c.name);
    showRows({tenth, eleventh});
    // Each mode starts at nine: the first click makes ten, which every mode allows, and the second
    // is the one that tells the modes apart.
    select(c.mode, nine);
    view->tableViewDidClickSelectButton(cell(0));
    EXPECT_EQ(view->selectObjects.size(), selectlimitcases::kLimit);
    view->tableViewDidClickSelectButton(cell(1));
    if (c.stopsAtTen) {
      EXPECT_EQ(view->selectObjects.size(), selectlimitcases::kLimit);
      // The list is compared whole, so a toast at the tenth tick, or one left from an earlier
      // case, would fail here too.
      EXPECT_EQ(recording().toasts, QStringList{"You can select up to 10 options|"});
    } else {
      EXPECT_EQ(view->selectObjects.size(), selectlimitcases::kLimit + 1);
      EXPECT_TRUE(recording().toasts.isEmpty());
    }
    // A second tick takes the row out again.
    view->tableViewDidClickSelectButton(cell(0));
    // At this point the selection is full or over the limit. Unticking must still work there, or a
    // full selection could not be reduced.
    EXPECT_FALSE(view->selectObjects.contains(tenth));
  }
}

TEST_F(GroupCellSelect, AnAlbumTicksItsRemainingPhotosThenUnticksThemAll) {
  addGroup();
  const GroupChatPtr album = addRecord("alice", 1, 9, {});
  const AlbumMediaPtr a = photo(1, "alice", kFirstTime);
  const AlbumMediaPtr b = photo(2, "alice", kFirstTime);
  const AlbumMediaPtr c = photo(3, "alice", kFirstTime);
  album->medias = {a, b, c};
  showRows({album});
  select(3, {b});
  view->tableViewDidClickSelectButton(cell(0));
  // The order counts: b keeps its place as the one ticked before, then the missing photos follow
  // in album order. With all three in, the next click removes them all instead.
  EXPECT_EQ(view->selectObjects, (QList<std::shared_ptr<MessageProtocol>>{b, a, c}));
  view->tableViewDidClickSelectButton(cell(0));
  EXPECT_TRUE(view->selectObjects.isEmpty());
  // An album of 3 onto 8 others would pass 10 in card mode: nothing of it is taken.
  QList<std::shared_ptr<MessageProtocol>> eight;
  for (int n = 0; n < 8; ++n) eight.append(addRecord("bob", 20 + n, 0, textPayload("x")));
  // The mode set by select above still holds; only the list is replaced.
  view->selectObjects = eight;
  view->tableViewDidClickSelectButton(cell(0));
  // 8 + 3 is 11. Two photos would have fitted, so staying at 8 shows that an album is taken whole
  // or not at all.
  EXPECT_EQ(view->selectObjects.size(), 8);
}

TEST_F(GroupCellSelect, OldFilesAndUnloadedPhotosAreRefusedAndNothingHappensOutsideSelecting) {
  addGroup();
  const GroupChatPtr oldFile = addRecord("alice", 1, 8, {{"file_name", "a.pdf"}});
  // A recent record, so that its refusal can only come from the picture that is not loaded and not
  // from its age. The file above keeps the old time it was added with.
  const GroupChatPtr photoRow = recent("alice", 2, 2, {{"img_key", "k"}});
  const GroupChatPtr text = addRecord("alice", 3, 0, textPayload("t"));
  showRows({oldFile, photoRow, text});
  auto item = std::make_shared<IMMessagePhotoItem>();
  // The item is attached without an image; the same item gets its picture further down.
  view->rows[1]->item = item;
  // Not selecting: the box does nothing.
  view->tableViewDidClickSelectButton(cell(2));
  EXPECT_TRUE(view->selectObjects.isEmpty());
  select(0);
  view->tableViewDidClickSelectButton(cell(0));
  view->tableViewDidClickSelectButton(cell(1));
  const QString refused = "The retention period has expired, and forwarding is not possible.|info";
  // One toast for each refused click. The part after the bar is the toast's type.
  EXPECT_EQ(recording().toasts, (QStringList{refused, refused}));
  EXPECT_TRUE(view->selectObjects.isEmpty());
  // Once its picture is loaded the photo is taken.
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  item->setImage(picture);
  view->tableViewDidClickSelectButton(cell(1));
  EXPECT_EQ(view->selectObjects, QList<std::shared_ptr<MessageProtocol>>{photoRow});
}

TEST_F(GroupCellSelect, TheReactionButtonShowsOnReactableRowsAndOpensWithTheUsersReaction) {
  addGroup();
  // The order matters: the first eight kinds must offer the button and the last four must not,
  // which is what i < 8 checks. A new kind goes on its own side of that border, and the 8 moves
  // with it.
  const int kinds[] = {0, 2, 3, 6, 7, 8, 33, 34, 9, 130, 4, 5};
  QList<std::shared_ptr<MessageProtocol>> records;
  // The index doubles as n, so row 0 has global id 1000, the one the reactions below are added to.
  for (int i = 0; i < int(std::size(kinds)); ++i) records.append(addRecord("alice", i, kinds[i], {}));
  showRows(records);
  for (int i = 0; i < int(std::size(kinds)); ++i)
    EXPECT_EQ(view->needShowTableViewDidClickFeedbackButtonByCell(cell(i)).value_or(false), i < 8) << kinds[i];

  // Newest first: the user's latest reaction is 5, an older one 2.
  addReaction(1000, accountName, 2, 1);
  // Bob's reaction lies between the user's two, so taking the latest before filtering by owner, or
  // the first of the user's, gives a wrong value.
  addReaction(1000, "bob", 3, 2);
  addReaction(1000, accountName, 5, 3);
  view->tableViewDidClickFeedbackButtonByCell(cell(0));
  GroupReactions& reactions = view->reactions();
  EXPECT_EQ(reactions.feedbackTempMessage, records[0]);
  EXPECT_EQ(view->feedbackMsgGlobalID, 1000);
  // The message and its id are set by the click itself; the window comes later, hence the wait
  // before its values are checked.
  ASSERT_TRUE(testsupport::spinUntil([&] { return reactions.feedbackSelectViewShown(); }));
  EXPECT_EQ(view->feedbackSelectedValue, 5);
  EXPECT_EQ(view->feedbackMsgOwner, accountName);
}

TEST_F(GroupCellSelect, TheTooltipNamesUpToTenMembersAndTheSummaryIsParsed) {
  addGroup();
  const GroupChatPtr ten = addRecord("alice", 1, 0, textPayload("ten"));
  const GroupChatPtr eleven = addRecord("alice", 2, 0, textPayload("eleven"));
  const GroupChatPtr none = addRecord("alice", 3, 0, textPayload("none"));
  for (int n = 0; n < 11; ++n) {
    const QString owner = n == 0   ? QStringLiteral("alice")
                          : n == 1 ? QStringLiteral("bob")
                                   : QStringLiteral("m%1").arg(n);
    // Message 1001 gets the reactions 0 to 9, ten in all, and 1002 gets one more, which puts it
    // just past what a tooltip names.
    if (n < 10) addReaction(1001, owner, 1, n);
    addReaction(1002, owner, 1, n);
  }
  ten->setFeedback_record(R"({"feedback_type":1,"feedback_value":{"1":10}})");
  showRows({ten, eleven, none});
  // The first question has no answer yet and starts the read; asking again later returns the
  // names.
  EXPECT_TRUE(view->tableViewGetFeedbackInfoTooltip(0).isNull());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->tableViewGetFeedbackInfoTooltip(0).isNull(); }));
  const QStringList names = view->tableViewGetFeedbackInfoTooltip(0).split(", ");
  ASSERT_EQ(names.size(), 10);
  // Newest first, by their names in the group.
  EXPECT_EQ(names.last(), QStringLiteral("Alice"));
  EXPECT_EQ(names[names.size() - 2], QStringLiteral("Bob"));
  // These two calls only start the reads. After the drain an empty answer is final and not just
  // one that is still on its way.
  view->tableViewGetFeedbackInfoTooltip(1);
  view->tableViewGetFeedbackInfoTooltip(2);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view->tableViewGetFeedbackInfoTooltip(1).isNull());
  EXPECT_TRUE(view->tableViewGetFeedbackInfoTooltip(2).isNull());
  EXPECT_TRUE(view->tableViewGetFeedbackInfoTooltip(-1).isNull());

  const std::optional<QVariantMap> summary = view->tableViewGetFeedbackInfoByRow(0);
  ASSERT_TRUE(summary);
  // The summary comes from the record's own JSON, where the reaction is a text key: "1" maps to
  // the count 10. Row 1 has reactions stored but no such JSON, so it has no summary.
  EXPECT_EQ(summary->value("feedback_value").toMap().value("1").toInt(), 10);
  EXPECT_FALSE(view->tableViewGetFeedbackInfoByRow(1));
  EXPECT_FALSE(view->tableViewGetFeedbackInfoByRow(-1));
}

TEST_F(GroupCellSelect, APhotoKeyComesFromTheGroupElseFromTheContact) {
  addGroup();
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, photo_key) VALUES (?, ?, 1, ?)"),
        {QStringLiteral("bob"), QStringLiteral("Bob"), QStringLiteral("contact-key")}));
  });
  showRows({});
  QJsonArray members = QJsonDocument::fromJson(view->roomInfo_->memberList.toUtf8()).array();
  // Index 1 relies on the order in which addGroup lists the members.
  QJsonObject alice = members[1].toObject();
  alice.insert("photoKey", "group-key");
  members[1] = alice;
  view->roomInfo_->memberList = QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
  // The parsed members are dropped after the text is replaced; otherwise the lookup could answer
  // from the list as it was before the edit.
  view->roomInfo_->memberListDict.reset();
  EXPECT_EQ(view->getPhotoKey("alice", nullptr), QStringLiteral("group-key"));
  // Bob's group entry has no photo: his contact's key once it has been read.
  EXPECT_FALSE(view->getPhotoKey("bob", nullptr));
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return view->getPhotoKey("bob", nullptr) == QStringLiteral("contact-key"); }));
}

}  // namespace
