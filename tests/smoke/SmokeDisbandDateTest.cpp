// A temporary group's disband date picked on the month calendar, in the real program: alice opens
// "Create temporary group" from the chat list's plus menu, presses the disband date, moves the
// calendar popup to the next month with its arrow, picks the 15th and presses Done; the window
// shows that day, and the group she then creates with bob is stored with that day as its disband
// time. The windows are photographed.
#include "SmokeCalendar.h"
#include "SmokeGroupFixture.h"

namespace {

// Places, from the top left corner of a window: the chat list's plus button in the main window;
// in the create-group window the disband date button, the first row of the member list and the
// button that goes on (Next, then Create).
const QPoint kPlusButton(338, 125);
const QPoint kDisbandButton(520, 334);
const QPoint kFirstMember(150, 114);
const QPoint kGoOn(520, 430);

class SmokeDisbandDate : public smoke::GroupTest {};

TEST_F(SmokeDisbandDate, ATemporaryGroupIsStoredWithTheDayPickedOnTheCalendar) {
  QString code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  EXPECT_GE(settledUnreadCount(alice, QStringLiteral("alice")), 0);
  const int groupsBefore = static_cast<int>(groupsOf(alice, QStringLiteral("alice")).size());

  // The plus menu's last entry opens the create-group window as a temporary group.
  ASSERT_TRUE(desktop.focus(main));
  const QSet<QString> beforeMenu = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(desktop.geometry(main).topLeft() + kPlusButton));
  const QString menu = newWindow(alice, beforeMenu);
  ASSERT_FALSE(menu.isEmpty()) << "the plus menu did not open";
  settledShot(QStringLiteral("smoke-disband-menu.png"));
  choose(0, 1);
  ASSERT_FALSE(HasFatalFailure());
  const QString create = newWindow(alice, beforeMenu);
  ASSERT_FALSE(create.isEmpty()) << "the create-group window did not open";
  const QPoint createAt = desktop.geometry(create).topLeft();
  settledShot(QStringLiteral("smoke-disband-create.png"));

  // The disband date opens the calendar popup on this month.
  const QSet<QString> beforePopup = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(createAt + kDisbandButton));
  const QString popup = newWindow(alice, beforePopup);
  ASSERT_FALSE(popup.isEmpty()) << "the calendar popup did not open";
  const QRect popupFrame = desktop.geometry(popup);
  QImage shown = settledShot(QStringLiteral("smoke-disband-calendar.png"));

  // The next month's 15th, then Done.
  const QDate nextMonth = QDate::currentDate().addMonths(1);
  const QDate picked(nextMonth.year(), nextMonth.month(), 15);
  ASSERT_TRUE(desktop.click(popupFrame.topLeft() + smoke::calendar::kRightArrow));
  shown = changedShot(shown, popupFrame, QStringLiteral("smoke-disband-next-month.png"));
  ASSERT_TRUE(desktop.click(popupFrame.topLeft() + smoke::calendar::dayCell(picked)));
  changedShot(shown, popupFrame, QStringLiteral("smoke-disband-picked.png"));
  ASSERT_TRUE(desktop.click(popupFrame.topLeft() + smoke::calendar::kDone));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(popup); }, 15000))
      << "Done did not close the calendar popup";
  settledShot(QStringLiteral("smoke-disband-date-shown.png"));

  // Next, bob from the member list, Create.
  ASSERT_TRUE(desktop.click(createAt + kGoOn));
  settledShot(QStringLiteral("smoke-disband-members.png"));
  ASSERT_TRUE(desktop.click(createAt + kFirstMember));
  settledShot(QStringLiteral("smoke-disband-member-chosen.png"));
  ASSERT_TRUE(desktop.click(createAt + kGoOn));
  std::optional<qint64> disband;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<GroupInfoPtr> groups = groupsOf(alice, QStringLiteral("alice"));
        if (groups.size() <= groupsBefore) return false;
        for (const GroupInfoPtr& group : groups)
          if (group->disbandTimestamp.value_or(0) > 0) disband = group->disbandTimestamp;
        return disband.has_value();
      },
      60000))
      << "no temporary group was stored\n"
      << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-disband-created.png"));
  EXPECT_EQ(disband.value_or(0), QDateTime(picked, QTime(0, 0)).toMSecsSinceEpoch());
  quit(alice, main);
}

}  // namespace
