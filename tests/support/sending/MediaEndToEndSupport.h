#pragma once
// Media between clients on the emulator, one-to-one or in groups: the files a sender stores, and
// a receiver fetching thumbnails, images, GIFs, videos and files like the chat view does and
// comparing them, byte for byte, with what the sender stored.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <atomic>
#include <mutex>

#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace mediatest {

using RowPtr = std::shared_ptr<MessageProtocol>;
using Hub = filetransfer::DataTransferHandler;
using Downloads = filetransfer::DNMRIMDownloadFileServicer;

inline QString digestOf(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}
inline QString fileDigest(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? digestOf(file.readAll()) : QString();
}
// Digest of a file of the signed-in account's media folder; null for an empty name or no file.
inline QString mediaDigest(const QString& name) {
  return name.isEmpty() ? QString() : fileDigest(DNMRMediaFileManager::getFilePathByFileName(name));
}
inline QString mediaFolder() {
  return QFileInfo(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe"))).absolutePath();
}
inline QJsonObject textOf(const RowPtr& row) {
  return row ? row->txtDict().value_or(QJsonObject()) : QJsonObject();
}
inline QString field(const RowPtr& row, const char* key) {
  return textOf(row).value(QLatin1String(key)).toString();
}

// The file content alice's file send reads.
inline QByteArray fileContent() {
  QByteArray data;
  for (int i = 0; i < 4000; ++i) data += QByteArray::number(i * 7919) + ' ';
  return data;
}
inline QByteArray gifContent() {
  // Not decoded by anybody: the GIF travels as bytes.
  return QByteArray("GIF89a") + QByteArray(3000, '\x2a') + QByteArray(";");
}
inline QByteArray voiceContent() {
  QByteArray data;
  for (int i = 0; i < 6000; ++i) data.append(static_cast<char>((i * 37) % 251));
  return data;
}
// A voice note as the phone clients send one (this client records none): its file written to the
// media folder and its archive stored through a presigned form. Answers the row's media info;
// empty when the upload failed.
inline QJsonObject uploadVoiceNote() {
  const QString name = DNMRMediaFileManager::createRadonFileName();
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(voiceContent(), path));
  const QString password = QStringLiteral("voice-pass-5");
  const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(path, password);
  EXPECT_TRUE(archive.has_value());
  const auto hub = Hub::hubHandler();
  EXPECT_TRUE(hub);
  if (!archive || !hub) return {};
  auto object = std::make_shared<filetransfer::UploadObject>();
  object->fileData = *archive;
  object->fields = QStringLiteral("voice_key");
  object->fileName = name;
  object->mime = QStringLiteral("audio/mp4");
  auto key = std::make_shared<QString>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  hub->uploadByFileDict({{QStringLiteral("voice_key"), object}}, QStringLiteral("file"), QStringLiteral("@v2"),
                        [key, done](qint64 code, const std::optional<QList<filetransfer::UploadObjectPtr>>& objects) {
                          if (code == 1 && objects && !objects->isEmpty()) *key = objects->first()->s3Key;
                          *done = true;
                        });
  EXPECT_TRUE(testsupport::spinUntil([&] { return done->load(); }, 30000));
  EXPECT_FALSE(key->isEmpty());
  if (key->isEmpty()) return {};
  return QJsonObject{{"voice_path", name}, {"voice_key", *key}, {"voice_duration", 2}, {"zip_password", password}};
}
inline QImage picture(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  for (int y = 0; y < height; y += 16)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
  return image;
}

// What every client of these tests has besides text: the transfer hub and the download servicer.
inline void installMedia() {
  Hub::registerWithHub();
  Downloads::install();
}
inline QList<AlbumMediaPtr> albumItems(const QString& albumId) {
  QList<AlbumMediaPtr> items;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (queue)
    queue->inDatabase([&](database::Connection& db) { items = AlbumMedia::loadMediaByAlbumId(albumId, 1, db); });
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a->album_index.value_or(0) < b->album_index.value_or(0); });
  return items;
}
// The album's photos once all `count` of them are at `status`; none (and a failure) otherwise.
inline QList<AlbumMediaPtr> waitForAlbumItems(const QString& albumId, int count, int status) {
  QList<AlbumMediaPtr> items;
  const bool reached = testsupport::spinUntil(
      [&] {
        items = albumItems(albumId);
        if (items.size() != count) return false;
        for (const auto& item : items)
          if (item->sendStatus.value_or(-100) != status) return false;
        return true;
      },
      60000);
  if (reached) return items;
  QStringList found;
  for (const auto& item : items) found << QString::number(item->sendStatus.value_or(-100));
  ADD_FAILURE() << "album items at status " << status << ": found [" << found.join(',').toStdString() << "]";
  return {};
}
// Single image rows: the plain photo and the GIF photo, told apart by the GIF's key.
template <typename Row>
std::pair<std::shared_ptr<Row>, std::shared_ptr<Row>> photoAndGif(const QList<std::shared_ptr<Row>>& images) {
  std::shared_ptr<Row> photo, gif;
  for (const auto& row : images) (textOf(row).contains("gif_key") ? gif : photo) = row;
  return {photo, gif};
}
// The row as stored now: a one-to-one or group row, or an album photo.
inline RowPtr reread(const RowPtr& row) {
  if (!row || !row->chatId()) return nullptr;
  if (std::dynamic_pointer_cast<AlbumMedia>(row)) return AlbumMedia::read(*row->chatId());
  if (std::dynamic_pointer_cast<GroupChat>(row)) return GroupChat::readEvenHide(row->chatId());
  return Chat::readEvenHide(*row->chatId());
}
// ---- the receiving side fetches like the chat view does ----

inline std::shared_ptr<Downloads> downloadServicer() {
  return std::dynamic_pointer_cast<Downloads>(DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
      LoginManager::instance().loginAccountName()));
}

// What a download's completion reported, from whichever thread it ran on.
struct Fetched {
  std::mutex mutex;
  bool done = false;
  int state = -1;
  QByteArray data;
  QString path;

  void finish(int endState, const QString& endPath = {}, const QByteArray& endData = {}) {
    std::lock_guard lock(mutex);
    state = endState;
    path = endPath;
    data = endData;
    done = true;
  }
  bool waitDone() {
    return testsupport::spinUntil(
        [&] {
          std::lock_guard lock(mutex);
          return done;
        },
        30000);
  }
};

// A thumbnail (image, album photo or video row) or a GIF, through the download servicer: the
// unzipped bytes once the row names the stored file.
inline std::optional<QByteArray> fetchSmall(const RowPtr& row, const char* what) {
  const auto servicer = downloadServicer();
  EXPECT_TRUE(servicer);
  if (!servicer) return std::nullopt;
  auto fetched = std::make_shared<Fetched>();
  const Downloads::MediaCompletion done = [fetched](const std::optional<QByteArray>& data, int state, const QString&) {
    fetched->finish(state, QString(), data.value_or(QByteArray()));
  };
  const QString kind = QLatin1String(what);
  if (kind == QLatin1String("gif")) {
    servicer->downLoadGIFPhotoByMessageModel(row, nullptr, done);
  } else if (row->messageType == Chat::kTypeVideo) {
    servicer->downLoadVideoThumbPhotoByMessageModel(row, done);
  } else {
    servicer->downLoadThumbPhotoByMessageModel(row, done);
  }
  EXPECT_TRUE(fetched->waitDone()) << what << " download ended";
  std::lock_guard lock(fetched->mutex);
  EXPECT_EQ(fetched->state, Downloads::kStateSuccess) << what;
  if (fetched->state != Downloads::kStateSuccess) return std::nullopt;
  return fetched->data;
}

// The full image of an image row or album photo, through the transfer hub: the stored path.
inline QString fetchImage(const RowPtr& row) {
  auto fetched = std::make_shared<Fetched>();
  Hub::hubHandler()->downLoadPhotoByMessageModel(
      row, nullptr,
      [fetched](const QString& path, qint64 state, const QString&) { fetched->finish(int(state), path); });
  EXPECT_TRUE(fetched->waitDone());
  std::lock_guard lock(fetched->mutex);
  EXPECT_EQ(fetched->state, 1) << "full image";
  return fetched->path;
}

inline QString fetchFile(const RowPtr& row) {
  auto fetched = std::make_shared<Fetched>();
  Hub::hubHandler()->downLoadFileByMessageModel(
      row, nullptr, false, [fetched] { fetched->finish(0); },
      [fetched](const QString& path) { fetched->finish(1, path); });
  EXPECT_TRUE(fetched->waitDone());
  std::lock_guard lock(fetched->mutex);
  EXPECT_EQ(fetched->state, 1) << "file download";
  return fetched->path;
}

// The video is stored into the row ("video_path"); answers its name.
inline QString fetchVideo(const RowPtr& row) {
  auto failed = std::make_shared<std::atomic<bool>>(false);
  Hub::hubHandler()->downLoadVideoByMessageModel(row, nullptr, false, [failed] { *failed = true; });
  QString name;
  testsupport::spinUntil(
      [&] {
        name = field(reread(row), "video_path");
        return *failed || (!name.isEmpty() && !mediaDigest(name).isEmpty());
      },
      30000);
  EXPECT_FALSE(*failed) << "video download";
  EXPECT_FALSE(name.isEmpty()) << "the row names the stored video";
  return name;
}

// Thumbnail and full image (and GIF) of a received image row or album photo are the bytes the
// sender stored, and land in this account's media folder under the names the row now holds.
inline void expectImageArrives(const RowPtr& row, const QJsonObject& expected, const QString& what) {
  SCOPED_TRACE(what.toStdString());
  ASSERT_TRUE(row);
  EXPECT_TRUE(field(row, "thumb_path").isEmpty()) << "nothing fetched before the view asks";
  const auto thumb = fetchSmall(row, "thumb");
  ASSERT_TRUE(thumb);
  EXPECT_EQ(digestOf(*thumb), expected.value("thumb").toString());
  EXPECT_EQ(mediaDigest(field(reread(row), "thumb_path")), expected.value("thumb").toString());

  const QString image = fetchImage(reread(row));
  EXPECT_EQ(QFileInfo(image).absolutePath(), mediaFolder());
  EXPECT_EQ(fileDigest(image), expected.value("image").toString());

  if (expected.contains("gif")) {
    const auto gif = fetchSmall(reread(row), "gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(digestOf(*gif), expected.value("gif").toString());
    EXPECT_EQ(mediaDigest(field(reread(row), "gif_path")), expected.value("gif").toString());
  }
}

inline void expectVideoArrives(const RowPtr& row, const QJsonObject& expected) {
  SCOPED_TRACE("video");
  ASSERT_TRUE(row);
  const auto thumb = fetchSmall(row, "thumb");
  ASSERT_TRUE(thumb);
  EXPECT_EQ(digestOf(*thumb), expected.value("thumb").toString());
  const QString video = fetchVideo(reread(row));
  EXPECT_EQ(mediaDigest(video), expected.value("video").toString());
  EXPECT_EQ(textOf(reread(row)).value("video_size").toInteger(), expected.value("videoSize").toInteger());
}

inline void expectFileArrives(const RowPtr& row, const QJsonObject& expected) {
  SCOPED_TRACE("file");
  ASSERT_TRUE(row);
  EXPECT_EQ(field(row, "file_name"), expected.value("name").toString());
  const QString path = fetchFile(row);
  EXPECT_EQ(QFileInfo(path).absolutePath(), mediaFolder());
  EXPECT_EQ(fileDigest(path), expected.value("file").toString());
}
// Digests of the files alice's own row names (the ones she zipped and uploaded).
inline QJsonObject imageDigests(const RowPtr& row) {
  QJsonObject out{{"thumb", mediaDigest(field(row, "thumb_path"))}, {"image", mediaDigest(field(row, "image_path"))}};
  if (!field(row, "gif_path").isEmpty()) out.insert("gif", mediaDigest(field(row, "gif_path")));
  return out;
}

}  // namespace mediatest
