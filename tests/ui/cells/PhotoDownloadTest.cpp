// The photo and album items fetching through the signed-in account's real download servicer
// against the emulator's file storage: the thumbnail is unpacked, stored in the media folder,
// shown on the GUI thread and kept in the memory cache under the name written to the row.
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QUuid>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/FileTransferTestSupport.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMMessagePhotoItem.h"

namespace {

const QString kPassword = QStringLiteral("photo-zip-pass-77");

QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The buffer has to be open for writing before the image is saved into it. PNG is lossless, so
// size and colour survive the trip through the store and can be compared afterwards.
QByteArray pngOf(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Runs against alice's account: the servicer is installed before her system starts, and both the
// rows and the lookups below go through her database queue.
class PhotoDownloadTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the account would be started on a half-prepared fixture.
    if (HasFatalFailure()) return;
    // The media cache is a process-wide singleton. A picture left by an earlier test could
    // otherwise answer a load that is meant to reach the file store.
    DNMRMediaFileManager::instance().clearCache();
    filetransfer::DNMRIMDownloadFileServicer::install();
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
    ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(QStringLiteral("alice")));
  }
  void TearDown() override {
    DNMRMediaFileManager::instance().clearCache();
    FileTransferTest::TearDown();
  }
  // A packed picture in the file store; the key as a payload carries it.
  QString storePicture(const QByteArray& bytes) {
    const QString source = testsupport::writeFreshFile(QStringLiteral("photo"), QStringLiteral("p.png"), bytes);
    const auto archive = filetransfer::ZipPacking::zipFileToUploadData(source, kPassword);
    // This is EXPECT because ASSERT cannot be used in a function that returns a value. After a
    // failed packing an empty object is stored, and the test goes on to fail at its wait for the
    // picture.
    EXPECT_TRUE(archive.has_value());
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    putObject(QStringLiteral("file/") + name, archive.value_or(QByteArray()));
    // The object is stored under the bare name, while the returned key carries the suffix as well,
    // so the two strings differ on purpose.
    return name + QStringLiteral("@v2");
  }
  // The row has to exist in the database, not just in memory, since the test later reads it back
  // by its id to see what the servicer wrote.
  ChatPtr storedRow(const QJsonObject& payload) {
    auto chat = std::make_shared<Chat>();
    chat->sender = QStringLiteral("bob");
    chat->messageType = Chat::kTypeImage;
    chat->sendStatus = 3;
    chat->show = 1;
    chat->time = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    chat->setText(json(payload));
    // The flag is filled in by the lambda and read straight after the call, so this relies on
    // inDatabase finishing the work before it returns.
    bool created = false;
    DataBaseManager::instance()
        .getDBQueueWithAccountName(QStringLiteral("alice"))
        ->inDatabase([&](database::Connection& c) { created = chat->createWithDB(c); });
    EXPECT_TRUE(created);
    return chat;
  }
};

TEST_F(PhotoDownloadTest, ThumbnailsComeFromTheAccountsDownloadServicer) {
  const QByteArray png = pngOf(QSize(320, 240), Qt::darkGreen);
  // With an empty thumb_path there is no local name to look up, which leaves the key and the
  // password as the way to the picture.
  const QJsonObject payload{{"thumb_path", ""}, {"thumb_key", storePicture(png)}, {"zip_password", kPassword}};
  auto photo = std::make_shared<IMMessagePhotoItem>();
  photo->mediaInfo = payload;
  photo->messageData = storedRow(payload);
  photo->messageDate = photo->messageData->time;
  // The announced size equals the stored picture's, which is why the completion is expected to
  // report false for a changed size.
  photo->setImageSize(QSizeF(320, 240));
  QList<bool> done;
  photo->imageLoadDone = [&done](const QImage&, bool sizeChanged) { done.append(sizeChanged); };
  photo->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !photo->image().isNull(); }, 20000));
  EXPECT_EQ(photo->image().size(), QSize(320, 240));
  // Comparing the whole list checks two things at once: the callback ran exactly once, and it
  // reported no size change.
  EXPECT_EQ(done, QList<bool>{false});
  // The servicer wrote the stored file's name into the stored row.
  ChatPtr stored;
  // The row is read afresh from the database instead of from photo->messageData, so the check
  // covers what was persisted and not just the object in memory.
  DataBaseManager::instance()
      .getDBQueueWithAccountName(QStringLiteral("alice"))
      ->inDatabase([&](database::Connection& c) { stored = Chat::readEvenHide(photo->messageData->chatId(), c); });
  ASSERT_TRUE(stored);
  // A row without a readable payload falls back to an empty object and so to an empty name, which
  // fails the next check instead of dereferencing nothing.
  const QString written = stored->txtDict().value_or(QJsonObject()).value(QStringLiteral("thumb_path")).toString();
  EXPECT_FALSE(written.isEmpty());
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(written).isNull());

  // An album photo takes the same road to its tile.
  const QJsonObject tilePayload{
      {"thumb_path", ""}, {"thumb_key", storePicture(pngOf(QSize(200, 200), Qt::blue))}, {"zip_password", kPassword}};
  // Unlike the photo above, this media gets no stored row of its own; its payload lives only in
  // the object handed to the album.
  auto media = std::make_shared<AlbumMedia>();
  media->albumMediaId = 1;
  media->messageType = Chat::kTypeImage;
  media->setText(json(tilePayload));
  media->time = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  auto album = std::make_shared<IMMessageAlbumItem>();
  album->medias = {media};
  album->mediaView();
  // The album holds one media, so index 0 is its tile. The tile's picture arrives asynchronously
  // and has to be waited for.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !album->cacheMediaViews()[0]->cacheImage().isNull(); }, 20000));
  EXPECT_EQ(album->cacheMediaViews()[0]->cacheImage().size(), QSize(200, 200));
}

}  // namespace
