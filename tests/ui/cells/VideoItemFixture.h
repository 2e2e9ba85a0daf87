#pragma once
// What the video item tests share: video records (own, sent from this device, or received), an
// item made the way the chat views make it, a recording stand-in for the thumbnail download and
// for the hub's running-download check, and thumbnails on disk and in the image cache.
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <memory>

#include "CellTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/MiscUtil.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVideoItemView.h"

namespace videotest {

inline const QString kPeer = QStringLiteral("video.peer");

inline double now() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// A test picture: a two-colour diagonal so a stretched or missing thumbnail shows.
inline QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(0x3D, 0x7E, 0xA6));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF2, 0xB1, 0x34));
  painter.drawEllipse(QRectF(width * 0.55, height * 0.1, width * 0.3, width * 0.3));
  painter.setBrush(QColor(0x2E, 0x5E, 0x3A));
  painter.drawPolygon(QPolygonF({QPointF(0, height), QPointF(width * 0.45, height * 0.45), QPointF(width, height)}));
  return image;
}

inline QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A file of the name in the signed-in account's media folder.
inline void putMediaFile(const QString& name, const QByteArray& data) {
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(DNMRMediaFileManager::instance().saveData(data, path));
}

struct Video {
  ChatPtr chat;
  QJsonObject payload;
};

inline QString thumbName(const Video& v) {
  return v.payload.value(QStringLiteral("thumb_path")).toString();
}

// A video message: own and sent from this device (at `status`, now) or received from the peer.
// The thumbnail's name is new for every video unless given (the media folder outlives a test).
inline Video video(bool own, int status = 4, QString thumbName = QString()) {
  static int made = 0;
  if (thumbName.isEmpty()) thumbName = QStringLiteral("thumb-%1.jpg").arg(++made);
  QJsonObject payload{{"thumb_path", thumbName},
                      {"thumb_key", QStringLiteral("thumbs/one")},
                      {"video_key", QStringLiteral("video-key-1")},
                      {"video_duration", 754},
                      {"video_size", 13107200}};
  auto chat = celltest::record<Chat>(Chat::kTypeVideo, own ? celltest::kLogin : kPeer, celltest::json(payload));
  chat->setID(7);
  chat->chatroomId = 3;
  chat->sendStatus = status;
  chat->fromDevice = own ? 1 : 0;
  chat->time = now();
  return {chat, payload};
}

// Records the thumbnail downloads asked for; the test answers them.
struct FetchRecorder {
  QList<std::shared_ptr<MessageProtocol>> asked;
  QList<IMMessageVideoItem::ThumbCompletion> completions;
  FetchRecorder() {
    IMMessageVideoItem::setThumbFetchForTesting(
        [this](const std::shared_ptr<MessageProtocol>& message, IMMessageVideoItem::ThumbCompletion completion) {
          asked.append(message);
          completions.append(std::move(completion));
        });
  }
  ~FetchRecorder() { IMMessageVideoItem::setThumbFetchForTesting({}); }
};

class VideoItemTest : public celltest::CellTest {
 protected:
  void SetUp() override {
    CellTest::SetUp();
    DNMRMediaFileManager::instance().clearCache();
    IMMessageVideoItem::setDownloadCheckForTesting([this](const QString& key) { return downloading.contains(key); });
  }
  void TearDown() override {
    IMMessageVideoItem::setDownloadCheckForTesting({});
    DNMRMediaFileManager::instance().clearCache();
    CellTest::TearDown();
  }

  // What the chat views give a video row's item, in their order.
  std::shared_ptr<IMMessageVideoItem> makeItem(const Video& v, std::optional<QSizeF> size = QSizeF(1280, 720)) {
    auto item = std::make_shared<IMMessageVideoItem>();
    item->mediaInfo = v.payload;
    item->messageData = v.chat;
    item->messageDate = v.chat->time;
    item->videoDuration = v.payload.value(QStringLiteral("video_duration")).toInt();
    item->fileSize = static_cast<qint64>(v.payload.value(QStringLiteral("video_size")).toDouble());
    if (size) item->imageSize = *size;
    item->senderId = celltest::kLogin;
    item->appliesMediaViewMaskAsOutgoing = v.chat->sender == celltest::kLogin;
    item->imageLoadDone = [this](const QImage& image, bool changed) { loads.append({image, changed}); };
    return item;
  }

  QStringList downloading;
  struct Load {
    QImage image;
    bool sizeChanged = false;
  };
  QList<Load> loads;
};

}  // namespace videotest
