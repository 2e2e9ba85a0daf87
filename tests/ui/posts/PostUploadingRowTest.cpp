// The pending upload row: the count follows the transfer hub's per-file report (posted off the
// GUI thread) for its own note only and never passes the total, the album mark, the error and
// plain states, the cancel going to the owner (and through the room post list), and the row as
// people see it in English and Japanese, alice signed in.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "SinglePostFixture.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/FrameClock.h"
#include "ui/posts/PostItemUploadingCellView.h"
#include "ui/posts/PostListTableView.h"
#include "ui/posts/PostListView.h"

namespace {

struct CancelRecorder : PostItemUplaodingCellViewDelegate {
  QList<std::optional<qint64>> cancelled;
  void cancelUploadWithCellView(PostItemUploadingCellView& cell) override { cancelled << cell.localNoteID(); }
};

filetransfer::CreatingNotePtr note(qint64 id, const QString& type, int files, int done = 0) {
  auto made = std::make_shared<filetransfer::CreatingNote>();
  made->local_note_id = id;
  made->type = type;
  for (int i = 0; i < files; ++i) {
    auto file = std::make_shared<filetransfer::CreatingNoteFile>();
    file->file_name = QString("f%1.jpg").arg(i);
    if (i < done) file->object_id = QString("obj%1").arg(i);
    made->noteFiles << file;
  }
  return made;
}

// Posts the per-file report from another thread, as the hub does.
void reportFromHub(const QVariant& object) {
  std::thread poster([object] {
    platform::NotificationCenter::defaultCenter().post(foundation::kOneCreatingNoteFileCompleteNotification, object);
  });
  poster.join();
}

QVariantMap report(qint64 id, qint64 finished) {
  return {{"localNoteId", id}, {"finishFileCount", finished}};
}

TEST(PostUploadingRowTest, TheCountFollowsItsOwnNoteAndNeverPassesTheTotal) {
  auto row = std::make_shared<PostItemUploadingCellView>();
  int repaints = 0;
  row->repaint = [&] { ++repaints; };
  row->setupCellWithCreatingNote(note(7, "post", 3));
  row->setupStatusWithDownload(false, false, true);
  EXPECT_EQ(row->localNoteID(), 7);
  EXPECT_EQ(row->allUploadCount(), 3);
  EXPECT_FALSE(row->isAlbumMarkShown());
  EXPECT_EQ(row->progressText(), "0 / 3");
  EXPECT_EQ(row->indicator(), PostItemUploadingCellView::Indicator::Cancel);
  EXPECT_TRUE(row->isObserving());

  reportFromHub(report(7, 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return row->progressText() == "1 / 3"; }));
  // Another note's report, and malformed ones, change nothing.
  const int before = repaints;
  reportFromHub(report(8, 2));
  reportFromHub(QVariant());
  reportFromHub(QVariantMap{{"localNoteId", 7}});
  reportFromHub(QVariantMap{{"finishFileCount", 2}});
  reportFromHub(QVariantMap{{"localNoteId", "seven"}, {"finishFileCount", 2}});
  reportFromHub(QVariant(QStringLiteral("7")));
  reportFromHub(report(7, 2));  // a marker: every earlier report has been handled once it shows
  ASSERT_TRUE(testsupport::spinUntil([&] { return row->progressText() == "2 / 3"; }));
  EXPECT_EQ(repaints, before + 1);
  // A report beyond the note's files shows the total, not more.
  reportFromHub(report(7, 9));
  ASSERT_TRUE(testsupport::spinUntil([&] { return row->progressText() == "3 / 3"; }));
  EXPECT_EQ(row->doneCount(), 3);

  // A resumed note starts at the files an earlier run finished.
  row->setupCellWithCreatingNote(note(9, "album", 4, 2));
  row->setupStatusWithDownload(false, false, true);
  EXPECT_EQ(row->progressText(), "2 / 4");
  EXPECT_TRUE(row->isAlbumMarkShown()) << "reused for an album, the mark shows again";
}

TEST(PostUploadingRowTest, ErrorKeepsFollowingAndPlainStops) {
  auto row = std::make_shared<PostItemUploadingCellView>();
  row->setupCellWithCreatingNote(note(3, "album", 2));
  row->setupStatusWithDownload(false, false, true);
  row->setupStatusWithDownload(true, true, false);
  EXPECT_EQ(row->indicator(), PostItemUploadingCellView::Indicator::Error);
  EXPECT_TRUE(row->isErrorStatus());
  EXPECT_TRUE(row->isDownloadStatus());
  EXPECT_FALSE(row->isUploadStatus());
  EXPECT_TRUE(row->isObserving());
  reportFromHub(report(3, 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return row->progressText() == "1 / 2"; }));
  EXPECT_EQ(row->indicator(), PostItemUploadingCellView::Indicator::Error);

  row->setupStatusWithDownload(false, false, false);
  EXPECT_FALSE(row->isObserving());
  EXPECT_EQ(row->indicator(), PostItemUploadingCellView::Indicator::None);
  EXPECT_EQ(row->progressText(), "");
  reportFromHub(report(3, 2));
  reportFromHub(report(3, 2));
  bool markerRan = false;
  platform::DispatchQueue::main()->async([&] { markerRan = true; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return markerRan; }));
  EXPECT_EQ(row->progressText(), "") << "no count updates once plain";
}

TEST(PostUploadingRowTest, TheCancelGoesToTheOwner) {
  auto row = std::make_shared<PostItemUploadingCellView>();
  row->setupCellWithCreatingNote(note(5, "post", 1));
  row->cancelUploadAction();  // no delegate: nothing happens
  CancelRecorder owner;
  row->delegate = &owner;
  row->cancelUploadAction();
  ASSERT_EQ(owner.cancelled.size(), 1);
  EXPECT_EQ(owner.cancelled.first(), 5);
  // A row without a note still reports; its owner then has no note to delete.
  auto empty = std::make_shared<PostItemUploadingCellView>();
  empty->delegate = &owner;
  empty->cancelUploadAction();
  ASSERT_EQ(owner.cancelled.size(), 2);
  EXPECT_FALSE(owner.cancelled.last().has_value());
}

class PostUploadingRowListTest : public singleposttest::SinglePostTest {
 protected:
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    SinglePostTest::TearDown();
  }
};

TEST_F(PostUploadingRowListTest, TheListsRowFollowsTheHubAndCancelsThroughTheList) {
  PostListView list;
  list.resize(300, 600);
  list.show();
  const auto pending = note(11, "album", 3);
  list.setPostList(PostListView::rowsWith({pending}, {}));
  const PostItemUploadingCellViewPtr row = list.uploadingCell(pending);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->delegate, &list);
  EXPECT_FALSE(row->creatorName().isEmpty()) << "the signed-in account's name";
  EXPECT_TRUE(row->isAlbumMarkShown());
  reportFromHub(report(11, 2));
  ASSERT_TRUE(testsupport::spinUntil([&] { return row->progressText() == "2 / 3"; }));

  // The mark moves by the frame clock while the row is on screen; without it the clock stops.
  auto& clock = foundation::FrameClock::instance();
  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.isRunning(); }));
  const int subscribers = clock.subscriberCount();
  EXPECT_TRUE(row->wantsFrames());

  QSignalSpy cancels(&list, &PostListView::postListViewDidClickCreatingNoteCell);
  const QRect rect = list.tableView()->rowRect(0);
  EXPECT_EQ(rect.height(), PostItemUploadingCellView::cellHeight());
  QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, {},
                    PostItemUploadingCellView::cancelRect(rect).center());
  ASSERT_EQ(cancels.count(), 1);
  EXPECT_EQ(cancels.first().first().toLongLong(), 11);
  list.setPostList({});
  list.tableView()->viewport()->update();
  ASSERT_TRUE(testsupport::spinUntil([&] { return clock.subscriberCount() == subscribers - 1; }));

  for (const QString language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    BundleEx::setLanguage(language);
    PostListView shown;
    shown.resize(300, 360);
    const auto album = note(1, "album", 5, 1);
    const auto failed = note(2, "post", 2);
    shown.setPostList(PostListView::rowsWith({album, failed}, {}));
    ASSERT_TRUE(shown.uploadingCell(failed));
    shown.uploadingCell(failed)->setupStatusWithDownload(false, true, false);
    shown.show();
    EXPECT_FALSE(testsupport::saveSnapshot(&shown, QStringLiteral("post-uploading-row-%1").arg(language)).isEmpty());
  }
}

}  // namespace
