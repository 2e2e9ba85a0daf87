// The progress sheet: the delayed start, the percentages, closing when done, Cancel before and
// after the start, and a writer failure closing the sheet with an alert.
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include "ExportSheetsTestSupport.h"
#include "core/export/ExportChatHistoryViewModel.h"
#include "core/foundation/NotificationNames.h"
#include "ui/export/ExportChatHistoryProgressViewController.h"
#include "ui/shell/ProgressIndicatorView.h"

namespace exportsheettest {
namespace {

// Drives the progress sheet through its whole life: information is set, the start stays pending
// for a delay, the writing runs, and a closing signal ends it. Each test gets a new sheet and an
// output path from the fixture, then waits by spinning the event loop until the sheet reaches a
// state. Signal spies and the alert recorder catch only what happens while they live, so the tests
// create them before the call that sets the export going. Outcomes are read from the sheet's
// state, the closing signal, the posted alert and the file on disk.
ChatHistoryList messages(int count) {
  ChatHistoryList list;
  for (int i = 0; i < count; ++i) {
    auto e = std::make_shared<ChatHistoryDataModel>();
    // Pads the index to two digits, so message 4 is stamped 10:04; the check on the last line of
    // the finished file relies on this.
    e->chatTime = QStringLiteral("2026/05/03 10:%1").arg(i, 2, 10, QLatin1Char('0'));
    e->chatUserName = QStringLiteral("Bob");
    e->chatMessage = QStringLiteral("m%1").arg(i);
    list.append(e);
  }
  return list;
}

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with text they expect to find.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportProgressSheetTest : public ExportSheetTest {
 protected:
  void SetUp() override {
    ExportSheetTest::SetUp();
    dir = testsupport::freshDir(QStringLiteral("export"));
    path = dir + QStringLiteral("/out.txt");
    sheet = std::make_unique<ExportChatHistoryProgressViewController>();
    sheet->resize(sheet->sizeHint());
  }
  void TearDown() override {
    // The sheet goes first, so that whatever it left queued is drained without it and before the
    // base fixture is taken down.
    sheet.reset();
    ASSERT_TRUE(testsupport::drain());
    ExportSheetTest::TearDown();
  }

  QString dir;
  QString path;
  std::unique_ptr<ExportChatHistoryProgressViewController> sheet;
};

TEST_F(ExportProgressSheetTest, PercentTexts) {
  struct Case {
    int count;
    int total;
    const char* text;
  };
  // Percentages are cut, not rounded: 2 of 3 is 66.67 and reads "66 %". A total of 0 must give "0
  // %" and not divide.
  const Case cases[] = {{1, 5, "20 %"},  {2, 5, "40 %"}, {3, 5, "60 %"}, {4, 5, "80 %"},
                        {5, 5, "100 %"}, {1, 3, "33 %"}, {2, 3, "66 %"}, {0, 0, "0 %"}};
  for (const Case& c : cases)
    EXPECT_EQ(ExportChatHistoryProgressViewController::progressText(c.count, c.total), QLatin1String(c.text))
        << c.count << "/" << c.total;
}

TEST_F(ExportProgressSheetTest, WritesAfterTheDelayAndClosesWhenDone) {
  sheet->show();
  EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("0 %"));
  EXPECT_EQ(sheet->progressBar()->value(), 0);
  EXPECT_TRUE(sheet->progressIndicator()->isAnimating());
  EXPECT_EQ(sheet->loadingTitleLabel()->text(), foundation::localized(QStringLiteral("msg_loading")));
  testsupport::saveSnapshot(sheet.get(), QStringLiteral("export_progress_en"));

  Posted alerts(foundation::kPopupNormalAlertNotification);
  QSignalSpy closed(sheet.get(),
                    &ExportChatHistoryProgressViewController::closeExportChatHisotryProgressViewController);
  sheet->setupInfoWithChatList(messages(5), QStringLiteral("Bob"), path);
  // The call only arms the start: until the event loop runs, the sheet is pending and no file
  // exists.
  EXPECT_TRUE(sheet->isStartPending());
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed.count() == 1; }, 10000));
  EXPECT_EQ(sheet->progressLabel()->text(), QStringLiteral("100 %"));
  EXPECT_EQ(sheet->progressBar()->value(), 100);
  EXPECT_TRUE(bytesOf(path).endsWith("10:04 Bob: m4\n"));
  // The user is told the export is done, and where the file is.
  ASSERT_EQ(alerts.seen().size(), 1);
  // The path is expected with the platform's own separators, while the test's path uses forward
  // slashes.
  EXPECT_EQ(alerts.seen().first().userInfo.value(QStringLiteral("msg")).toString(),
            QStringLiteral("Chat history exported: ") + QDir::toNativeSeparators(path));
}

TEST_F(ExportProgressSheetTest, MissingInfoStartsNothing) {
  // Each call leaves out one of the three values, and no one of them may be enough to arm the
  // start.
  sheet->setupInfoWithChatList(std::nullopt, QStringLiteral("Bob"), path);
  sheet->setupInfoWithChatList(messages(1), std::nullopt, path);
  sheet->setupInfoWithChatList(messages(1), QStringLiteral("Bob"), std::nullopt);
  EXPECT_FALSE(sheet->isStartPending());
}

// Cancel within the delay writes nothing and leaves an earlier export at that path alone.
TEST_F(ExportProgressSheetTest, CancelBeforeTheStartKeepsAnEarlierFile) {
  {
    // The inner scope closes the file, so its content is flushed before the sheet is given the
    // same path.
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export\n");
  }
  QSignalSpy closed(sheet.get(),
                    &ExportChatHistoryProgressViewController::closeExportChatHisotryProgressViewController);
  sheet->setupInfoWithChatList(messages(3), QStringLiteral("Bob"), path);
  sheet->onCancelAction();
  // Counted before the event loop runs again, so the closing signal must come from within the
  // cancel call itself.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(sheet->isStartPending());
  // Draining gives a start that survived the cancel its chance to run before the file is compared.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(sheet->isExporting());
  EXPECT_EQ(bytesOf(path), QByteArray("earlier export\n"));
}

// Cancel once writing began deletes this export's file and reports no end.
TEST_F(ExportProgressSheetTest, CancelWhileWritingDeletesThatFile) {
  const QString other = dir + QStringLiteral("/other.txt");
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep\n");
  }
  QSignalSpy closed(sheet.get(),
                    &ExportChatHistoryProgressViewController::closeExportChatHisotryProgressViewController);
  // A list this long keeps the writer busy, so that the wait below can catch it before it ends.
  sheet->setupInfoWithChatList(messages(100000), QStringLiteral("Bob"), path);
  ASSERT_TRUE(testsupport::spinUntil([&] { return sheet->isExporting(); }, 10000));
  sheet->onCancelAction();
  EXPECT_EQ(closed.count(), 1);
  ASSERT_TRUE(testsupport::drain());
  // Still one after draining: a completion arriving late from the cancelled writer must not close
  // the sheet a second time.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QFile::exists(other));
}

TEST_F(ExportProgressSheetTest, WriterFailureClosesWithAnAlert) {
  Posted alerts(foundation::kPopupNormalAlertNotification);
  QSignalSpy closed(sheet.get(),
                    &ExportChatHistoryProgressViewController::closeExportChatHisotryProgressViewController);
  // The parent folder is never created, so opening the output fails whatever rights the test runs
  // with.
  const QString unwritable = dir + QStringLiteral("/missing-folder/out.txt");
  sheet->setupInfoWithChatList(messages(2), QStringLiteral("Bob"), unwritable);
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed.count() == 1; }, 10000));
  ASSERT_EQ(alerts.seen().size(), 1);
  const QString message = alerts.seen().first().userInfo.value(QStringLiteral("msg")).toString();
  EXPECT_TRUE(message.startsWith(QStringLiteral("Could not write the file: "))) << message.toStdString();
  EXPECT_TRUE(message.contains(unwritable)) << message.toStdString();
  EXPECT_FALSE(sheet->isExporting());
}

TEST_F(ExportProgressSheetTest, RenderedInThai) {
  BundleEx::setLanguage(QStringLiteral("th"));
  // A second sheet is built after the language change, since the fixture's own was made in
  // English. The base TearDown sets English again.
  ExportChatHistoryProgressViewController translated;
  translated.resize(translated.sizeHint());
  translated.show();
  EXPECT_NE(translated.cancelTitleLabel()->text(), QStringLiteral("btn_cancel"));
  testsupport::saveSnapshot(&translated, QStringLiteral("export_progress_th"));
}

}  // namespace
}  // namespace exportsheettest
