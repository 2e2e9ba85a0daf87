// Video messages through the transfer hub against the emulator's storage and alice's real rows:
// both archives uploaded, the status ladder, publishing and progress; the MP4 download with its
// window, expiry, repeats after network failures, and cancels.
#include <gtest/gtest.h>

#include "MessageTransferTestSupport.h"
#include "core/api/DomainConfig.h"
#include "platform/Reachability.h"

using namespace messagetransfertest;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

// Drives video uploads and downloads through the hub and checks each result from several sides:
// the stored row, the requests the emulator received, and the recorded callbacks. The upload tests
// build a payload from two media files, start the upload, wait for a publication and read the row
// back. The download tests derive from the same fixture, start from a received row and follow the
// count of row updates. The work finishes asynchronously, so a test first waits for the event it
// expects, then often settles, so that an unwanted extra event can show up before the counts are
// compared.
class VideoTransferTest : public MessageTransferTest {
 protected:
  QJsonObject videoPayload(const QByteArray& thumb, const QByteArray& video) {
    return {{"thumb_path", mediaFile(thumb, ".jpg")},
            {"video_path", mediaFile(video, ".mp4")},
            {"thumb_key", ""},
            {"video_key", ""},
            {"zip_password", kPassword}};
  }
  // Collects the repeats the hub schedules instead of waiting for them.
  std::shared_ptr<std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>>> captureSchedules() {
    // The list and its mutex are shared with the lambda, so the scheduler stays usable after this
    // function returns. A captured task runs when a test calls it, which lets the test choose the
    // moment of the repeat.
    auto scheduled = std::make_shared<std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>>>();
    auto mutex = std::make_shared<std::mutex>();
    handler->setRetryScheduler([scheduled, mutex](std::chrono::milliseconds delay, std::function<void()> task) {
      std::lock_guard lock(*mutex);
      scheduled->emplace_back(delay, std::move(task));
    });
    return scheduled;
  }
};

TEST_F(VideoTransferTest, BothArchivesUploadThenTheMessageIsPublishedOnceWithStatus3) {
  const QByteArray thumb("thumbnail jpeg");
  const QByteArray video = QByteArray("mp4-frames-").repeated(40000);
  const ChatPtr row = chatRow(Chat::kTypeVideo, 1, videoPayload(thumb, video));
  handler->uploadVideoByMessageModel(row);
  ASSERT_TRUE(publishedVideos.waitFor());
  settle();
  // The wait above ends at the first publication; a second one would arrive during the settling
  // and fail this count.
  ASSERT_EQ(publishedVideos.count(), 1);
  EXPECT_EQ(std::get<0>(publishedVideos.at(0)), *row->chatId());
  EXPECT_FALSE(std::get<1>(publishedVideos.at(0)));

  const QJsonObject payload = payloadOf(row);
  EXPECT_EQ(statusOf(row), 3);
  EXPECT_EQ(storedContent(payload.value("thumb_key").toString()), std::optional<QByteArray>(thumb));
  EXPECT_EQ(storedContent(payload.value("video_key").toString()), std::optional<QByteArray>(video));
  // One presign request serves both archives.
  EXPECT_EQ(presignRequests(), 1);

  // Progress of the MP4 part between 0.5 and 0.75 under the row's key, then exactly 1.0.
  const std::vector<Progress> progress = progressList();
  ASSERT_GE(progress.size(), 2u);
  // The last entry is left out because it must be exactly 1.0. The size check above guarantees at
  // least one earlier entry: with three entries, 0 and 1 are checked here and 2 below.
  for (size_t i = 0; i + 1 < progress.size(); ++i) {
    EXPECT_GE(progress[i].progress, 0.5f);
    EXPECT_LE(progress[i].progress, 0.75f);
  }
  EXPECT_EQ(progress.back().progress, 1.0f);
  for (const Progress& p : progress) EXPECT_EQ(p.uploadKey, row->uploadFileReuseKey());
  // A chat with id 7 in room 5 has the key 7-5; group rows use another form.
  EXPECT_EQ(row->uploadFileReuseKey(), QString("%1-%2").arg(*row->chatId()).arg(*row->chatroomId));
}

TEST_F(VideoTransferTest, AStoredThumbnailUploadsOnlyTheMp4) {
  QJsonObject payload = videoPayload("thumb", "video bytes");
  // A key that is already filled in marks the thumbnail as uploaded, even though its file is still
  // on disk. It must come through the upload unchanged.
  payload.insert("thumb_key", "earlier@v2");
  const ChatPtr row = chatRow(Chat::kTypeVideo, 2, payload);
  handler->uploadVideoByMessageModel(row);
  ASSERT_TRUE(publishedVideos.waitFor());
  const QJsonArray presigns = emulator->requests("/user_service/v3/");
  ASSERT_EQ(presigns.size(), 1);
  EXPECT_EQ(presigns.at(0).toObject().value("query").toObject().value("num").toString(), "1");
  const QJsonObject stored = payloadOf(row);
  EXPECT_EQ(stored.value("thumb_key").toString(), "earlier@v2");
  EXPECT_EQ(storedContent(stored.value("video_key").toString()), std::optional<QByteArray>("video bytes"));
  EXPECT_EQ(statusOf(row), 3);
  EXPECT_EQ(progressList().back().progress, 1.0f);
}

TEST_F(VideoTransferTest, RowsThatUploadNothing) {
  // Each case edits a fresh payload; the number is how many publications that case adds, not a
  // running total.
  const struct {
    const char* name;
    std::function<QJsonObject(QJsonObject)> change;
    int published;
  } cases[] = {
      // Both keys there: published at once, status untouched.
      {"both keys stored",
       [](QJsonObject p) {
         p.insert("thumb_key", "t@v2");
         p.insert("video_key", "v@v2");
         return p;
       },
       1},
      // The thumbnail cannot be packed: the MP4 goes nowhere either.
      {"thumbnail missing",
       [](QJsonObject p) {
         p.insert("thumb_path", "no-such-thumb.jpg");
         return p;
       },
       0},
      {"no video path",
       [](QJsonObject p) {
         p.insert("video_path", "");
         return p;
       },
       0},
  };
  // The recorder keeps counting across the cases, so the expected total is carried along: 1 after
  // the first case, and still 1 after the other two.
  int expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChatPtr row = chatRow(Chat::kTypeVideo, 1, c.change(videoPayload("t", "v")));
    // Snapshot of the stored text, so that any write to the payload, such as a single key, is
    // noticed.
    const QString before = stored(row)->text();
    handler->uploadVideoByMessageModel(row);
    drainQueue();
    expected += c.published;
    settle();
    EXPECT_EQ(publishedVideos.count(), expected);
    EXPECT_EQ(statusOf(row), 1);
    EXPECT_EQ(stored(row)->text(), before);
  }
  // Even the missing thumbnail is found before a presign request goes out.
  EXPECT_EQ(presignRequests(), 0);
}

TEST_F(VideoTransferTest, AGroupVideoIsPublishedThroughTheGroupManager) {
  const GroupChatPtr row = groupRow(GroupChat::kTypeVideo, 0, videoPayload("gt", "gv"));
  handler->uploadVideoByMessageModel(row);
  ASSERT_TRUE(publishedVideos.waitFor());
  EXPECT_TRUE(std::get<1>(publishedVideos.at(0)));
  EXPECT_EQ(std::get<0>(publishedVideos.at(0)), *row->chatId());
  EXPECT_EQ(statusOf(row), 3);
  // For a chat with id 7 this is 7-chatroom#41, so a group upload cannot share a key with a
  // one-to-one chat.
  EXPECT_EQ(progressList().back().uploadKey, QString("%1-chatroom#%2").arg(*row->chatId()).arg(41));
}

TEST_F(VideoTransferTest, AnUploadTimeoutRetriesAndMovesTheStoreOn) {
  auto scheduled = captureSchedules();
  // Read before the upload, because the failure changes this shared setting.
  const QString host = api::DomainConfig::instance().awsS3ServerV2Domain();
  emulator->respond({{"method", "GET"},
                     {"prefix", "/user_service/v3/file/presigned/"},
                     {"status", 503},
                     {"json", QJsonObject{{"status", 0}}}});
  const ChatPtr row = chatRow(Chat::kTypeVideo, 1, videoPayload("t", "v"));
  handler->uploadVideoByMessageModel(row);
  // The captured task is not run, so the retry stays in the waiting count instead of starting a
  // second upload.
  ASSERT_TRUE(testsupport::spinUntil([&] { return handler->waitingRetryCount() == 1; }, 20000));
  EXPECT_EQ(scheduled->size(), 1u);
  EXPECT_NE(api::DomainConfig::instance().awsS3ServerV2Domain(), host);
  // A waiting retry leaves the status where it was; the row is not marked as failed.
  EXPECT_EQ(statusOf(row), 1);
  EXPECT_EQ(publishedVideos.count(), 0);
}

class VideoDownloadTest : public VideoTransferTest {
 protected:
  // The row has no video_path, so a name found there later must come from the download.
  ChatPtr receivedVideo(const QString& key) {
    return chatRow(Chat::kTypeVideo, 4, {{"video_key", key}, {"thumb_key", "t@v2"}, {"zip_password", kPassword}});
  }
  // A first attempt opens the download window; a retry works only inside one that is already open.
  void download(const ChatPtr& row, bool isRetry, const CallRecorder<>& failed) {
    handler->downLoadVideoByMessageModel(row, nullptr, isRetry, failed.callback());
  }
  // The count grows over the whole test, so each later step waits for the next number.
  int changed(const ChatPtr& row) { return updates->count(*row->chatId(), 1); }
};

TEST_F(VideoDownloadTest, TheMp4IsStoredAndItsNameWritten) {
  const QByteArray video = QByteArray("downloaded mp4 ").repeated(5000);
  const ChatPtr row = receivedVideo(storeArchive(video));
  CallRecorder<> failed;
  download(row, false, failed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 1; }, 20000));
  const QString name = payloadOf(row).value("video_path").toString();
  EXPECT_TRUE(name.endsWith(".mp4"));
  // The row holds a bare file name, not a path.
  EXPECT_FALSE(name.contains('/'));
  EXPECT_EQ(mediaContent(name), video);
  settle();
  EXPECT_EQ(failed.count(), 0);
}

TEST_F(VideoDownloadTest, ARefusedVideoIsAlwaysExpired) {
  const QString key = storeArchive("gone");
  // The stored path lacks the key's last three characters: a key x@v2 is kept under file/x.
  expire("file/" + key.chopped(3));
  const ChatPtr row = receivedVideo(key);  // sent just now
  CallRecorder<> failed;
  download(row, false, failed);
  // The callback and the row update are awaited separately, so their order does not matter.
  ASSERT_TRUE(failed.waitFor());
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 1; }, 20000));
  EXPECT_EQ(payloadOf(row).value("expired").toInt(), 1);
  EXPECT_FALSE(payloadOf(row).contains("video_path"));
  // The window was forgotten: a repeat finds none and does nothing.
  download(row, true, failed);
  drainQueue();
  settle();
  EXPECT_EQ(downloadsOf(key), 1);
  EXPECT_EQ(failed.count(), 1);
}

TEST_F(VideoDownloadTest, ASecondRequestWhileDownloadingStartsNothing) {
  const QString key = storeArchive("slow");
  // The delay keeps the first download in flight while the second request is made.
  emulator->respond({{"method", "GET"}, {"path", "/file/" + key.chopped(3)}, {"status", 404}, {"delayMs", 4000}});
  const ChatPtr row = receivedVideo(key);
  CallRecorder<> failed;
  download(row, false, failed);
  // Without this wait the second request could come before the key is marked, and the test would
  // prove nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return handler->storage().checkKeyIsDownloading(key); }, 10000));
  download(row, false, failed);
  drainQueue();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !handler->storage().checkKeyIsDownloading(key); }, 20000));
  settle();
  EXPECT_EQ(downloadsOf(key), 1);
  // The delayed 404 ends without the failure callback, unlike an expired file.
  EXPECT_EQ(failed.count(), 0);
}

TEST_F(VideoDownloadTest, TheWindowClosesAfterSixteenMinutes) {
  QDateTime clock = QDateTime::currentDateTimeUtc();
  // The clock is captured by reference, so assigning to the variable moves the hub's time at once.
  filetransfer::messagetransfer::setClockForTesting([&clock] { return clock; });
  const QString key = storeArchive("windowed");
  const ChatPtr row = receivedVideo(key);
  CallRecorder<> failed;
  download(row, false, failed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 1; }, 20000));

  // Within the window a repeat downloads again.
  clock = clock.addSecs(15 * 60);
  download(row, true, failed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 2; }, 20000));
  EXPECT_EQ(downloadsOf(key), 2);

  // At 16 minutes: no download, the row is shown again and the window forgotten.
  clock = clock.addSecs(60);
  // Now exactly 960 seconds after the first attempt, so the limit itself already counts as closed.
  // The repeat at 900 seconds did not restart the window, or this one would still download.
  download(row, true, failed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 3; }, 20000));
  download(row, true, failed);
  drainQueue();
  settle();
  EXPECT_EQ(downloadsOf(key), 2);
  // The second late retry found no window, so it did not even refresh the row.
  EXPECT_EQ(changed(row), 3);

  // The next first attempt opens a new window.
  download(row, false, failed);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 4; }, 20000));
  EXPECT_EQ(downloadsOf(key), 3);
  EXPECT_EQ(failed.count(), 0);
}

TEST_F(VideoDownloadTest, NoNetworkSchedulesExactlyOneRepeatAfterTenSeconds) {
  auto scheduled = captureSchedules();
  const QString key = storeArchive("offline first");
  const ChatPtr row = receivedVideo(key);
  CallRecorder<> failed;
  platform::Reachability::instance().updateReachable(false);
  download(row, false, failed);
  // The result is kept rather than asserted here, because an assertion would leave the test while
  // the shared reachability is still off.
  const bool repeated = testsupport::spinUntil([&] { return !scheduled->empty(); }, 20000);
  platform::Reachability::instance().updateReachable(true);
  ASSERT_TRUE(repeated);
  settle();
  ASSERT_EQ(scheduled->size(), 1u);
  EXPECT_EQ(scheduled->at(0).first, std::chrono::seconds(10));
  EXPECT_EQ(failed.count(), 0);

  // The repeat (a retry inside the open window) downloads.
  scheduled->at(0).second();
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 1; }, 20000));
  EXPECT_EQ(mediaContent(payloadOf(row).value("video_path").toString()), "offline first");
  // A repeat that succeeds schedules no further one.
  EXPECT_EQ(scheduled->size(), 1u);
}

TEST_F(VideoDownloadTest, CancellingStopsTheDownloadAndForgetsTheWindow) {
  const QString key = storeArchive("cancelled");
  emulator->respond({{"method", "GET"}, {"path", "/file/" + key.chopped(3)}, {"status", 404}, {"delayMs", 4000}});
  const ChatPtr row = receivedVideo(key);
  CallRecorder<> failed;
  download(row, false, failed);
  // Waiting for the request to reach the emulator makes sure the cancel hits a running transfer.
  ASSERT_TRUE(testsupport::spinUntil([&] { return downloadsOf(key) == 1; }, 10000));
  handler->cancelDownloadVideoByMessageModel(row);
  // The mark is gone as soon as the cancel returns, so no wait is needed.
  EXPECT_FALSE(handler->storage().checkKeyIsDownloading(key));
  // A retry finds no window.
  download(row, true, failed);
  drainQueue();
  settle();
  // A cancel is silent: it neither updates the row nor reports a failure.
  EXPECT_EQ(changed(row), 0);
  EXPECT_EQ(failed.count(), 0);
  EXPECT_EQ(downloadsOf(key), 1);
  // A first attempt opens a new one and stores the file.
  download(row, false, failed);
  // The delayed 404 was used up by the cancelled request, so this one gets the real file.
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed(row) == 1; }, 20000));
  EXPECT_EQ(mediaContent(payloadOf(row).value("video_path").toString()), "cancelled");
}

}  // namespace
