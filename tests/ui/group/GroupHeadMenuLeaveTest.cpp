// The group menu's weighty entries: leaving (the service's answers, the owner's hand-over),
// deleting all chats here and on the other devices, and the report window.
#include <QJsonArray>
#include <QJsonDocument>

#include "GroupHeadMenuTestSupport.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/session/LoginManager.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/group/GroupPins.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace grouptest {
namespace {

using namespace groupheadmenu;

// Runs the group menu's leave, delete-all and report entries on a shown view and checks the
// database row, the posted notifications and the alerts that follow. A test triggers an entry,
// answers the confirmation by button index, where 0 goes ahead and 1 backs out, and then waits,
// because the service's answer and the record changes arrive later. The join calls and the report
// page are replaced by recording functions, so a test decides what the service answers and when.
// Loops over several cases build a new view for each one.
class GroupHeadMenuLeave : public GroupHeadMenuTest {
 protected:
  bool groupStored() { return groupColumn("id").isValid(); }
};

TEST_F(GroupHeadMenuLeave, OnlyTheServicesLeftOrNotAMemberAnswersLeaveTheGroup) {
  struct Case {
    const char* name;
    qint64 status;
    bool left;
    QString alert;
  };
  // Statuses 1, 2 and 51 all end with the group removed. Status 31 has a text of its own, and 404
  // stands for the remaining answers, whose text is looked up from the status.
  const Case cases[] = {
      {"left", 1, true, {}},
      {"already not a member", 2, true, {}},
      {"not in the group any more", 51, true, {}},
      {"refused: no permission", 31, false, text(kLeaveRefusedKey)},
      {"any other answer", 404, false, LoginManager::getErrorMsgFromState(404)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addGroup();
    recordJoinCalls();
    membershipResult = c.status;
    RecordingGroupView& vc = makeRecordingView();
    showView();
    // Clears what loading and showing the view posted, so that the later count of two covers only
    // the leave.
    clearPosted();
    ASSERT_TRUE(trigger(kLeaveKey));
    EXPECT_EQ(confirmText(), text(kConfirmLeaveKey));
    answer(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !recorded.empty(); }));
    EXPECT_EQ(recorded[0].operation, QStringLiteral("leave"));
    if (c.left) {
      // The service call is recorded before its effects are finished, so the test waits for both
      // notifications before it looks at the row.
      ASSERT_TRUE(testsupport::spinUntil([&] { return postedNames().size() == 2; }));
      EXPECT_EQ(postedNames(),
                (QStringList{foundation::kGroupKickNotification, foundation::kChatlistDataUpdateNotification}));
      // The notification carries the very object the view holds, not an equal copy: the pointers
      // are compared.
      EXPECT_EQ(posted()[0].userInfo.value(QStringLiteral("group")).value<GroupInfoPtr>(), vc.roomInfo_);
      EXPECT_FALSE(groupStored());
      EXPECT_TRUE(vc.alerts.isEmpty());
    } else {
      ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.alerts.isEmpty(); }));
      // Lets remaining work run after the alert, so that a late notification or a late delete
      // would be caught by the next checks.
      ASSERT_TRUE(testsupport::drain());
      EXPECT_EQ(vc.alerts, QStringList{c.alert});
      EXPECT_TRUE(postedNames().isEmpty());
      EXPECT_TRUE(groupStored());
    }
    view.reset();
    recorded.clear();
    // A refused leave keeps the row, so it is deleted here to give the next case the same start as
    // the first.
    inDB([](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"))); });
  }
}

TEST_F(GroupHeadMenuLeave, NoAnswerNoLeaveAndALeftGroupGoesEvenWhenTheViewIsGone) {
  addGroup();
  recordJoinCalls();
  makeRecordingView();
  showView();
  ASSERT_TRUE(trigger(kLeaveKey));
  answer(1);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(recorded.empty());

  // The answer arrives after the view closed: the row still goes and the list still hears.
  GroupIMViewController::JoinCalls calls;
  std::function<void(qint64)> pending;
  // Keeps the completion instead of calling it, which lets the test choose the moment of the
  // answer.
  calls.selfLeaveGroup = [&](const GroupInfoPtr&, std::function<void(qint64)> done) { pending = done; };
  GroupIMViewController::setJoinCallsForTesting(calls);
  ASSERT_TRUE(trigger(kLeaveKey));
  answer(0);
  ASSERT_TRUE(pending);
  // The view must be gone before the answer is given, and the list is cleared after that so
  // notifications from closing don't count. The completion then has to work without the view.
  view.reset();
  clearPosted();
  pending(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return postedNames().size() == 2; }));
  EXPECT_FALSE(groupStored());
}

TEST_F(GroupHeadMenuLeave, AnOwnerWithOthersInTheGroupIsToldToAppointANewOwnerInstead) {
  struct Case {
    const char* name;
    int position;
    qint64 memberCount;
    bool asked;
  };
  // Only position 11 with more than one member is turned away: 11 with three members is told to
  // appoint an owner, 11 alone is asked as usual, and positions 10 and 9 are asked even with
  // three.
  const Case cases[] = {
      {"owner of three", 11, 3, false},
      {"owner alone", 11, 1, true},
      {"creator", 10, 3, true},
      {"administrator", 9, 3, true},
  };
  addGroup();
  recordJoinCalls();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is changed before the view is made, so each view starts with the position and count
    // of its case.
    updateGroup(QStringLiteral("member_list = ?, member_count = ?"),
                {memberJSON({member(accountName, QStringLiteral("Me"), c.position)}), c.memberCount});
    makeRecordingView();
    showView();
    ASSERT_TRUE(trigger(kLeaveKey));
    // An owner with others in the group is told to appoint a new owner instead.
    EXPECT_EQ(confirmText(), c.asked ? text(kConfirmLeaveKey)
                                     : text(QStringLiteral("You must appoint a new owner before you can leave")));
    // Closes the question without choosing an answer, so none of the four cases may reach the
    // service; the check after the loop confirms it.
    closeAlerts();
    view.reset();
  }
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(recorded.empty());
}

TEST_F(GroupHeadMenuLeave, DeleteAllChatsEmptiesTheChatHereAndTellsTheOtherDevices) {
  addGroup();
  addMessages(3);
  makeRecordingView();
  showView();
  ASSERT_EQ(view->rows.size(), 3);
  view->dateTipView()->show();
  auto pin = std::make_shared<GroupChat>();
  pin->messageType = GroupChat::kTypePin;
  pin->global_id = 777;
  view->pins().addPinChat(pin);
  ASSERT_TRUE(view->pins().canShowPinView());

  ASSERT_TRUE(trigger(kDeleteAllChatsKey));
  EXPECT_TRUE(confirmText().contains(text(kDeleteAllInfoKey)));
  // Backing out must leave the three rows alone. Without this step a delete that ignored the
  // answer would pass unnoticed.
  answer(1);
  EXPECT_EQ(view->rows.size(), 3);

  ASSERT_TRUE(trigger(kDeleteAllChatsKey));
  answer(0);
  // What the user sees goes at once; the chat stays open.
  EXPECT_TRUE(view->rows.isEmpty());
  // These checks follow the answer without a wait, so the view has to be emptied within the call
  // itself and not by the later database work.
  EXPECT_EQ(view->tableView()->numberOfRows(), 0);
  EXPECT_FALSE(view->dateTipView()->isVisible());
  EXPECT_FALSE(view->pins().canShowPinView()) << "the pinned list empties too";
  EXPECT_FALSE(view->roomInfo_->showInChatroomList);
  EXPECT_EQ(view->roomInfo_->lastReceiveMessageId, -1);

  // The records follow, and the job waits for the servicer's next start.
  const auto jobs = [&] {
    QList<QJsonObject> payloads;
    inDB([&](database::Connection& db) {
      for (const UnFinishedControlPtr& row :
           UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteRooms, db))
        payloads << QJsonDocument::fromJson(row->payload.toUtf8()).object();
    });
    return payloads;
  };
  // The job row is written in the background, hence the wait with a longer limit. Exactly one job
  // is expected, so the declined attempt must not have queued one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return jobs().size() == 1; }, 15000));
  EXPECT_TRUE(QJsonDocument(jobs()[0]).toJson().contains(QByteArray::number(kGroupId)));
  // Counts only messages still marked as shown, so rows that are kept but hidden also satisfy it.
  EXPECT_EQ(
      value(QStringLiteral("SELECT COUNT(*) FROM GroupMessage WHERE group_id = ? AND show = 1"), {kGroupId}).toInt(),
      0);
  EXPECT_EQ(groupColumn("show").toInt(), 0);
  EXPECT_EQ(groupColumn("last_msg_id").toInt(), -1);
  EXPECT_EQ(groupColumn("relation").toInt(), 1) << "still a member";
}

TEST_F(GroupHeadMenuLeave, TheReportWindowIsMadeOnceForTheGroup) {
  addGroup();
  QList<std::pair<bool, qint64>> made;
  GroupIMViewController::Later later;
  later.illegalReportViewController = [&](GroupIMViewController&, bool isGroup, qint64 target) -> QWidget* {
    made.append({isGroup, target});
    return new QWidget;
  };
  // The view is made before the report hook is installed, so the first trigger has no page to show
  // and must leave no window behind.
  makeView();
  showView();
  ASSERT_TRUE(trigger(kReportKey));
  EXPECT_TRUE(made.isEmpty()) << "no content: no window";
  EXPECT_FALSE(view->headMenu().illegalReportWindowViewController());

  GroupIMViewController::setLater(later);
  ASSERT_TRUE(trigger(kReportKey));
  CustomTittleWindowController* window = view->headMenu().illegalReportWindowViewController();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  // Closing only hides the window from the user's side: the next trigger has to bring back the
  // same object, and the list of made pages must still hold a single entry.
  window->close();
  ASSERT_TRUE(trigger(kReportKey));
  EXPECT_EQ(view->headMenu().illegalReportWindowViewController(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(made, (QList<std::pair<bool, qint64>>{{true, kGroupId}}));
  window->close();
}

}  // namespace
}  // namespace grouptest
