// The calendar popup where the create-group window asks for a temporary group's disband date: a
// day picked on the next month reaches the window; Cancel, and a Done on the starting day (today,
// before the first allowed day), leave the window's date as it was.
#include <QApplication>
#include <QPointer>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "app/CalendarWiring.h"
#include "core/groupmanage/CreateGroupRules.h"
#include "ui/calendar/CalendarDateItem.h"
#include "ui/calendar/DNMRCalendarView.h"
#include "ui/calendar/SingleCalendarViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"

namespace {

class CalendarWiringTest : public chatlisttest::ChatListActionsTest {
 protected:
  void TearDown() override {
    creategrouplater::setLater({});
    ChatListActionsTest::TearDown();
  }

  // The popup the window opened, once it shows.
  static SingleCalendarViewController* openedPopup() {
    SingleCalendarViewController* found = nullptr;
    testsupport::spinUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (auto* popup = widget->findChild<SingleCalendarViewController*>()) found = popup;
      }
      return found != nullptr;
    });
    return found;
  }

  static void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  }

  static CalendarDateItem* cell(DNMRCalendarView* calendar, const QDate& day) {
    for (CalendarDateItem* item : calendar->dayItems())
      if (item->date().date() == day && !item->disable()) return item;
    return nullptr;
  }
};

TEST_F(CalendarWiringTest, ThePickedDayReachesTheCreateGroupWindowAndCancelKeepsItsDate) {
  app::installCalendar();
  CreateGroupViewController window(creategroup::kTypeTemp, nullptr);
  window.show();
  const QDateTime initial = window.selectedDisbandDate();

  // Cancel, then Done on the untouched calendar (today, which may not be chosen).
  for (const bool done : {false, true}) {
    click(window.disbandTimeButton());
    QPointer<SingleCalendarViewController> popup = openedPopup();
    ASSERT_TRUE(popup);
    click(done ? popup->doneBtn() : popup->cancelBtn());
    EXPECT_TRUE(testsupport::spinUntil([&] { return popup.isNull(); }));
    EXPECT_EQ(window.selectedDisbandDate(), initial) << done;
  }

  click(window.disbandTimeButton());
  SingleCalendarViewController* popup = openedPopup();
  ASSERT_TRUE(popup);
  DNMRCalendarView* calendar = popup->calendar();
  EXPECT_FALSE(calendar->leftBtn()->isEnabled());
  click(calendar->rightBtn());
  const QDate next = QDate::currentDate().addMonths(1);
  const QDate fifteenth(next.year(), next.month(), 15);
  ASSERT_TRUE(cell(calendar, fifteenth));
  click(cell(calendar, fifteenth));
  click(popup->doneBtn());
  EXPECT_EQ(window.selectedDisbandDate(), QDateTime(fifteenth, QTime(0, 0)));
  EXPECT_EQ(window.disbandTimeButton()->text(), fifteenth.toString(QStringLiteral("yyyy/MM/dd")));
}

}  // namespace
