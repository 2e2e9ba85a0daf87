// The file chip row: columns by width, the chips' places, the more button, taps and rebuilds.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "ui/foundation/CursorButton.h"
#include "ui/posts/BVPostFilesContentView.h"

namespace {

using posts::PostFile;
using posts::PostFilePtr;

// The name also serves as objectID, so two files with one name carry the same id; each call still
// makes its own object, which lets the tests tell files apart by pointer.
PostFilePtr fileNamed(const QString& name, qint64 size) {
  auto file = std::make_shared<PostFile>();
  file->fileName = name;
  file->size = size;
  file->objectID = name;
  return file;
}

// The seven names repeat from the eighth file on, while sizes keep growing: 37 KB, 74 KB, 111 KB.
// The LL suffix keeps the product in 64 bits, as the size field is.
QList<PostFilePtr> files(int count) {
  static const QStringList names = {"quarterly report.pdf", "budget.xlsx",   "notes.txt", "slides.pptx",
                                    "archive.zip",          "contract.docx", "README"};
  QList<PostFilePtr> made;
  for (int i = 0; i < count; ++i) made << fileNamed(names.at(i % names.size()), 1024LL * (i + 1) * 37);
  return made;
}

// What one layout gave: the left edge of each chip, and the more button's x, which stays at -1
// while the button is hidden.
struct Shown {
  QList<double> xs;
  bool more = false;
  double moreX = -1;
};

// Sizes the view before handing it the files, because the view is never shown here and so
// setupPostFiles has to lay out from the current size. Checks that hold at every width are made
// here, and the numbers that depend on width go back to the caller.
Shown layOut(BVPostFilesContentView& view, int width, int fileCount) {
  view.resize(width, BVPostFilesContentView::kChipSide);
  view.setupPostFiles(files(fileCount), false);
  Shown shown;
  for (const QRectF& chip : view.fileItemViews()) {
    shown.xs << chip.x();
    EXPECT_EQ(chip.size(), QSizeF(100, 100));
    EXPECT_GE(chip.x(), 0);
  }
  // isHidden reads the button's own flag. isVisible would be false throughout, since the parent is
  // not shown.
  shown.more = !view.moreFileButton()->isHidden();
  if (shown.more) {
    shown.moreX = view.moreFileButton()->x();
    EXPECT_EQ(view.moreFileButton()->geometry().size(), QSize(18, 18));
    // Centred in the 100 high row: (100 - 18) / 2 = 41.
    EXPECT_EQ(view.moreFileButton()->y(), 41);
    EXPECT_GE(view.moreFileButton()->x(), 0);
  }
  return shown;
}

}  // namespace

// The 18 wide more button is taken off the width first, and each column needs 116 of the rest. At
// 368 that leaves 350, so three columns with a step of 350 / 3 = 116.67 and the button at 350. At
// 600 it leaves 582, so five columns with a step of 116.4; three files keep that same step, so the
// step follows the width and not the file count.
TEST(BVPostFilesContentViewTest, ColumnsChipsAndMoreButtonByWidth) {
  struct Case {
    int width;
    int files;
    QList<double> xs;
    bool more;
    double moreX;
  };
  const QList<Case> cases = {
      // Too narrow for one chip: none, and the more button alone at the left still reaches the files.
      {133, 5, {}, true, 0},
      {60, 5, {}, true, 0},
      {10, 5, {}, true, 0},
      {0, 5, {}, true, 0},
      {134, 5, {0}, true, 116},
      {250, 5, {0, 116}, true, 232},
      {368, 5, {0, 116.67, 233.33}, true, 350},
      {600, 5, {0, 116.4, 232.8, 349.2, 465.6}, false, -1},
      {600, 3, {0, 116.4, 232.8}, false, -1},
      {600, 0, {}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", files " << c.files);
    BVPostFilesContentView view;
    const Shown shown = layOut(view, c.width, c.files);
    ASSERT_EQ(shown.xs.size(), c.xs.size());
    for (int i = 0; i < c.xs.size(); ++i) EXPECT_NEAR(shown.xs.at(i), c.xs.at(i), 0.01);
    EXPECT_EQ(shown.more, c.more);
    if (c.more) {
      // A widget's x is a whole number, hence the wider tolerance than for the chips' fractional
      // places.
      EXPECT_NEAR(shown.moreX, c.moreX, 0.5);
    }
  }
}

// The argument is the width left after the more button. 19 columns need 19 * 116 = 2204, and one
// pixel less gives 18. A negative rest counts as no column, and 25 files are enough to fill the
// cap.
TEST(BVPostFilesContentViewTest, ColumnsStopAtNineteen) {
  EXPECT_EQ(BVPostFilesContentView::columnsForWidth(2222 - 18), 19);
  EXPECT_EQ(BVPostFilesContentView::columnsForWidth(2221 - 18), 18);
  EXPECT_EQ(BVPostFilesContentView::columnsForWidth(10000), 19);
  EXPECT_EQ(BVPostFilesContentView::columnsForWidth(115), 0);
  EXPECT_EQ(BVPostFilesContentView::columnsForWidth(-18), 0);
  BVPostFilesContentView view;
  EXPECT_EQ(layOut(view, 2222, 25).xs.size(), 19);
  EXPECT_EQ(layOut(view, 2221, 25).xs.size(), 18);
}

TEST(BVPostFilesContentViewTest, TapsReportTheirFileAndIndexWithoutChangingTheList) {
  for (const bool canEdit : {false, true}) {
    SCOPED_TRACE(canEdit ? "editable" : "read-only");
    BVPostFilesContentView view;
    view.resize(600, 100);
    // Seven files against five columns at width 600, so the more button is there to be clicked.
    const QList<PostFilePtr> shown = files(7);
    view.setupPostFiles(shown, canEdit);
    view.show();
    QSignalSpy tapped(&view, &BVPostFilesContentView::postFileContentView_didTapFile);
    QSignalSpy deleted(&view, &BVPostFilesContentView::postFileContentView_didTapDeleteFile);
    QSignalSpy more(&view, &BVPostFilesContentView::postFileContentView_didTapMore);

    const QRectF second = view.fileItemViews().at(1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, second.center().toPoint());
    // The delete button's place: a delete where chips show it, else a tap on the chip.
    QTest::mouseClick(&view, Qt::LeftButton, {},
                      BVPostFilesContentView::closeButtonRect(view.fileItemViews().at(2)).center().toPoint());
    QTest::mouseClick(view.moreFileButton(), Qt::LeftButton);

    // Read-only, both chip clicks count as taps; editable, the second one becomes a delete. In the
    // signals, argument 1 is the file and argument 2 its index.
    ASSERT_EQ(tapped.size(), canEdit ? 1 : 2);
    EXPECT_EQ(tapped.at(0).at(1).value<PostFilePtr>(), shown.at(1));
    EXPECT_EQ(tapped.at(0).at(2).toInt(), 1);
    ASSERT_EQ(deleted.size(), canEdit ? 1 : 0);
    if (canEdit) {
      EXPECT_EQ(deleted.at(0).at(1).value<PostFilePtr>(), shown.at(2));
      EXPECT_EQ(deleted.at(0).at(2).toInt(), 2);
    }
    EXPECT_EQ(more.size(), 1);
    // A delete is only reported: the view still holds the same seven file objects, compared by
    // pointer.
    EXPECT_EQ(view.postFiles(), shown);

    // Tags out of range, -1 included, are ignored.
    view.onFileFullButton(-1);
    view.onFileCloseButton(-1);
    // The valid tags are 0 to 6, so 7 is the first one past the end.
    view.onFileFullButton(7);
    EXPECT_EQ(tapped.size(), canEdit ? 1 : 2);
    EXPECT_EQ(deleted.size(), canEdit ? 1 : 0);
  }
}

// The files come before the size here, so the view must keep its list and lay it out again on a
// resize. A hidden widget gets its resize event only once it is shown, which is why the test waits
// for tempSize.
TEST(BVPostFilesContentViewTest, ANewSizeLaysTheRowOutAgain) {
  BVPostFilesContentView view;
  view.setupPostFiles(files(5), false);
  view.resize(250, 100);
  view.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.tempSize() == QSizeF(250, 100); }));
  EXPECT_EQ(view.fileItemViews().size(), 2);
  view.resize(600, 100);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.fileItemViews().size() == 5; }));
  EXPECT_EQ(view.tempSize(), QSizeF(600, 100));
  EXPECT_TRUE(view.moreFileButton()->isHidden());
}

TEST(BVPostFilesContentViewTest, Snapshots) {
  struct Shot {
    int width;
    bool canEdit;
    QString name;
  };
  // The widths give five chips, three chips with the more button, and, as 120 - 18 = 102 is below
  // 116, the more button alone.
  for (const Shot& shot : {Shot{600, false, "post-files-wide"}, Shot{368, true, "post-files-narrow-editable"},
                           Shot{120, false, "post-files-too-narrow"}}) {
    BVPostFilesContentView view;
    view.setAutoFillBackground(true);
    view.resize(shot.width, 100);
    view.setupPostFiles(files(5), shot.canEdit);
    EXPECT_FALSE(testsupport::saveSnapshot(&view, shot.name).isNull());
  }
}
