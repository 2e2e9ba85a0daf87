// The reminder chooser: the interval and count its Done hands over for every entry, custom, Done
// without a message, the panel swap when the type is set again, the lists' check marks and the
// renderings of both panels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include "LabelFit.h"
#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/reminders/ReminderSelectionViewController.h"

namespace {

struct Language {
  explicit Language(const QString& code) { BundleEx::setLanguage(code); }
  ~Language() { BundleEx::setLanguage(QStringLiteral("en")); }
};

struct Sheet {
  explicit Sheet(qint64 type, bool withMessage = true) {
    view.setType(type);
    if (withMessage) view.setSelectChat(std::make_shared<Chat>());
    view.loadView();
  }
  // The values of the one Done click, or none.
  std::optional<std::pair<qint64, qint64>> done() {
    QSignalSpy spy(&view, &ReminderSelectionViewController::selectionViewDoneClicked);
    view.doneBtn()->click();
    if (spy.size() != 1) return std::nullopt;
    return std::make_pair(spy.at(0).at(0).toLongLong(), spy.at(0).at(1).toLongLong());
  }
  QStringList checkedTitles() const {
    QStringList titles;
    if (QMenu* menu = view.openMenu())
      for (QAction* item : menu->actions())
        if (item->isChecked()) titles << item->text();
    return titles;
  }
  ReminderSelectionViewController view;
};

TEST(ReminderSelection, RemindMeHandsTheDelayInMillisecondsOnce) {
  Sheet sheet(ReminderSelectionViewController::kRemindMe);
  EXPECT_EQ(sheet.view.remindMeIndex(), 0);
  EXPECT_EQ(sheet.done(), std::make_optional(std::make_pair(qint64(300000), qint64(1))));
  const qint64 delays[] = {300, 900, 3600, 7200, 10800, 21600, 43200};
  for (int i = 0; i < 7; ++i) {
    sheet.view.setRemindMeIndex(i);
    EXPECT_EQ(sheet.done(), std::make_optional(std::make_pair(delays[i] * 1000, qint64(1)))) << i;
  }
  // The sheet neither closes nor changes after Done.
  EXPECT_EQ(sheet.view.remindMeIndex(), 6);
}

TEST(ReminderSelection, RemindOthersHandsTheIntervalAndHowManyTimesItFitsTheSpan) {
  Sheet sheet(ReminderSelectionViewController::kRemindOthers);
  EXPECT_EQ(sheet.view.durationIndex(), 0);
  EXPECT_EQ(sheet.view.frequencyIndex(), 1);
  // Rows: 30 minutes, 1, 2 and 3 hours; columns: every 1, 5 and 10 minutes.
  const qint64 counts[4][3] = {{30, 6, 3}, {60, 12, 6}, {120, 24, 12}, {180, 36, 18}};
  const qint64 intervals[3] = {60000, 300000, 600000};
  EXPECT_EQ(sheet.done(), std::make_optional(std::make_pair(qint64(300000), qint64(6))));
  for (int d = 0; d < 4; ++d) {
    for (int f = 0; f < 3; ++f) {
      sheet.view.setDurationIndex(d);
      sheet.view.setFrequencyIndex(f);
      EXPECT_EQ(sheet.done(), std::make_optional(std::make_pair(intervals[f], counts[d][f]))) << d << " " << f;
    }
  }
}

TEST(ReminderSelection, NothingIsHandedWithoutAMessageOrForAnotherType) {
  Sheet none(ReminderSelectionViewController::kRemindMe, false);
  EXPECT_EQ(none.done(), std::nullopt);
  Sheet other(2);
  EXPECT_EQ(other.done(), std::nullopt);
  EXPECT_TRUE(other.view.selectionContentView()->findChildren<QWidget*>().isEmpty());
}

TEST(ReminderSelection, CustomAndCancelOnlyTellTheOwner) {
  Sheet sheet(ReminderSelectionViewController::kRemindMe);
  sheet.view.setRemindMeIndex(2);
  QSignalSpy custom(&sheet.view, &ReminderSelectionViewController::selectionViewCustomClicked);
  QSignalSpy cancel(&sheet.view, &ReminderSelectionViewController::selectionViewCancelClicked);
  QSignalSpy done(&sheet.view, &ReminderSelectionViewController::selectionViewDoneClicked);
  sheet.view.onRemindMeSelectionBtn();
  ASSERT_TRUE(sheet.view.openMenu());
  QList<QAction*> items = sheet.view.openMenu()->actions();
  ASSERT_EQ(items.size(), 8);
  EXPECT_EQ(items.last()->text(), foundation::localized(QStringLiteral("custom")));
  EXPECT_FALSE(items.last()->isCheckable());
  items.last()->trigger();
  EXPECT_EQ(custom.size(), 1);
  EXPECT_EQ(sheet.view.remindMeIndex(), 2);
  // The title "custom" has no value of its own either.
  sheet.view.selectRemindMe(items.last()->text());
  EXPECT_EQ(sheet.view.remindMeIndex(), 2);
  sheet.view.cancelBtn()->click();
  EXPECT_EQ(cancel.size(), 1);
  EXPECT_EQ(done.size(), 0);
}

TEST(ReminderSelection, SettingTheTypeAgainSwapsThePanelAndKeepsTheChoices) {
  Sheet sheet(ReminderSelectionViewController::kRemindMe);
  sheet.view.setRemindMeIndex(3);
  sheet.view.setDurationIndex(2);
  EXPECT_EQ(sheet.view.remindMeContentView()->parentWidget(), sheet.view.selectionContentView());
  EXPECT_FALSE(sheet.view.remindMeContentView()->isHidden());
  sheet.view.setType(ReminderSelectionViewController::kRemindOthers);
  EXPECT_EQ(sheet.view.remindOthersContentView()->parentWidget(), sheet.view.selectionContentView());
  EXPECT_NE(sheet.view.remindMeContentView()->parentWidget(), sheet.view.selectionContentView());
  EXPECT_TRUE(sheet.view.remindMeContentView()->isHidden());
  EXPECT_EQ(sheet.view.remindMeIndex(), 3);
  EXPECT_EQ(sheet.view.durationIndex(), 2);
  EXPECT_EQ(sheet.done(), std::make_optional(std::make_pair(qint64(300000), qint64(24))));
}

TEST(ReminderSelection, TheChosenEntryIsCheckedAndAChosenItemMovesTheIndexAndItsLabel) {
  Sheet sheet(ReminderSelectionViewController::kRemindOthers);
  EXPECT_EQ(sheet.view.durationLabels(), (QStringList{QStringLiteral("30 minutes"), QStringLiteral("1 hour"),
                                                      QStringLiteral("2 hours"), QStringLiteral("3 hours")}));
  EXPECT_EQ(sheet.view.frequencyLabels(),
            (QStringList{QStringLiteral("1 minute"), QStringLiteral("5 minutes"), QStringLiteral("10 minutes")}));

  sheet.view.onFrequencySelectionBtn();
  EXPECT_EQ(sheet.checkedTitles(), QStringList{QStringLiteral("5 minutes")});
  sheet.view.openMenu()->actions().at(2)->trigger();
  EXPECT_EQ(sheet.view.frequencyIndex(), 2);
  EXPECT_EQ(sheet.view.frequencySelectionLabel()->text(), QStringLiteral("10 minutes"));
  sheet.view.onFrequencySelectionBtn();
  EXPECT_EQ(sheet.checkedTitles(), QStringList{QStringLiteral("10 minutes")});

  sheet.view.onDurationSelectionBtn();
  EXPECT_EQ(sheet.checkedTitles(), QStringList{QStringLiteral("30 minutes")});
  sheet.view.openMenu()->actions().at(3)->trigger();
  EXPECT_EQ(sheet.view.durationSelectionLabel()->text(), QStringLiteral("3 hours"));
  EXPECT_EQ(sheet.done(), std::make_optional(std::make_pair(qint64(600000), qint64(18))));

  Sheet me(ReminderSelectionViewController::kRemindMe);
  EXPECT_EQ(me.view.remindMeLabels(), (QStringList{"In 5 minutes", "In 15 minutes", "In 1 hour", "In 2 hours",
                                                   "In 3 hours", "In 6 hours", "In 12 hours", "Custom"}));
  me.view.onRemindMeSelectionBtn();
  EXPECT_EQ(me.checkedTitles(), QStringList{me.view.remindMeLabels().first()});
  me.view.openMenu()->actions().at(6)->trigger();
  EXPECT_EQ(me.view.remindMeIndex(), 6);
  EXPECT_EQ(me.view.remindMeSelectionLabel()->text(), me.view.remindMeLabels().at(6));
  // A click on the box opens the list as well.
  me.view.remindMeSelectionBtn()->click();
  EXPECT_EQ(me.checkedTitles(), QStringList{me.view.remindMeLabels().at(6)});
}

TEST(ReminderSelection, BothPanelsRenderInEnglishAndThai) {
  for (const char* code : {"en", "th"}) {
    Language language(QString::fromLatin1(code));
    for (qint64 type : {ReminderSelectionViewController::kRemindMe, ReminderSelectionViewController::kRemindOthers}) {
      const QString name =
          QStringLiteral("reminder_chooser_%1_%2")
              .arg(type == 0 ? QStringLiteral("me") : QStringLiteral("others"), QString::fromLatin1(code));
      SCOPED_TRACE(name.toStdString());
      Sheet sheet(type);
      if (type == ReminderSelectionViewController::kRemindOthers) {
        EXPECT_EQ(sheet.view.durationLabel()->text(), foundation::localized(QStringLiteral("Duration")));
        if (QString::fromLatin1(code) != QStringLiteral("en")) {
          EXPECT_NE(sheet.view.durationLabel()->text(), QStringLiteral("Duration"));
        }
      }
      sheet.view.resize(sheet.view.sizeHint());
      sheet.view.show();
      QApplication::processEvents();
      EXPECT_EQ(testsupport::labelOverflows(sheet.view), QStringList());
      EXPECT_FALSE(testsupport::saveSnapshot(&sheet.view, name).isNull());
    }
  }
}

}  // namespace
