// The Me window's content: the reminder tab marked at first, each page made once and re-added
// when its tab is chosen again, the summary tab's stand-in until its page maker is registered.
#include <gtest/gtest.h>

#include <QApplication>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/MeViewController.h"
#include "ui/me/pages/ReminderViewController.h"
#include "ui/me/pages/ScheduleViewController.h"

namespace {

// Checks that choosing a tab does three things together: it darkens the tab's title, fills the
// line under it and makes its page the one child of the page area. The two helpers turn that look
// into colours that can be compared; a title without a colour gives an invalid QColor, which
// matches none of the expected ones. Pages leave the area when another tab is chosen but stay
// alive, so the same pointers are expected back.
QColor titleColor(CursorButton* button) {
  const auto title = button->attributedTitle();
  return title && title->foregroundColor ? *title->foregroundColor : QColor();
}

// Qt paints the palette's window colour only when the widget fills its background. Without that
// the line can't be seen, whatever the palette says, so it is reported as transparent, with alpha
// 0.
QColor lineColor(QWidget* line) {
  return line->autoFillBackground() ? line->palette().color(QPalette::Window) : QColor(Qt::transparent);
}

TEST(MeViewControllerTest, TabsMarkTheChosenPageAndKeepEachPage) {
  MeViewController me;
  me.resize(502, 670);
  EXPECT_EQ(me.menuIndex(), MeViewController::kReminderIndex);
  EXPECT_EQ(titleColor(me.reminderBtn()), StyleUtil::colorWithHex("03071A"));
  EXPECT_EQ(titleColor(me.scheduleBtn()), StyleUtil::colorWithHex("5C6073"));
  EXPECT_EQ(lineColor(me.reminderLine()), StyleUtil::colorWithHex("14CB8E"));
  EXPECT_EQ(lineColor(me.scheduleLine()).alpha(), 0);
  // Kept to show later that coming back to the tab brings this same object and not a new page.
  QWidget* reminder = me.reminderVC();
  EXPECT_TRUE(qobject_cast<ReminderViewController*>(reminder));
  EXPECT_EQ(reminder->parentWidget(), me.pageContentView());

  QTest::mouseClick(me.scheduleBtn(), Qt::LeftButton);
  EXPECT_EQ(me.menuIndex(), MeViewController::kScheduleIndex);
  EXPECT_EQ(titleColor(me.scheduleBtn()), StyleUtil::colorWithHex("03071A"));
  EXPECT_EQ(titleColor(me.reminderBtn()), StyleUtil::colorWithHex("5C6073"));
  EXPECT_EQ(lineColor(me.reminderLine()).alpha(), 0);
  EXPECT_NE(reminder->parentWidget(), me.pageContentView()) << "the reminder page left the page area";
  EXPECT_TRUE(qobject_cast<ScheduleViewController*>(me.scheduleVC()));
  EXPECT_EQ(me.scheduleVC()->parentWidget(), me.pageContentView());

  // Back, and the same tab again: the same page controller, shown.
  me.setMenuIndex(MeViewController::kReminderIndex);
  me.setMenuIndex(MeViewController::kReminderIndex);
  EXPECT_EQ(me.reminderVC(), reminder);
  EXPECT_EQ(reminder->parentWidget(), me.pageContentView());
  // Choosing the current tab again must not add its page twice. Only direct children count, as the
  // page has widgets of its own.
  EXPECT_EQ(me.pageContentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

  // Another index: nothing marked, the page area empty.
  me.setMenuIndex(7);
  for (CursorButton* button : {me.reminderBtn(), me.scheduleBtn(), me.summaryBtn()})
    EXPECT_EQ(titleColor(button), StyleUtil::colorWithHex("5C6073"));
  EXPECT_TRUE(me.pageContentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

TEST(MeViewControllerTest, SummaryTabTakesTheRegisteredPage) {
  {
    MeViewController me;
    me.onSummaryBtn();
    EXPECT_FALSE(qobject_cast<QLabel*>(me.summaryVC())) << "a page holding the text";
    const auto labels = me.summaryVC()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0]->text().contains(foundation::localized("Summary")));
  }
  int made = 0;
  // The maker is registered on the class and captures a local by reference, so it must be cleared
  // at the end of this test.
  MeViewController::setSummaryPageMaker([&made] {
    ++made;
    auto* page = new QWidget;
    page->setObjectName("summary page");
    return page;
  });
  {
    MeViewController me;
    EXPECT_EQ(made, 0) << "made on first use";
    me.onSummaryBtn();
    me.onReminderBtn();
    me.onSummaryBtn();
    // The tab was chosen twice, but the maker ran once.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(me.summaryVC()->objectName(), "summary page");
    EXPECT_EQ(me.summaryVC()->parentWidget(), me.pageContentView());
  }
  MeViewController::setSummaryPageMaker({});
}

}  // namespace
