// A photo, a video converted to MP4 and a file go up from alice's account and come down on bob's
// through the emulator's storage, byte for byte; a storage host that starts failing on the way is
// left for the next one.
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "MessageRows.h"
#include "MessageTransferTestSupport.h"
#include "TestClips.h"

namespace {

using namespace messagetransfertest;
using filetransfertest::CallRecorder;

class MediaEndToEndTest : public MessageTransferTest {
 protected:
  void SetUp() override {
    MessageTransferTest::SetUp();
    if (HasFatalFailure()) return;
    settleStorageDomains();
    auto photos = publishedPhotos.callback();
    auto videoIds = publishedVideos.callback();
    auto fileRows = publishedFiles.callback();
    filetransfer::MediaPublisher oneToOne;
    oneToOne.sendPhotoMessageInfoByChat = [photos](const RowPtr& row) { photos(row); };
    oneToOne.sendVideoMessageInfoByChatID = [videoIds](qint64 id) { videoIds(id, false); };
    oneToOne.sendFileMessageInfoByChat = [fileRows](const RowPtr& row) { fileRows(row, false); };
    TransferHub::setOneToOnePublisher(oneToOne);
  }
  void TearDown() override {
    if (handler) handler->convertQueue()->sync([] {});
    MessageTransferTest::TearDown();
  }

  QString host(int i) const { return emulator->hosts().at(i); }

  // A JPEG of the signed-in account's media folder made as the sending path makes it.
  static QString jpegFile(const QImage& image, int sizeType) {
    const std::optional<QByteArray> jpeg = DNMRMediaFileManager::compressAndResizeImage(image, sizeType);
    EXPECT_TRUE(jpeg.has_value());
    return mediaFile(jpeg.value_or(QByteArray()), QStringLiteral(".jpg"));
  }
  static QImage picture() {
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter painter(&image);
    painter.fillRect(100, 100, 300, 200, Qt::yellow);
    return image;
  }
  // POSTs to the storage that stored a file (204), by host.
  QStringList storingHosts() {
    QStringList hosts;
    for (const QJsonValue& entry : storageLog()) {
      const QJsonObject e = entry.toObject();
      if (e.value("method").toString() == "POST" && e.value("status").toInt() == 204)
        hosts << e.value("host").toString();
    }
    return hosts;
  }
  // A message of alice's as bob's client stores it on arrival: the keys and the password, no files.
  static ChatPtr receivedByBob(int kind, const QJsonObject& sent, const QStringList& fields) {
    QJsonObject payload;
    for (const QString& field : fields) payload.insert(field, sent.value(field));
    payload.insert(QStringLiteral("zip_password"), sent.value(QStringLiteral("zip_password")));
    const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("alice"), ChatRoom::kTypePerson);
    EXPECT_TRUE(room);
    return messagerows::chat(room ? static_cast<int>(room->chatRoomId().value_or(0)) : 0)
        .sender(QStringLiteral("alice"))
        .kind(kind)
        .readCount(0)
        .fromDevice(0)
        .readToDeleteTime(0)
        .time(now())
        .text(MiscUtil::dictionaryToString(payload))
        .store();
  }

  CallRecorder<RowPtr> publishedPhotos;
};

TEST_F(MediaEndToEndTest, PhotoVideoAndFileArriveByteForByteOnAnotherAccount) {
  // --- alice sends ---
  QJsonObject photo{{"thumb_path", jpegFile(picture(), 1)},
                    {"image_path", jpegFile(picture(), 0)},
                    {"thumb_key", ""},
                    {"image_key", ""},
                    {"image_width", 900},
                    {"image_height", 600},
                    {"zip_password", "photo-pass-1"}};
  const ChatPtr photoRow = chatRow(2, 0, photo);
  handler->uploadPhotoByMessageModel(photoRow);
  ASSERT_TRUE(publishedPhotos.waitFor());
  photo = payloadOf(photoRow);
  EXPECT_EQ(statusOf(photoRow), 2);
  EXPECT_EQ(storingHosts(), QStringList({host(0), host(0)}));

  // From here on the first storage host fails.
  failHost(host(0), 503);

  const QString clip = testsupport::freshDir(QStringLiteral("clips")) + QStringLiteral("/picked.mp4");
  ASSERT_TRUE(testclips::writeClip(clip, {640, 360, 1.5, true, false}));
  const QImage frame = DNMRMediaFileManager::thumbnailImageFromURL(QUrl::fromLocalFile(clip));
  ASSERT_FALSE(frame.isNull());
  const ChatPtr videoRow = chatRow(6, 0,
                                   {{"oriPath", clip},
                                    {"thumb_path", jpegFile(frame, 1)},
                                    {"thumb_key", ""},
                                    {"video_key", ""},
                                    {"zip_password", "video-pass-2"}});
  handler->convertVideoChatToMp4File(videoRow);
  // The conversion ends in an upload whose storage POST fails: nothing is stored or published,
  // and the store moves on to the next host.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return statusOf(videoRow) == 1 && !handler->checkChatIsConverting(videoRow) &&
               api::DomainConfig::instance().awsS3ServerV2Domain() == host(1);
      },
      60000));
  drainQueue();
  EXPECT_EQ(publishedVideos.count(), 0);
  const QString mp4Name = payloadOf(videoRow).value("video_path").toString();
  ASSERT_TRUE(mp4Name.endsWith(".mp4"));
  EXPECT_GE(payloadOf(videoRow).value("video_duration").toInteger(), 1);

  // The user's resend goes to the next host and publishes.
  handler->uploadVideoByMessageModel(stored(videoRow));
  ASSERT_TRUE(publishedVideos.waitFor());
  EXPECT_EQ(statusOf(videoRow), 3);
  const QJsonObject video = payloadOf(videoRow);

  QByteArray document(300 * 1024, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(document.data()), document.size() / 4);
  const ChatPtr fileRow =
      chatRow(8, 0, {{"file_path", mediaFile(document, QString())}, {"file_key", ""}, {"zip_password", "file-pass-3"}});
  handler->uploadFileByMessageModel(fileRow);
  ASSERT_TRUE(publishedFiles.waitFor());
  const QJsonObject file = payloadOf(fileRow);
  EXPECT_EQ(storingHosts().mid(2), QStringList({host(1), host(1), host(1)}));

  const QByteArray sentImage = mediaContent(photo.value("image_path").toString());
  const QByteArray sentMp4 = mediaContent(mp4Name);
  ASSERT_FALSE(sentImage.isEmpty());
  ASSERT_FALSE(sentMp4.isEmpty());

  // The stored files can be forwarded on the service as they are.
  CallRecorder<qint64, std::optional<QJsonObject>> forwarded;
  handler->fileForward({photo.value("thumb_key").toString(), photo.value("image_key").toString(),
                        video.value("video_key").toString(), file.value("file_key").toString()},
                       forwarded.callback());
  ASSERT_TRUE(forwarded.waitFor());
  EXPECT_EQ(std::get<0>(forwarded.at(0)), 1);

  // --- bob receives ---
  signIn(QStringLiteral("bob"));
  const ChatPtr bobPhoto = receivedByBob(2, photo, {"thumb_key", "image_key", "image_width", "image_height"});
  CallRecorder<QString, qint64, QString> image;
  handler->downLoadPhotoByMessageModel(bobPhoto, nullptr, image.callback());
  ASSERT_TRUE(image.waitFor());
  EXPECT_EQ(std::get<1>(image.at(0)), 1) << std::get<2>(image.at(0)).toStdString();
  QFile imageFile(std::get<0>(image.at(0)));
  ASSERT_TRUE(imageFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(imageFile.readAll(), sentImage);

  const ChatPtr bobVideo = receivedByBob(6, video, {"thumb_key", "video_key", "video_duration", "video_size"});
  CallRecorder<> videoFailed;
  handler->downLoadVideoByMessageModel(bobVideo, nullptr, false, videoFailed.callback());
  ASSERT_TRUE(testsupport::spinUntil([&] { return payloadOf(bobVideo).contains("video_path"); }, 20000));
  EXPECT_EQ(mediaContent(payloadOf(bobVideo).value("video_path").toString()), sentMp4);
  EXPECT_EQ(videoFailed.count(), 0);

  const ChatPtr bobFile = receivedByBob(8, file, {"file_key"});
  CallRecorder<> fileFailed;
  CallRecorder<QString> fileStored;
  handler->downLoadFileByMessageModel(bobFile, nullptr, false, fileFailed.callback(), fileStored.callback());
  ASSERT_TRUE(fileStored.waitFor());
  QFile storedFile(std::get<0>(fileStored.at(0)));
  ASSERT_TRUE(storedFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(storedFile.readAll(), document);
  EXPECT_EQ(fileFailed.count(), 0);

  // Every download came from the host in use, never from the failing one.
  for (const QJsonValue& entry : storageLog()) {
    const QJsonObject e = entry.toObject();
    if (e.value("method").toString() == "GET") {
      EXPECT_EQ(e.value("host").toString(), host(1));
    }
  }
}

}  // namespace
