// The video bubble: sizes, label texts and thumbnail loading (memory, disk, server, expired), with
// one load at a time whose result is kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <thread>

#include "VideoItemFixture.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "ui/foundation/StyleUtil.h"

using namespace videotest;

namespace {

// Drives the video item through mediaView(), which lays out the bubble and also starts the
// thumbnail load, then checks its parts, image, mask and reported loads. A thumbnail is taken from
// the image cache, then from the media folder, and only then from the server. Tests that give an
// item a record create a FetchRecorder beforehand, so the request is only recorded and the test
// supplies the answer. Results from disk or from a download arrive through the event loop, so
// those tests run it before they check.
TEST_F(VideoItemTest, LabelTexts) {
  // From an hour up only whole hours are shown, so 7199 seconds is still "1h". Below that it is
  // minutes and padded seconds: 754 = 12 * 60 + 34. Negative values count as zero.
  const struct {
    int seconds;
    const char* text;
  } durations[] = {{3600, "1h"}, {7199, "1h"}, {59, "0:59"}, {5, "0:05"}, {754, "12:34"}, {0, "0:00"}, {-4, "0:00"}};
  for (const auto& c : durations)
    EXPECT_EQ(IMMessageVideoItem::getDurationString(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
  // A unit changes only above 1024, not at it: 1024 stays in bytes and 1048576 stays at 1024.00
  // KB. 13107200 / 1024 / 1024 gives 12.50 MB. The largest qint64, just under 2^63, must still
  // come out as 8.00 EB without running past the last unit.
  const struct {
    qint64 bytes;
    const char* text;
  } sizes[] = {{0, "0 bytes"},         {42, "42 bytes"},        {1024, "1024 bytes"},
               {1025, "1.00 KB"},      {1536, "1.50 KB"},       {1048576, "1024.00 KB"},
               {13107200, "12.50 MB"}, {5368709120, "5.00 GB"}, {std::numeric_limits<qint64>::max(), "8.00 EB"}};
  for (const auto& c : sizes)
    EXPECT_EQ(IMMessageVideoItem::getfileSizeString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST_F(VideoItemTest, SizeFollowsThumbnailAnnouncedSizeAndMask) {
  FetchRecorder fetch;
  const Video v = video(false);
  auto none = makeItem(v, std::nullopt);
  // With neither a picture nor an announced size, the bubble falls back to a 200 x 200 square.
  EXPECT_EQ(none->mediaViewDisplaySize(), QSizeF(200, 200));
  auto wide = makeItem(v, QSizeF(1280, 720));
  EXPECT_EQ(wide->mediaViewDisplaySize(), StyleUtil::caculateDisplayNeedSize(QSizeF(1280, 720)));
  // The width is brought down to 350 and the height follows: 720 * 350 / 1280 = 196.875.
  EXPECT_EQ(wide->mediaViewDisplaySize(), QSizeF(350, 196.875));
  wide->setImage(picture(90, 160));
  // Once a picture is set, its own size replaces the announced one.
  EXPECT_EQ(wide->mediaViewDisplaySize(), StyleUtil::caculateThumbImageNeedSize(picture(90, 160)));
  wide->maskType = 2;
  // The mask overrides both sizes, although the picture is still set.
  EXPECT_EQ(wide->mediaViewDisplaySize(), QSizeF(200, 200));

  // A chat narrower than the picture narrows it, keeping its shape.
  struct Narrow : IMMessageItemDelegate {
    double imMessageItemGetMaxWidth(IMMessageItem*) override { return 175; }
  } chat;
  QObject owner;
  auto narrowed = makeItem(v, QSizeF(1280, 720));
  narrowed->setBaseDelegate(&chat, &owner);
  // 175 is half of 350, so the height halves too: 196.875 / 2 = 98.4375.
  EXPECT_EQ(narrowed->mediaViewDisplaySize(), QSizeF(175, 98.4375));
}

TEST_F(VideoItemTest, NormalLayoutFramesTheThumbnailAndPlacesTheLabels) {
  FetchRecorder fetch;
  auto item = makeItem(video(false));
  ASSERT_NE(item->mediaView(), nullptr);
  const auto* p = item->parts();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->masked);
  EXPECT_EQ(p->size, QSizeF(350, 196.875));
  // The thumbnail leaves a border of 2 on each side: 350 - 4 = 346 and 196.875 - 4 = 192.875.
  EXPECT_EQ(p->tempImageView.frame, QRectF(2, 2, 346, 192.875));
  // Centred in the bubble: (350 - 40) / 2 = 155 and (196.875 - 40) / 2 = 78.4375. The play icon
  // shares this frame.
  EXPECT_EQ(p->inProgressImageView.frame, QRectF(155, 78.4375, 40, 40));
  EXPECT_EQ(p->playIconImageView.frame, p->inProgressImageView.frame);
  EXPECT_EQ(p->timeLabel.text, QStringLiteral("12:34"));
  EXPECT_EQ(p->timeLabel.frame.top(), p->playIconImageView.frame.bottom() + 8);
  EXPECT_DOUBLE_EQ(p->timeLabel.frame.center().x(), 175);
  EXPECT_EQ(p->fileSizeLabel.text, QStringLiteral("12.50 MB"));
  EXPECT_DOUBLE_EQ(p->fileSizeLabel.frame.right(), 350 - 14);
  EXPECT_DOUBLE_EQ(p->fileSizeLabel.frame.bottom(), 196.875 - 8);
  // Sized with the font they are painted with.
  const QFontMetricsF metrics(DefaultStyle::withEmojiFallback(p->fileSizeLabel.font));
  EXPECT_GE(p->fileSizeLabel.frame.width(), metrics.horizontalAdvance(p->fileSizeLabel.text));
  // The background reaches 6 past the text, so it ends at 336 + 6 = 342, 8 from the bubble's right
  // edge.
  EXPECT_EQ(p->fileSizeLabelBGView.right(), p->fileSizeLabel.frame.right() + 6);
  EXPECT_EQ(p->fileSizeLabelBGView.top(), p->fileSizeLabel.frame.top() - 2);
  EXPECT_FALSE(p->forwardIcon);
  // Kept until cleared.
  MessageItemView* first = item->mediaView();
  EXPECT_EQ(item->mediaView(), first);
  item->clearCachedMediaViews();
  // parts() only returns the view that is kept and builds none, so it stays null until mediaView()
  // is called again.
  EXPECT_EQ(item->parts(), nullptr);
  EXPECT_NE(item->mediaView(), nullptr);
}

TEST_F(VideoItemTest, ForwardedLineSitsOverTheTintAndIsCutAtTheRightInset) {
  FetchRecorder fetch;
  auto item = makeItem(video(false));
  RichText line;
  RichTextRun run;
  run.text = QStringLiteral("Forwarded from a very long display name that never fits into the bubble");
  line.runs.append(run);
  item->forwardDisplayString = line;
  item->mediaView();
  const auto* p = item->parts();
  ASSERT_TRUE(p->forwardIcon && p->forwardLabel);
  EXPECT_EQ(p->tint, p->tempImageView.frame);
  EXPECT_EQ(p->forwardIcon->frame, QRectF(10, 10, 16, 16));
  EXPECT_EQ(p->forwardLabel->frame.left(), 30);
  // The tint ends at 2 + 346 = 348, so the line must stop at 340. As it does not wrap, the long
  // name is cut there instead of growing downwards.
  EXPECT_DOUBLE_EQ(p->forwardLabel->frame.right(), p->tint.right() - 8);
  EXPECT_EQ(p->forwardLabel->textColor, QColor(Qt::white));
  EXPECT_FALSE(p->forwardLabel->wraps);
}

TEST_F(VideoItemTest, NoViewWithoutTheRecord) {
  // Without messageData no view can be built, so callers of mediaView() have to expect null.
  IMMessageVideoItem item;
  EXPECT_EQ(item.mediaView(), nullptr);
}

TEST_F(VideoItemTest, ThumbnailFromTheImageCacheAtOnce) {
  FetchRecorder fetch;
  const Video v = video(false);
  DNMRMediaFileManager::instance().storeImage(picture(1280, 720), thumbName(v));
  auto item = makeItem(v);
  item->mediaView();
  // A cached picture is set during the mediaView() call itself; no event loop runs in this test.
  EXPECT_FALSE(item->image().isNull());
  ASSERT_EQ(loads.size(), 1);
  // The picture has the announced size, so the row keeps its height.
  EXPECT_FALSE(loads[0].sizeChanged);
  EXPECT_TRUE(fetch.asked.isEmpty());
}

TEST_F(VideoItemTest, ThumbnailFromDiskIsReadOnceCachedAndReportsASizeChange) {
  FetchRecorder fetch;
  const Video v = video(false);
  putMediaFile(thumbName(v), png(picture(320, 180)));
  auto item = makeItem(v, std::nullopt);  // no announced size
  QSignalSpy repaints(item.get(), &IMMessageItem::needsDisplay);
  item->mediaView();
  item->mediaView();  // the cell asks on every paint: no second read
  // The result has not been delivered yet, and this flag is what a second mediaView() call meets.
  EXPECT_TRUE(item->isLoadingImage());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !item->image().isNull(); }));
  EXPECT_EQ(item->image().size(), QSize(320, 180));
  ASSERT_EQ(loads.size(), 1);
  // Without an announced size the row was measured at 200 x 200, which the 320 x 180 picture does
  // not fit.
  EXPECT_TRUE(loads[0].sizeChanged);
  EXPECT_EQ(item->parts(), nullptr);  // dropped for the new size
  EXPECT_GT(repaints.count(), 0);
  // The picture read from disk also goes into the image cache under the thumbnail's name, where
  // the next item finds it without a read.
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(thumbName(v)).isNull());
  EXPECT_EQ(item->mediaViewDisplaySize(), StyleUtil::caculateThumbImageNeedSize(item->image()));
  EXPECT_EQ(item->maskType, 0);
  EXPECT_TRUE(fetch.asked.isEmpty());
}

TEST_F(VideoItemTest, LocalThumbnailOfAnExpiredMessageTakesTheMaskedLayout) {
  FetchRecorder fetch;
  Video v = video(false);
  putMediaFile(thumbName(v), png(picture(1280, 720)));
  // Has to happen before makeItem, which copies the payload into the item.
  v.payload.insert(QStringLiteral("expired"), 1);
  auto item = makeItem(v);
  item->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !item->image().isNull(); }));
  // Being expired does not stop a local file from being read. Mask 2 goes with the real thumbnail,
  // mask 1 with the placeholder picture.
  EXPECT_EQ(item->maskType, 2);
  EXPECT_EQ(item->mediaViewDisplaySize(), QSizeF(200, 200));
  item->clearCachedMediaViews();
  item->mediaView();
  ASSERT_TRUE(item->parts()->masked);
  EXPECT_EQ(item->parts()->tempImageView.frame, QRectF(2, 2, 196, 196));
  EXPECT_EQ(item->parts()->expiredCover, item->parts()->tempImageView.frame);
}

TEST_F(VideoItemTest, AnUnreadableThumbnailFileBecomesTheExpiredPlaceholder) {
  FetchRecorder fetch;
  // A folder where the file should be: it exists but cannot be read as a file.
  const QString path = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("thumb-dir.jpg"));
  ASSERT_TRUE(QDir().mkpath(path));
  auto item = makeItem(video(false, 4, QStringLiteral("thumb-dir.jpg")));
  item->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return item->maskType == 1; }));
  EXPECT_EQ(item->image().size(), StyleUtil::getImageByName(IMMessageVideoItem::kExpiredImageName).size());
  // A file that exists but cannot be read ends the search; it does not fall through to a download.
  EXPECT_TRUE(fetch.asked.isEmpty());
  // The view built in the normal layout gives way to the masked one.
  EXPECT_EQ(item->mediaViewDisplaySize(), QSizeF(200, 200));
  item->mediaView();
  EXPECT_TRUE(item->parts()->masked);
  EXPECT_EQ(loads.size(), 1);  // the 350-point row is measured again
  EXPECT_TRUE(loads[0].sizeChanged);
}

TEST_F(VideoItemTest, TheServerIsAskedWithinThirtyDaysOnlyAndNotForExpiredMedia) {
  // The limit includes day 30 and shuts out day 31. A message marked as expired is not asked for
  // at any of these ages, here after two days.
  const struct {
    int daysOld;
    bool markedExpired;
    bool asks;
  } cases[] = {{0, false, true}, {30, false, true}, {31, false, false}, {2, true, false}};
  for (const auto& c : cases) {
    // A fresh recorder per case starts the count at zero, and each video gets a new thumbnail
    // name, so no earlier picture can answer for it.
    FetchRecorder fetch;
    Video v = video(false);
    if (c.markedExpired) v.payload.insert(QStringLiteral("expired"), 1);
    auto item = makeItem(v);
    // The age is taken from messageDate. By the time the item checks it, the 30-day case may be a
    // moment past 30 * 86400 seconds and must still ask.
    item->messageDate = now() - c.daysOld * 86400.0;
    item->mediaView();
    ASSERT_EQ(fetch.asked.size(), c.asks ? 1 : 0) << c.daysOld;
    if (c.asks) {
      EXPECT_EQ(fetch.asked[0], v.chat);
      EXPECT_EQ(item->maskType, 0);
    } else {
      // The placeholder at once, in the masked layout at 200 x 200.
      EXPECT_EQ(item->maskType, 1) << c.daysOld;
      ASSERT_NE(item->parts(), nullptr);
      EXPECT_TRUE(item->parts()->masked);
      EXPECT_EQ(item->mediaViewDisplaySize(), QSizeF(200, 200));
      // The placeholder is chosen before the view is laid out, so the row is right from the start
      // and no load is reported. The unreadable file above is found out later and does report one.
      EXPECT_TRUE(loads.isEmpty());
    }
  }
}

TEST_F(VideoItemTest, OneDownloadInFlightAndItsResultIsKept) {
  using Servicer = filetransfer::DNMRIMDownloadFileServicer;
  // A failure: the item stays as it was and asks no more.
  {
    FetchRecorder fetch;
    auto item = makeItem(video(false));
    for (int i = 0; i < 5; ++i) item->mediaView();
    ASSERT_EQ(fetch.asked.size(), 1);
    fetch.completions[0](std::nullopt, Servicer::kStateFailed, QStringLiteral("timed out"));
    testsupport::drain();
    for (int i = 0; i < 5; ++i) item->mediaView();
    item->clearCachedMediaViews();
    item->mediaView();
    // Neither repeated calls nor dropping the views starts the download again after a failure; the
    // item remembers that it has asked.
    EXPECT_EQ(fetch.asked.size(), 1);
    EXPECT_TRUE(item->image().isNull());
    EXPECT_EQ(item->maskType, 0);
  }
  // A success, answered on another thread: the picture, the cache under the row's new name.
  {
    FetchRecorder fetch;
    auto item = makeItem(video(false));
    item->mediaView();
    item->mediaView();
    ASSERT_EQ(fetch.asked.size(), 1);
    // On success the third argument carries the row's updated content, and the thumb_path in it
    // becomes the cache key. In the other states it is a plain message.
    const QString updated = celltest::json({{"thumb_path", "thumb-new.jpg"}});
    // join() waits until the callback has returned, so the captured references stay valid. The
    // picture itself reaches the item only when the event loop runs below.
    std::thread([&] { fetch.completions[0](png(picture(1280, 720)), Servicer::kStateSuccess, updated); }).join();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !item->image().isNull(); }));
    EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("thumb-new.jpg")).isNull());
    ASSERT_EQ(loads.size(), 1);
    EXPECT_FALSE(loads[0].sizeChanged);
    EXPECT_NE(item->parts(), nullptr);  // same size: the picture goes into the kept view
    EXPECT_FALSE(item->parts()->tempImageView.image.isNull());
    item->clearCachedMediaViews();
    item->mediaView();
    // The rebuilt view takes the picture the item already holds.
    EXPECT_EQ(fetch.asked.size(), 1);
  }
  // Expired on the server.
  {
    FetchRecorder fetch;
    auto item = makeItem(video(false));
    item->mediaView();
    fetch.completions[0](std::nullopt, Servicer::kStateExpired, QStringLiteral("expired"));
    // Unlike kStateFailed, which leaves the mask at 0, this answer is final and brings the
    // placeholder.
    ASSERT_TRUE(testsupport::spinUntil([&] { return item->maskType == 1; }));
    item->mediaView();
    EXPECT_EQ(fetch.asked.size(), 1);
  }
  // An answer after the item is gone does nothing.
  {
    FetchRecorder fetch;
    auto item = makeItem(video(false));
    item->mediaView();
    // This copy outlives the item. It must neither keep the item alive nor reach into it once it
    // is gone.
    auto completion = fetch.completions[0];
    // The blocks share this list, and the successful download above has left an entry in it.
    loads.clear();
    item.reset();
    completion(png(picture(10, 10)), Servicer::kStateSuccess, QString());
    testsupport::drain();
    EXPECT_TRUE(loads.isEmpty());
  }
}

TEST_F(VideoItemTest, AThumbnailNameThatLeavesTheMediaFolderIsNotRead) {
  FetchRecorder fetch;
  // A picture one folder above the media folder, named by the payload with "../".
  const QString inside = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe.jpg"));
  const QString outside = QFileInfo(inside).dir().absoluteFilePath(QStringLiteral("../escape.jpg"));
  // The picture really exists at that place, so an empty image below means the name was refused,
  // not that the file was missing.
  ASSERT_TRUE(DNMRMediaFileManager::instance().saveData(png(picture(64, 64)), outside));
  auto item = makeItem(video(false, 4, QStringLiteral("../escape.jpg")));
  item->mediaView();
  testsupport::drain();
  EXPECT_TRUE(item->image().isNull());
  EXPECT_EQ(fetch.asked.size(), 1);  // the server is asked instead, by the row's own key
}

}  // namespace
