// The options sheet: what it shows before and after loading, the period chosen on the calendar,
// All after a period, the proposed file name and the request it posts once a file is chosen.
#include <QLabel>
#include <QSignalSpy>

#include "ExportSheetsTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "ui/export/ExportChatHistoryViewController.h"
#include "ui/export/ExportKeys.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace exportsheettest {
namespace {

// The export button has the gradient while there are messages to export and the grey while there
// are none.
const QList<QColor> kGradient = {QColor(0x34, 0xB7, 0xFF), QColor(0x00, 0xD7, 0x80)};
const QList<QColor> kGrey = {QColor(0x8D, 0x92, 0xA6)};

class ExportOptionsSheetTest : public ExportSheetTest {
 protected:
  void SetUp() override {
    ExportSheetTest::SetUp();
    // The replacement panel answers at once and notes every proposed name, even when no file is
    // chosen. It is static and captures the fixture, so TearDown has to take it away again.
    ExportChatHistoryViewController::setSavePanel(
        [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
          proposedNames.append(proposed);
          // A null answer plays the user closing the panel: the callback is not run at all.
          if (!answer.isNull()) chosen(answer);
        });
    sheet = std::make_unique<ExportChatHistoryViewController>();
    sheet->setChatRoomName(QStringLiteral("Bob"));
    sheet->resize(sheet->sizeHint());
  }
  void TearDown() override {
    // The sheet is destroyed before the panel it may call is cleared, and the base class finishes
    // last, in the reverse order of SetUp.
    sheet.reset();
    ExportChatHistoryViewController::setSavePanel({});
    ExportSheetTest::TearDown();
  }
  // Loading runs in the background, so messages have to be stored before this call and the sheet
  // read after it.
  void load() {
    sheet->setRoomID(kRoom);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !sheet->isLoading(); }));
  }
  // A button without colours gives an empty list, which equals neither expected value and so fails
  // the check.
  QList<QColor> exportColours() const { return sheet->exportActionView()->colorArray().value_or(QList<QColor>{}); }
  QColor labelColour() const { return sheet->selectedDateLabel()->palette().color(QPalette::WindowText); }
  // The days of the messages in the last posted request.
  QStringList postedTimes(const Posted& posted) const {
    QStringList times;
    // Without a post the list is empty, and last() may not be called on an empty list.
    if (posted.seen().isEmpty()) return times;
    for (const auto& e : posted.seen().last().userInfo.value(QStringLiteral("ChatList")).value<ChatHistoryList>())
      times.append(e->chatTime);
    return times;
  }

  std::unique_ptr<ExportChatHistoryViewController> sheet;
  QStringList proposedNames;
  QString answer;
};

TEST_F(ExportOptionsSheetTest, BeforeAndAfterLoadingAWholeHistory) {
  EXPECT_EQ(sheet->allOptionLabel()->text(), QStringLiteral("All"));
  EXPECT_EQ(sheet->periodOptionLabel()->text(), QStringLiteral("Period"));
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("Start Date - End Date"));
  // Half opacity marks the placeholder. The tolerance is there because colour channels are stored
  // as integers.
  EXPECT_NEAR(labelColour().alphaF(), 0.5, 0.01);
  EXPECT_EQ(exportColours(), kGrey);
  EXPECT_TRUE(sheet->isSelectAll());

  storeText(QDateTime(QDate(2026, 12, 29), QTime(9, 5)), QStringLiteral("first"));
  // Ten minutes into the new year is enough to move the end of the range, and with it the file
  // name's date, to 1 January.
  storeText(QDateTime(QDate(2027, 1, 1), QTime(0, 10)), QStringLiteral("last"));
  load();
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("2026/12/29 - 2027/01/01"));
  EXPECT_EQ(labelColour(), palette::mainText());
  EXPECT_EQ(exportColours(), kGradient);
  // The name carries the last day of the range, not the first: 2027/01/01 becomes 20270101.
  EXPECT_EQ(sheet->proposedFileName(), QStringLiteral("20270101 Bob's Chat History.txt"));
  testsupport::saveSnapshot(sheet.get(), QStringLiteral("export_options_en"));
  BundleEx::setLanguage(QStringLiteral("ja"));
  // A second sheet is built after the language change, so its texts are looked up in the new
  // language from the start.
  ExportChatHistoryViewController translated;
  translated.setChatRoomName(QStringLiteral("Bob"));
  translated.resize(translated.sizeHint());
  translated.setRoomID(kRoom);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !translated.isLoading(); }));
  // Asking only for a difference from English keeps the test independent of the translation's
  // wording.
  EXPECT_NE(translated.periodOptionLabel()->text(), QStringLiteral("Period"));
  testsupport::saveSnapshot(&translated, QStringLiteral("export_options_ja"));
}

TEST_F(ExportOptionsSheetTest, EmptyHistoryExportsNothing) {
  load();
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("Start Date - End Date"));
  EXPECT_EQ(exportColours(), kGrey);
  // The listener has to exist before the action, or a post made during it would be missed.
  Posted posted(foundation::kShowExportChatHistoryProgressNotification);
  sheet->onExportAction();
  // No proposed name means that the export stopped before the save panel was opened.
  EXPECT_TRUE(proposedNames.isEmpty());
  EXPECT_TRUE(posted.seen().isEmpty());
}

// A period from the calendar (ends in either order) keeps whole days; All afterwards brings the
// whole history back; a period without messages turns Export grey and does nothing.
TEST_F(ExportOptionsSheetTest, PeriodThenAllThenAnEmptyPeriod) {
  // The four messages form two pairs, each one minute apart across a midnight. A period of 3 to 4
  // May must keep the inner two, b and c, and drop a and d.
  storeText(QDateTime(QDate(2026, 5, 2), QTime(23, 59)), QStringLiteral("a"));
  storeText(QDateTime(QDate(2026, 5, 3), QTime(0, 0)), QStringLiteral("b"));
  storeText(QDateTime(QDate(2026, 5, 4), QTime(23, 59)), QStringLiteral("c"));
  storeText(QDateTime(QDate(2026, 5, 5), QTime(0, 0)), QStringLiteral("d"));
  load();
  answer = testsupport::freshDir(QStringLiteral("export")) + QStringLiteral("/out.txt");
  Posted posted(foundation::kShowExportChatHistoryProgressNotification);
  QSignalSpy closed(sheet.get(), &ExportChatHistoryViewController::closeExportChatHistoryViewController);

  // The later day is passed first, yet the label below starts with 3 May. The end is given as
  // 00:00 on 4 May, but the message at 23:59 that day is still exported, so the end counts as a
  // whole day.
  sheet->singleCalendarDonePressedWithMultipleDate(
      QList<QDateTime>{QDateTime(QDate(2026, 5, 4), QTime(0, 0)), QDateTime(QDate(2026, 5, 3), QTime(0, 0))});
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("2026/05/03 - 2026/05/04"));
  EXPECT_EQ(exportColours(), kGradient);
  sheet->onExportAction();
  ASSERT_EQ(posted.seen().size(), 1);
  // The date is the end of the chosen period, 4 May, although the history runs to 5 May.
  EXPECT_EQ(proposedNames, QStringList{QStringLiteral("20260504 Bob's Chat History.txt")});
  EXPECT_EQ(postedTimes(posted), (QStringList{QStringLiteral("2026/05/03 00:00"), QStringLiteral("2026/05/04 23:59")}));
  EXPECT_EQ(posted.seen().last().object, QVariant(kRoom));
  EXPECT_EQ(posted.seen().last().userInfo.value(QStringLiteral("ChatRoomName")), QVariant(QStringLiteral("Bob")));
  EXPECT_EQ(posted.seen().last().userInfo.value(QStringLiteral("FileURL")), QVariant(answer));
  EXPECT_EQ(closed.count(), 1);

  sheet->onAllOptionButton();
  EXPECT_TRUE(sheet->isSelectAll());
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("2026/05/02 - 2026/05/05"));
  sheet->onExportAction();
  ASSERT_EQ(posted.seen().size(), 2);
  // All four are back, so choosing the period had not discarded the messages outside it.
  EXPECT_EQ(postedTimes(posted).size(), 4);

  // A single date is a period of one day, and the label shows it once without a dash.
  sheet->singleCalendarDonePressedWithMultipleDate(QList<QDateTime>{QDateTime(QDate(2026, 6, 1), QTime(0, 0))});
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("2026/06/01"));
  EXPECT_EQ(exportColours(), kGrey);
  sheet->onExportAction();
  // The count covers the whole test, so an unchanged 2 means that this export posted nothing.
  EXPECT_EQ(posted.seen().size(), 2);

  // Confirming no file changes nothing.
  answer = QString();
  // Going back to All makes messages available again. With the empty June period nothing would be
  // posted whatever the panel answered.
  sheet->onAllOptionButton();
  sheet->onExportAction();
  EXPECT_EQ(posted.seen().size(), 2);
  // The two closings belong to the two finished exports. Neither the empty period nor the
  // dismissed panel closed the sheet.
  EXPECT_EQ(closed.count(), 2);
}

TEST_F(ExportOptionsSheetTest, CalendarOpensWithPeriodMarkedAndCancelCloses) {
  sheet->show();
  sheet->onCalendarAction();
  // Opening the calendar already leaves All, before any day has been picked.
  EXPECT_FALSE(sheet->isSelectAll());
  ASSERT_NE(sheet->calendarWindowController(), nullptr);
  // QPointer turns null when the window is deleted, so the wait below accepts a calendar that was
  // hidden as well as one that was destroyed.
  QPointer<CustomTittleWindowController> calendar = sheet->calendarWindowController();
  EXPECT_TRUE(calendar->isVisible());
  sheet->singleCalendarCancelPressed();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !calendar || !calendar->isVisible(); }));
  // Nothing was loaded or picked, so cancelling leaves the placeholder as it was.
  EXPECT_EQ(sheet->selectedDateLabel()->text(), QStringLiteral("Start Date - End Date"));

  // The spy starts after the calendar was cancelled, so it counts only the closing caused by the
  // sheet's own Cancel.
  QSignalSpy closed(sheet.get(), &ExportChatHistoryViewController::closeExportChatHistoryViewController);
  sheet->onCancelAction();
  EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace exportsheettest
