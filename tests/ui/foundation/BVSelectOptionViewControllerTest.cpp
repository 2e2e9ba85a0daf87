// The lifetime picker: its lists and looks, the length it reports for a choice, the refusal of
// anything under 30 minutes, and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/BVSelectOptionViewController.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Drives the picker through its own widgets and records what comes out: reported lengths in one
// list, close requests in a counter, and popup alerts, caught from the default notification
// center, in a second list. The tests set the three lists by index, by key or by changing an
// entry, click Done or Cancel and then compare the records, so an unwanted report fails as well as
// a missing one. A length arrives as a signal in seconds, while a refusal arrives as a
// notification.
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// The range includes last, so decimals(23) has 24 entries, "0" to "23". As the numbers start at
// zero and step by one, an entry's index equals the number it shows.
QStringList decimals(int last) {
  QStringList texts;
  for (int value = 0; value <= last; ++value) texts.append(QString::number(value));
  return texts;
}

// Reads the texts back from the widget itself, so the tests can tell whether the option list
// really reached the screen.
QStringList items(const QComboBox* list) {
  QStringList texts;
  for (int index = 0; index < list->count(); ++index) texts.append(list->itemText(index));
  return texts;
}

// The picker on screen with every report and every alert notification.
class BVSelectOptionViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&picker, &BVSelectOptionViewController::feedbackSelectionTimerWithTime,
                     [this](qint64 seconds) { reported.append(seconds); });
    QObject::connect(&picker, &BVSelectOptionViewController::closeSelectionOptionViewController, [this] { ++closes; });
    // The lambda captures this, and the center is shared beyond the fixture. The token must
    // therefore be kept and given back in TearDown(), or a later alert would call into a destroyed
    // test object.
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, QVariant(), nullptr,
        [this](const platform::Notification& notification) { alerts.append(notification); });
    picker.resize(picker.sizeHint());
    picker.show();
  }
  void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(observer); }

  // Passes the numbers straight on as indexes, which works because index and number agree:
  // choose(1, 2, 30) is 1 day, 2 hours and 30 minutes. Nothing is reported until Done is clicked.
  void choose(int days, int hours, int minutes) {
    picker.daySelectionBtn()->setCurrentIndex(days);
    picker.hourSelectionBtn()->setCurrentIndex(hours);
    picker.minuteSelectionBtn()->setCurrentIndex(minutes);
  }

  BVSelectOptionViewController picker;
  QList<qint64> reported;
  int closes = 0;
  QList<platform::Notification> alerts;
  platform::NotificationCenter::ObserverToken observer = 0;
};

TEST_F(BVSelectOptionViewControllerTest, ListsAndLooks) {
  EXPECT_EQ(picker.dayOption(), decimals(30));
  EXPECT_EQ(picker.hourOption(), decimals(23));
  EXPECT_EQ(picker.minuteOption(), decimals(59));
  EXPECT_EQ(items(picker.daySelectionBtn()), picker.dayOption());
  EXPECT_EQ(items(picker.hourSelectionBtn()), picker.hourOption());
  EXPECT_EQ(items(picker.minuteSelectionBtn()), picker.minuteOption());
  for (const QComboBox* list : {picker.daySelectionBtn(), picker.hourSelectionBtn(), picker.minuteSelectionBtn()}) {
    EXPECT_EQ(list->currentText(), QStringLiteral("0"));
  }

  // The unit words take the plural form of the number beside them.
  EXPECT_EQ(picker.dayLabel()->text(), QStringLiteral("days"));
  // The unit words are compared with fixed English texts, unlike the button titles, so these
  // checks hold only with the English texts in use.
  EXPECT_EQ(picker.hourLabel()->text(), QStringLiteral("hours"));
  EXPECT_EQ(picker.minuteLabel()->text(), QStringLiteral("minutes"));
  // 1 takes the singular, but 21 stays plural although it ends in 1: the whole number decides, not
  // its last digit.
  picker.daySelectionBtn()->setCurrentIndex(1);
  picker.minuteSelectionBtn()->setCurrentIndex(21);
  EXPECT_EQ(picker.dayLabel()->text(), QStringLiteral("day"));
  EXPECT_EQ(picker.minuteLabel()->text(), QStringLiteral("minutes"));
  picker.daySelectionBtn()->setCurrentIndex(0);
  picker.minuteSelectionBtn()->setCurrentIndex(0);
  EXPECT_EQ(picker.doneLabel()->text(), foundation::localized(QStringLiteral("btn_done")));
  // If localized() answered with the key itself, the comparison above would still pass, so the
  // text must also differ from the key.
  EXPECT_NE(picker.doneLabel()->text(), QStringLiteral("btn_done"));
  EXPECT_EQ(picker.cancelLabel()->text(), foundation::localized(QStringLiteral("btn_cancel")));
  EXPECT_EQ(picker.doneLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(picker.cancelLabel()->palette().color(QPalette::WindowText), hex("03071a"));
  for (const QLabel* label :
       {picker.dayLabel(), picker.hourLabel(), picker.minuteLabel(), picker.doneLabel(), picker.cancelLabel()}) {
    // Alignment is a set of flags. The mask tests horizontal centring alone and lets any vertical
    // flag through.
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  }
  // The words sit in separate labels, so the buttons must carry no text of their own.
  EXPECT_TRUE(picker.doneBtn()->text().isEmpty());
  EXPECT_TRUE(picker.cancelBtn()->text().isEmpty());

  ASSERT_TRUE(picker.doneView()->colorArray().has_value());
  EXPECT_EQ(*picker.doneView()->colorArray(),
            (QList<QColor>{DefaultStyle::bubbleColorBlue1(), DefaultStyle::bubbleColorGreen4()}));
  const foundation::ViewLayer& cancelFrame = picker.cancelView()->layer();
  EXPECT_EQ(cancelFrame.cornerRadius, 8);
  EXPECT_EQ(cancelFrame.borderWidth, 1);
  EXPECT_EQ(cancelFrame.borderColor, hex("B4B8CC"));

  // The Done button's corners are cut round: a corner shows what lies behind, its middle the gradient.
  const QImage done = buttonstest::render(picker.doneView(), Qt::black);
  EXPECT_COLOR_NEAR(done.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_NE(done.pixelColor(done.width() / 2, done.height() / 2), QColor(Qt::black));

  choose(1, 2, 30);
  EXPECT_FALSE(testsupport::saveSnapshot(&picker, QStringLiteral("BVSelectOptionViewController")).isNull());
}

// One picker serves all cases, so the records are cleared on each pass and choose() overwrites all
// three lists. The limit applies to the total length and not to the minute list: 1 hour with 0
// minutes is accepted as 3600, 29 minutes alone is refused, and 30 minutes gives 30 * 60 = 1800.
TEST_F(BVSelectOptionViewControllerTest, DoneReportsTheLengthOrRefusesUnder30Minutes) {
  struct Case {
    int days, hours, minutes;
    qint64 seconds;  // 0: refused
  };
  // The largest choice is 30 * 86400 + 23 * 3600 + 59 * 60 = 2678340 seconds. The last row has a
  // different number in each list, so mixed-up units would not add up to its 183840.
  const Case cases[] = {
      {0, 0, 0, 0},     {0, 0, 29, 0},    {0, 0, 30, 1800},      {0, 1, 0, 3600},
      {1, 0, 0, 86400}, {0, 0, 59, 3540}, {30, 23, 59, 2678340}, {2, 3, 4, 2 * 86400 + 3 * 3600 + 4 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << "d " << c.hours << "h " << c.minutes << "m");
    reported.clear();
    alerts.clear();
    choose(c.days, c.hours, c.minutes);
    QTest::mouseClick(picker.doneBtn(), Qt::LeftButton);
    if (c.seconds == 0) {
      EXPECT_TRUE(reported.isEmpty());
      // ASSERT leaves the test here, because the next checks read alerts[0], which an empty list
      // does not have.
      ASSERT_EQ(alerts.size(), 1);
      EXPECT_FALSE(alerts[0].object.isValid());
      EXPECT_EQ(alerts[0].userInfo,
                (QVariantMap{{QStringLiteral("msg"), foundation::localized(QStringLiteral("at_least_30_minutes"))}}));
      EXPECT_NE(alerts[0].userInfo.value(QStringLiteral("msg")).toString(), QStringLiteral("at_least_30_minutes"));
      // The choice stays as it was.
      EXPECT_EQ(picker.minuteSelectionBtn()->currentIndex(), c.minutes);
    } else {
      EXPECT_EQ(reported, QList<qint64>{c.seconds});
      EXPECT_TRUE(alerts.isEmpty());
    }
    // Accepted or refused, the picker asks for no closing and stays on screen.
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(picker.isVisible());
  }
}

TEST_F(BVSelectOptionViewControllerTest, ChosenWithTheKeyboardAndReportedAgainOnEachDone) {
  // One step down the hour list: 1 hour.
  picker.hourSelectionBtn()->setFocus();
  QTest::keyClick(picker.hourSelectionBtn(), Qt::Key_Down);
  // Had the key not moved the list, Done would refuse a length of zero and the failure below would
  // point at the wrong cause.
  ASSERT_EQ(picker.hourSelectionBtn()->currentText(), QStringLiteral("1"));
  QTest::mouseClick(picker.doneBtn(), Qt::LeftButton);
  QTest::mouseClick(picker.doneBtn(), Qt::LeftButton);
  EXPECT_EQ(reported, (QList<qint64>{3600, 3600}));
  EXPECT_TRUE(picker.isVisible());
}

// Covers two ways for a list to yield no number: index -1 means nothing is chosen, and "none" does
// not convert. Both are dropped silently, without even the 30-minute alert that a plain zero
// brings.
TEST_F(BVSelectOptionViewControllerTest, NoSelectionOrNoNumberDoesNothing) {
  picker.daySelectionBtn()->setCurrentIndex(-1);
  QTest::mouseClick(picker.doneBtn(), Qt::LeftButton);
  // The day list is made valid again first, so the second click depends on the minute text alone.
  // Index 0 stays chosen there and only its text changes; a picker that went by the index would
  // see 0 minutes and raise the alert.
  picker.daySelectionBtn()->setCurrentIndex(0);
  picker.minuteSelectionBtn()->setItemText(0, QStringLiteral("none"));
  QTest::mouseClick(picker.doneBtn(), Qt::LeftButton);
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(closes, 0);
}

// Two hours would be a valid length, so the empty record shows that Cancel drops the choice.
TEST_F(BVSelectOptionViewControllerTest, CancelOnlyAsksToClose) {
  choose(0, 2, 0);
  QTest::mouseClick(picker.cancelBtn(), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(alerts.isEmpty());
}

}  // namespace
