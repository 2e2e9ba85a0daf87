// The members' read record the group view keeps, the header's kanban dot, the contact-card
// button under a speaking limit, and the secondary windows closed together.
#include "../chat/StickerWindowPages.h"
#include "GroupHeadMenuTestSupport.h"
#include "core/engine/GroupRead.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/Contact.h"
#include "ui/chat/IMHeadView.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/IMTextView.h"

namespace grouptest {
namespace {

// Checks state that a shown group view takes from outside: the members' read record, the kanban
// dot, the contact-card button and the secondary windows. Tests write database rows or install
// hooks, then post a notification or press a button and look at the view. Since reloads finish
// later, an expected change is waited for with a condition, while an expected absence is checked
// after the pending work has drained.
class GroupHeadMenuRead : public GroupHeadMenuTest {
 protected:
  void storeRead(const QString& account, double time) {
    inDB([&](database::Connection& db) {
      ASSERT_TRUE(db.executeUpdate(QString::fromLatin1(GroupRead::kOverwriteSQL), {kGroupId, account, time}));
    });
  }
  static void postReadUpdate(const QVariantMap& info) {
    platform::NotificationCenter::defaultCenter().post(foundation::kGroupReadUpdateNotification, QVariant(), info);
  }
  // The record stays null until something has been stored and read, so the null check comes first
  // and a missing record counts as not read.
  bool readPast(const QString& account, double time) {
    return view->groupRead && view->groupRead->checkThisUser(account, time);
  }
};

TEST_F(GroupHeadMenuRead, TheReadRecordIsReadAtLoadAndAgainOnlyForThisGroup) {
  addGroup();
  makeView();
  loadView();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(view->groupRead) << "nothing stored";

  // Stored before the two notifications that must be ignored, so a reload wrongly caused by either
  // would find data and show itself.
  storeRead(QStringLiteral("alice"), kFirstTime + 100);
  postReadUpdate({{QStringLiteral("groupID"), kGroupId + 1}});
  // The right id under the wrong key: only "groupID" selects the group.
  postReadUpdate({{QStringLiteral("group"), kGroupId}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(view->groupRead) << "another group, or no group id";

  // The id is given as text here, and the view must still match it to its own numeric id.
  postReadUpdate({{QStringLiteral("groupID"), QString::number(kGroupId)}});
  // The stored read time is first time + 100, so a message at + 50 counts as read and one at + 150
  // does not.
  ASSERT_TRUE(testsupport::spinUntil([&] { return readPast(QStringLiteral("alice"), kFirstTime + 50); }));
  EXPECT_FALSE(readPast(QStringLiteral("alice"), kFirstTime + 150));
}

TEST_F(GroupHeadMenuRead, TheKanbanDotShowsActivityUnlessTheKanbanIsBarred) {
  addGroup();
  bool activity = true;
  QStringList asked;
  GroupIMViewController::Later later;
  // The hook reads the flag at each call, so the test can change the answer between notifications.
  later.haveNewActivityKanbanByRoomID = [&](GroupIMViewController&, const QString& roomId) {
    asked << roomId;
    return activity;
  };
  GroupIMViewController::setLater(later);
  makeView();
  showView();
  QWidget* dot = view->headView->kanbanButtonRedDotView();
  EXPECT_FALSE(dot->isHidden()) << "asked on appearing";
  EXPECT_EQ(asked.value(0), QString::number(kGroupId));

  activity = false;
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return dot->isHidden(); }));

  // A group whose kanban is barred (an anonymous group has none) never shows it.
  view.reset();
  // The stored row is removed so the same group id can be added again as an anonymous group.
  inDB([](database::Connection& db) { ASSERT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM GroupInfo"))); });
  addGroup(1);
  makeView();
  ASSERT_TRUE(view->disableBoard());
  // Activity is reported again, so a hidden dot can only come from the bar and not from a lack of
  // news.
  activity = true;
  asked.clear();
  showView();
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view->headView->kanbanButtonRedDotView()->isHidden());
  // A barred kanban is not even asked about: the view decides before it calls the hook.
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(GroupHeadMenuRead, ClosingTheSubWindowsClosesTheFeaturesWindowsToo) {
  addGroup();
  QStringList closed;
  GroupIMViewController::Later later;
  later.closeScheduleListVC = [&](GroupIMViewController&) { closed << QStringLiteral("schedule list"); };
  later.closeReminderVC = [&](GroupIMViewController&) { closed << QStringLiteral("reminder"); };
  later.closeDatePickVC = [&](GroupIMViewController&) { closed << QStringLiteral("date picker"); };
  GroupIMViewController::setLater(later);
  stickerwindowtest::FakePages pages;
  makeView();
  showView();
  ASSERT_TRUE(view->composeBar()->stickerWindow().onStickerButton());
  // The guarded pointer turns null if closing deletes the window, so the last check accepts a
  // deleted window as well as a hidden one.
  QPointer<CustomTittleWindowController> stickers = view->composeBar()->stickerWindow().stickerGIFWindowController();
  view->closeAllSubWindow();
  EXPECT_EQ(closed,
            (QStringList{QStringLiteral("schedule list"), QStringLiteral("reminder"), QStringLiteral("date picker")}));
  EXPECT_FALSE(view->composeBar()->stickerWindow().stickerGIFWindowController());
  EXPECT_TRUE(!stickers || !stickers->isVisible());
}

TEST_F(GroupHeadMenuRead, TheContactCardButtonUnderASpeakingLimitOnlyTellsWhy) {
  addGroup();
  RecordingGroupView& vc = makeRecordingView();
  showView();
  vc.setIsBannedSpeaking(true);
  vc.onContactInfoButton();
  EXPECT_EQ(vc.toasts.size(), 1);
  EXPECT_FALSE(vc.baseForward().chooseForwardViewController());
  // Looks through the application's top-level windows too, since a chooser could be open without
  // the view keeping a pointer to it.
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<CustomTittleWindowController*>(widget) && widget->isVisible());
}

TEST_F(GroupHeadMenuRead, ChosenContactsGoToTheGroupAsCardsAndTheInputFinishes) {
  addGroup();
  makeView();
  showView();
  view->textView->setPlainText(QStringLiteral("typed"));
  view->contactInfoButton->click();
  ChooseContactViewController* chooser = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The chooser sits inside its own top-level window, so it is searched for as a child; hidden
    // windows are passed over because one may be left from earlier.
    if (auto* found = widget->findChild<ChooseContactViewController*>(); found && widget->isVisible()) chooser = found;
  }
  ASSERT_TRUE(chooser);
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  chooser->selectedContactsAddObj(choose::Entry(carol));
  chooser->okBtnAction();
  // The input is emptied within the confirmation itself, whereas the card's message row is stored
  // later and has to be waited for.
  EXPECT_TRUE(view->inputText().isEmpty());
  const auto cards = [&] {
    return value(QStringLiteral("SELECT COUNT(*) FROM GroupMessage WHERE group_id = ? AND msg_type = ?"),
                 {kGroupId, GroupChat::kTypeContactCard})
        .toInt();
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return cards() == 1; }));
}

}  // namespace
}  // namespace grouptest
