// The video bubble's transfer state: what reloadView shows for own uploads and received videos,
// and the progress notifications, posted from any thread, matched by key.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <thread>

#include "VideoItemFixture.h"
#include "core/foundation/NotificationNames.h"

using namespace videotest;

namespace {

// Runs a video bubble through the transfer states by setting what it reads (send status, message
// time, file size, file URL, the fixture's list of running downloads), then reading the labels and
// icons in parts(). The usual order is makeItem, mediaView to build the parts, reloadView to fill
// them. Percentages arrive through a queued step, so testsupport::drain() has to run before their
// text is compared. Progress comes either as a notification, which the item matches by its file
// key, or by a direct call on the item.
enum class Shown { Transferring, Failed, Idle };

// The in-progress view is looked at first, so a stale play icon name behind it does not matter.
// Idle covers both the play and the download icon; tests that care which one it is compare
// imageName themselves.
Shown shownState(const IMMessageVideoItem& item) {
  const auto* p = item.parts();
  if (!p->inProgressImageView.hidden) return Shown::Transferring;
  return p->playIconImageView.imageName == IMMessageVideoItem::kRefreshImageName ? Shown::Failed : Shown::Idle;
}

void postProgress(const QString& name, const QString& keyName, const QString& key, double progress) {
  // From another thread, as the transfer queues post them.
  std::thread([&] {
    platform::NotificationCenter::defaultCenter().post(
        name, QVariantMap{{keyName, key}, {QStringLiteral("progress"), progress}});
  }).join();
}

const QString kDownload = foundation::kVideoDownloadProgressNotification;
const QString kUpload = foundation::kVideoConvertAndUploadProgressNotification;

TEST_F(VideoItemTest, OwnUploadShowsItsStepFailureOrIdleState) {
  const struct {
    int status;
    // Subtracted from now() to give the message's time. Status 2 with 0 is still transferring,
    // while the same status with 400 has turned into a failure.
    double secondsAgo;
    qint64 fileSize;
    // Chooses between the play and the download icon in the Idle rows. The 404 row has a file too
    // and still expects the refresh icon, so a failure outranks a local file.
    bool hasFile;
    Shown shown;
    // The slash joins the percentage to the size behind it: status 2 gives "50%/" with 13107200
    // bytes but "50%" with a size of 0.
    const char* progress;  // after the queued percentage step
    bool progressShown;
  } cases[] = {
      {0, 0, 13107200, false, Shown::Transferring, "0%/", true},
      {1, 0, 13107200, false, Shown::Transferring, "", true},
      {2, 0, 13107200, false, Shown::Transferring, "50%/", true},
      {3, 0, 13107200, false, Shown::Transferring, "75%/", true},
      {2, 0, 0, false, Shown::Transferring, "50%", true},
      {2, 400, 13107200, false, Shown::Failed, "", false},  // sending for too long
      {404, 0, 13107200, true, Shown::Failed, "", false},
      {4, 0, 13107200, false, Shown::Idle, "", false},
      {4, 0, 13107200, true, Shown::Idle, "", false},
  };
  for (const auto& c : cases) {
    FetchRecorder fetch;
    Video v = video(true, c.status);
    v.chat->time = now() - c.secondsAgo;
    // Size and file are set on the finished item but before mediaView and reloadView, so the first
    // build already sees them.
    auto item = makeItem(v);
    item->fileSize = c.fileSize;
    if (c.hasFile) item->fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mp4"));
    item->mediaView();
    item->reloadView();
    testsupport::drain();
    const auto* p = item->parts();
    EXPECT_EQ(shownState(*item), c.shown) << c.status << " " << c.secondsAgo;
    EXPECT_EQ(p->playIconImageView.hidden, c.shown == Shown::Transferring) << c.status;
    // Text and visibility are checked apart because status 1 expects a label that is shown yet
    // empty.
    EXPECT_EQ(p->progressLabel.text, QString::fromLatin1(c.progress)) << c.status << " " << c.fileSize;
    EXPECT_EQ(p->progressLabel.hidden, !c.progressShown) << c.status;
    // Despite its name, isDownloading() is expected to be true for a running upload as well; all
    // rows in this table are own messages.
    EXPECT_EQ(item->isDownloading(), c.progressShown) << c.status;
    // 13107200 / (1024 * 1024) = 12.5, written with two decimals. An unknown size of 0 leaves the
    // label empty instead of showing "0.00 MB".
    EXPECT_EQ(p->fileSizeLabel.text, c.fileSize > 0 ? QStringLiteral("12.50 MB") : QString()) << c.status;
    if (c.shown == Shown::Idle) {
      EXPECT_EQ(p->playIconImageView.imageName,
                c.hasFile ? IMMessageVideoItem::kPlayImageName : IMMessageVideoItem::kDownloadImageName);
    }
    // The percentage and the size read as one text on one backdrop.
    if (c.progressShown && c.fileSize > 0 && *c.progress) {
      // Reached by the rows with status 0, 2 and 3 that have a size. Status 1 has no percentage
      // text to join, and the zero-size row has no size.
      EXPECT_EQ(p->progressLabel.frame.right(), p->fileSizeLabel.frame.left());
      EXPECT_EQ(p->fileSizeLabelBGView.left(), p->progressLabel.frame.left() - 6);
    }
    EXPECT_TRUE(item->mediaView()->isAnimating() == (c.shown == Shown::Transferring));
  }
}

TEST_F(VideoItemTest, TheInProgressAnimationMovesWithTheClock) {
  FetchRecorder fetch;
  auto item = makeItem(video(true, 1));
  item->mediaView();
  item->reloadView();
  const auto& animation = item->parts()->inProgressAnimation;
  ASSERT_TRUE(animation && animation->isAnimated());
  // Frames are asked for by time, so the test compares two moments without waiting. It needs two
  // times that fall on different pictures.
  const QImage first = animation->frameAt(1000);
  EXPECT_NE(animation->frameAt(1250), first);
}

TEST_F(VideoItemTest, ReceivedVideoShowsTheDownloadWhileTheHubRunsIt) {
  FetchRecorder fetch;
  auto item = makeItem(video(false));
  item->mediaView();
  item->reloadView();
  EXPECT_EQ(shownState(*item), Shown::Idle);
  EXPECT_EQ(item->parts()->playIconImageView.imageName, IMMessageVideoItem::kDownloadImageName);
  EXPECT_TRUE(item->parts()->progressLabel.hidden);

  // The list stands for the downloads now running, and "video-key-1" is the key of the fixture's
  // received video. Changing the list does not touch the bubble; the reloadView after it makes the
  // item look again.
  downloading << QStringLiteral("video-key-1");
  item->reloadView();
  EXPECT_EQ(shownState(*item), Shown::Transferring);
  EXPECT_FALSE(item->parts()->progressLabel.hidden);
  EXPECT_TRUE(item->isDownloading());

  // The download has ended and left a file, so the same idle state now offers play where it
  // offered download before.
  downloading.clear();
  item->fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mp4"));
  item->reloadView();
  EXPECT_EQ(item->parts()->playIconImageView.imageName, IMMessageVideoItem::kPlayImageName);
}

TEST_F(VideoItemTest, TheFileKeyIsTheUploadKeyOfOwnRowsAndTheVideoKeyOfOthers) {
  // The key is read without mediaView, so it must not depend on built parts.
  EXPECT_EQ(makeItem(video(true))->fileKey(), QStringLiteral("7-3"));
  EXPECT_EQ(makeItem(video(false))->fileKey(), QStringLiteral("video-key-1"));
  // An own row sent from another device still matches by its upload key.
  Video other = video(true);
  other.chat->fromDevice = 0;
  EXPECT_EQ(makeItem(other)->fileKey(), QStringLiteral("7-3"));
}

TEST_F(VideoItemTest, DownloadProgressFromAnyThreadReachesOnlyTheItemOfItsKey) {
  FetchRecorder fetch;
  downloading << QStringLiteral("video-key-1");
  auto item = makeItem(video(false));
  Video otherVideo = video(false);
  // The second item differs from the first in its key alone, so a report matched by anything else
  // would show up in both.
  otherVideo.payload.insert(QStringLiteral("video_key"), QStringLiteral("video-key-2"));
  auto other = makeItem(otherVideo);
  item->mediaView();
  item->reloadView();
  other->mediaView();
  other->reloadView();
  // Work queued by the set-up runs out before the spies are attached; otherwise its repaint
  // requests would be counted as answers to the report.
  testsupport::drain();
  QSignalSpy repaints(item.get(), &IMMessageItem::needsDisplay);
  QSignalSpy otherRepaints(other.get(), &IMMessageItem::needsDisplay);

  postProgress(kDownload, QStringLiteral("download_key"), QStringLiteral("video-key-1"), 0.42);
  testsupport::drain();
  EXPECT_EQ(item->parts()->progressLabel.text, QStringLiteral("42%/"));
  EXPECT_EQ(item->parts()->fileSizeLabel.text, QStringLiteral("12.50 MB"));
  EXPECT_GT(repaints.count(), 0);
  // The empty text together with a repaint count of zero shows that the report was dropped before
  // it touched the second item.
  EXPECT_EQ(other->parts()->progressLabel.text, QString());
  EXPECT_EQ(otherRepaints.count(), 0);

  // Another video's progress, and an upload key equal to this video's key, leave it alone.
  const int before = repaints.count();
  postProgress(kDownload, QStringLiteral("download_key"), QStringLiteral("video-key-9"), 0.9);
  postProgress(kUpload, QStringLiteral("upload_key"), QStringLiteral("other"), 0.9);
  testsupport::drain();
  EXPECT_EQ(item->parts()->progressLabel.text, QStringLiteral("42%/"));
  EXPECT_EQ(repaints.count(), before);

  // Once the download no longer runs, a late report empties the label.
  downloading.clear();
  // The key matches and the progress is 1.0, yet the expected text is empty and not "100%/": the
  // item goes by the list of running downloads, not by the report alone.
  postProgress(kDownload, QStringLiteral("download_key"), QStringLiteral("video-key-1"), 1.0);
  testsupport::drain();
  EXPECT_EQ(item->parts()->progressLabel.text, QString());
}

TEST_F(VideoItemTest, AProgressReportShowsTheAnimationOfADownloadStartedAfterTheLastReload) {
  FetchRecorder fetch;
  auto item = makeItem(video(false));
  // Without a size the percentage stands alone, hence "5%" below and not "5%/".
  item->fileSize = 0;
  item->mediaView();
  item->reloadView();
  ASSERT_EQ(shownState(*item), Shown::Idle);
  // The download starts with no reloadView after it, so the bubble still shows the download icon
  // when the report comes in. The report itself has to switch it to the animation.
  downloading << QStringLiteral("video-key-1");
  // Calls the handler directly, past the notification centre. The drain is still needed for the
  // queued part of the update.
  item->setDownloadProgressFromNotification(
      {kDownload, QVariantMap{{"download_key", "video-key-1"}, {"progress", 0.05}}, {}});
  testsupport::drain();
  EXPECT_EQ(shownState(*item), Shown::Transferring);
  EXPECT_TRUE(item->parts()->playIconImageView.hidden);
  EXPECT_EQ(item->parts()->progressLabel.text, QStringLiteral("5%"));
}

TEST_F(VideoItemTest, UploadProgressOfOwnVideoByItsUploadKey) {
  FetchRecorder fetch;
  // Status 1 shows an empty percentage, so the "60%/" further down can come only from the report.
  auto item = makeItem(video(true, 1));
  item->mediaView();
  item->reloadView();
  testsupport::drain();
  postProgress(kUpload, QStringLiteral("upload_key"), QStringLiteral("7-3"), 0.6);
  testsupport::drain();
  EXPECT_EQ(item->parts()->progressLabel.text, QStringLiteral("60%/"));
  // Notification objects that are not dictionaries, or lack the key, are ignored.
  platform::NotificationCenter::defaultCenter().post(kUpload, QStringLiteral("7-3"));
  // The dictionary carries 0.9 but no upload key. Had it been accepted, the label would read
  // "90%/".
  platform::NotificationCenter::defaultCenter().post(kUpload, QVariantMap{{"progress", 0.9}});
  testsupport::drain();
  EXPECT_EQ(item->parts()->progressLabel.text, QStringLiteral("60%/"));
}

TEST_F(VideoItemTest, ReportsAfterTheItemIsGoneAreDropped) {
  FetchRecorder fetch;
  auto item = makeItem(video(true, 1));
  item->mediaView();
  item->reloadView();
  // Leaves a step pending for an item that is destroyed on the next line. A drain in between would
  // run the step early and leave nothing to test.
  item->updateProgressViewProgress(0.3);  // queued
  item.reset();
  postProgress(kUpload, QStringLiteral("upload_key"), QStringLiteral("7-3"), 0.6);
  // Both the pending step and the report now have no item to reach. The queue has to run through
  // without either one touching the destroyed object.
  EXPECT_TRUE(testsupport::drain());
}

TEST_F(VideoItemTest, TheMaskedLayoutHasNoTransferState) {
  FetchRecorder fetch;
  auto item = makeItem(video(true, 2));
  // 40 * 86400 = 3456000 seconds back is old enough for the masked layout. The date is set before
  // mediaView, which builds the parts in one layout or the other.
  item->messageDate = now() - 40 * 86400.0;
  item->mediaView();
  // Stops here if the layout is the normal one, since the checks below are about the masked
  // layout.
  ASSERT_TRUE(item->parts()->masked);
  item->reloadView();
  // With status 2 the normal layout would read "50%/"; here neither the reload nor this direct
  // call may write a text.
  item->updateProgressViewProgress(0.5);
  testsupport::drain();
  EXPECT_TRUE(item->parts()->progressLabel.text.isEmpty());
  EXPECT_FALSE(item->mediaView()->isAnimating());
}

}  // namespace
