// Renderings of video rows in both directions: thumbnail loading, shown with duration and size,
// uploading at 0, 50 and 75 %, downloading with progress, a failed upload, expired, forwarded.
#include <gtest/gtest.h>

#include "MediaRowStrip.h"
#include "VideoItemFixture.h"
#include "core/foundation/NotificationNames.h"

using namespace videotest;
using cells::CellKind;

namespace {

class VideoItemSnapshotTest : public VideoItemTest {
 protected:
  struct Row {
    IMMessageUIModelPtr model;
    std::shared_ptr<IMMessageVideoItem> item;
  };
  Row row(const Video& v, bool withThumbnail, std::optional<QSizeF> size = QSizeF(1280, 720)) {
    if (withThumbnail) {
      const QSizeF s = size.value_or(QSizeF(1280, 720));
      DNMRMediaFileManager::instance().storeImage(picture(int(s.width() / 4), int(s.height() / 4)), thumbName(v));
    }
    auto item = makeItem(v, size);
    if (withThumbnail) item->imageSize = item->imageSize / 4;
    auto m = celltest::model(v.chat, QStringLiteral("Ann"));
    m->item = item;
    return {m, item};
  }
  IMTableCellView* add(mediarows::RowStrip& strip, const Row& r) {
    const bool out = r.model->sender == celltest::kLogin;
    const CellRoomInfo room = celltest::roomWith(celltest::contact(2, kPeer, QStringLiteral("Ann")));
    return strip.add(host, delegate, out ? CellKind::CustomOutgoing : CellKind::CustomIncoming, r.model, room);
  }
};

TEST_F(VideoItemSnapshotTest, TransferStates) {
  FetchRecorder fetch;
  mediarows::RowStrip strip;
  // The thumbnail still loading, then shown with duration and size.
  add(strip, row(video(false), false, std::nullopt));
  add(strip, row(video(true, 4), false, std::nullopt));
  add(strip, row(video(false), true));
  // Outgoing: the upload steps.
  for (int status : {0, 2, 3}) add(strip, row(video(true, status), true));
  // Incoming, downloading: the percentage arrives by notification.
  Video received = video(false);
  received.payload.insert(QStringLiteral("video_key"), QStringLiteral("video-key-dl"));
  downloading << QStringLiteral("video-key-dl");
  Row downloadingRow = row(received, true, QSizeF(720, 1280));
  add(strip, downloadingRow);
  testsupport::drain();
  platform::NotificationCenter::defaultCenter().post(
      foundation::kVideoDownloadProgressNotification,
      QVariantMap{{QStringLiteral("download_key"), QStringLiteral("video-key-dl")},
                  {QStringLiteral("progress"), 0.42}});
  // Outgoing: a failed upload, and one that has been sent.
  add(strip, row(video(true, 404), true));
  Video sent = video(true, 4);
  Row sentRow = row(sent, true, QSizeF(1080, 1080));
  sentRow.item->fileURL = QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mp4"));
  add(strip, sentRow);
  testsupport::drain();
  EXPECT_EQ(downloadingRow.item->parts()->progressLabel.text, QStringLiteral("42%/"));
  EXPECT_FALSE(strip.save(QStringLiteral("VideoItem_transfer")).isNull());
}

TEST_F(VideoItemSnapshotTest, ExpiredAndForwarded) {
  FetchRecorder fetch;
  mediarows::RowStrip strip;
  for (bool out : {false, true}) {
    // Expired: too old to fetch.
    Row expired = row(video(out), false);
    expired.item->messageDate = now() - 40 * 86400.0;
    add(strip, expired);
    // An own upload that has been sending for too long.
    if (out) {
      Video stuck = video(true, 2);
      stuck.chat->time = now() - 600;
      add(strip, row(stuck, true));
    }
    // A local thumbnail of an expired message.
    Video marked = video(out);
    marked.payload.insert(QStringLiteral("expired"), 1);
    Row maskedRow = row(marked, true);
    maskedRow.item->maskType = 2;
    add(strip, maskedRow);
    // Forwarded, with a long line cut before the right edge.
    Row forwarded = row(video(out), true);
    RichText line;
    RichTextRun run;
    run.text = out ? QStringLiteral("Forwarded from Maximilian Alexander von Hohenberg-Strelitz")
                   : QStringLiteral("Forwarded from دانا 李小龍 🎉");
    line.runs.append(run);
    forwarded.item->forwardDisplayString = line;
    add(strip, forwarded);
  }
  testsupport::drain();
  EXPECT_FALSE(strip.save(QStringLiteral("VideoItem_expired_forwarded")).isNull());
}

}  // namespace
