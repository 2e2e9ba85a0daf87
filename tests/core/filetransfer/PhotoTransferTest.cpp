// Image messages and album photos against the emulator's storage and alice's account database:
// the files that have no key are zipped and uploaded, their keys written back, the row handed to
// its sending manager once; failures retry or stop by their code; the full image is fetched,
// unpacked and saved on demand.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>
#include <atomic>
#include <thread>

#include "FileTransferTestSupport.h"
#include "MessageRows.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"

using TransferHub = filetransfer::DataTransferHandler;
using filetransfertest::CallRecorder;
using filetransfertest::settle;
using RowPtr = TransferHub::RowPtr;

namespace {

const QString kAccount = QStringLiteral("alice");
const QString kPeer = QStringLiteral("bob");
const QString kPassword = QStringLiteral("photo-zip-pass-7f3a");
constexpr int kGroupId = 77;

QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString freshName(const QString& extension) {
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

double now() {
  return double(QDateTime::currentSecsSinceEpoch());
}

using PhotoRecorder = CallRecorder<QString, qint64, QString>;

class PhotoTransferTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    // The hub the message hub hands out: retries go to it.
    TransferHub::registerWithHub();
    hub = TransferHub::hubHandler();
    ASSERT_TRUE(hub);
    hub->clearUploadTimoutRetryCache();
    hub->setRetryScheduler([this](std::chrono::milliseconds delay, std::function<void()> task) {
      std::lock_guard lock(retryMutex);
      retries.emplace_back(delay, std::move(task));
    });
    auto oneRow = publishedRows.callback();
    auto oneAlbum = publishedAlbums.callback();
    auto groupRow = groupRows.callback();
    auto groupAlbum = groupAlbums.callback();
    filetransfer::MediaPublisher oneToOne;
    oneToOne.sendPhotoMessageInfoByChat = [oneRow](const RowPtr& row) { oneRow(row); };
    oneToOne.sendAlbumMediaMessageInfoByAlbumeMediaId = [oneAlbum](qint64 id) { oneAlbum(id); };
    filetransfer::MediaPublisher group;
    group.sendPhotoMessageInfoByChat = [groupRow](const RowPtr& row) { groupRow(row); };
    group.sendAlbumMediaMessageInfoByAlbumeMediaId = [groupAlbum](qint64 id) { groupAlbum(id); };
    TransferHub::setOneToOnePublisher(oneToOne);
    TransferHub::setGroupPublisher(group);

    auto contact = std::make_shared<Contact>();
    contact->accountName = kPeer;
    contact->displayName = QStringLiteral("Bob");
    ASSERT_TRUE(contact->create());
    const ChatRoomPtr room = ChatRoom::getOrCreateChatRoomByAccountName(kPeer, ChatRoom::kTypePerson);
    ASSERT_TRUE(room && room->chatRoomId());
    roomId = int(*room->chatRoomId());
  }
  void TearDown() override {
    TransferHub::setOneToOnePublisher({});
    TransferHub::setGroupPublisher({});
    if (hub) {
      hub->clearUploadTimoutRetryCache();
      hub->setRetryScheduler(nullptr);
    }
    FileTransferTest::TearDown();
  }

  std::shared_ptr<database::DatabaseQueue> db() {
    return DataBaseManager::instance().getDBQueueWithAccountName(kAccount);
  }

  // A file of alice's media folder; answers its name.
  QString mediaFile(const QByteArray& content, const QString& extension = QStringLiteral(".jpg")) {
    const QString name = freshName(extension);
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name, kAccount));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return name;
  }
  QByteArray readMedia(const QString& name) {
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name, kAccount));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The payload of a freshly picked photo: both files saved, no keys yet.
  QJsonObject photoPayload(const QByteArray& thumb = "thumb-bytes", const QByteArray& image = "full-image-bytes") {
    return {{"thumb_path", mediaFile(thumb)},
            {"image_path", mediaFile(image)},
            {"thumb_key", ""},
            {"image_key", ""},
            {"zip_password", kPassword},
            {"image_width", 640},
            {"msg", "caption"}};
  }

  // An own unread photo of alice's from this device.
  template <typename Record>
  messagerows::MessageRow<Record> photo(int room, const QJsonObject& payload, int status, double time) {
    return messagerows::MessageRow<Record>(room)
        .sender(kAccount)
        .kind(2)
        .status(status)
        .readCount(0)
        .time(time)
        .fromDevice(1)
        .text(json(payload));
  }
  ChatPtr chatRow(const QJsonObject& payload, int status = 0, std::optional<double> time = std::nullopt) {
    return photo<Chat>(roomId, payload, status, time.value_or(now())).store();
  }
  GroupChatPtr groupRow(const QJsonObject& payload) {
    const GroupChatPtr row = photo<GroupChat>(kGroupId, payload, 0, now()).build();
    bool created = false;
    db()->inDatabase([&](database::Connection& c) { created = row->createWithDB(c); });
    EXPECT_TRUE(created);
    return row;
  }
  AlbumMediaPtr albumRow(const QJsonObject& payload, bool isGroup) {
    auto row = AlbumMedia::createMedia(payload, 2, isGroup ? kGroupId : roomId, kAccount, 0,
                                       QStringLiteral("album-") + freshName(""), 0, isGroup);
    row->time = now();
    bool created = false;
    db()->inDatabase([&](database::Connection& c) { created = row->createWithDB(c); });
    EXPECT_TRUE(created);
    return row;
  }

  // The stored row of any of the three classes, hidden or not; null when it is gone.
  RowPtr stored(const RowPtr& row) {
    RowPtr found;
    db()->inDatabase([&](database::Connection& c) {
      if (std::dynamic_pointer_cast<GroupChat>(row))
        found = GroupChat::readEvenHide(row->chatId(), c);
      else if (std::dynamic_pointer_cast<Chat>(row))
        found = Chat::readEvenHide(row->chatId(), c);
      else
        found = AlbumMedia::read(*row->chatId(), c);
    });
    return found;
  }
  QJsonObject storedPayload(const RowPtr& row) {
    const RowPtr found = stored(row);
    return found ? found->txtDict().value_or(QJsonObject()) : QJsonObject();
  }
  std::optional<int> storedStatus(const RowPtr& row) {
    const RowPtr found = stored(row);
    return found ? found->sendStatus : std::nullopt;
  }

  // The file inside the archive stored under a v2 key.
  std::optional<QByteArray> uploadedContent(const QString& key) {
    if (!key.endsWith("@v2")) return std::nullopt;
    const std::optional<QByteArray> archive = storedObject("file/" + key.chopped(3));
    if (!archive) return std::nullopt;
    return filetransfer::ZipPacking::unzipData(*archive, kPassword, filetransfer::archivecaps::kFile);
  }
  QJsonArray storagePosts() {
    QJsonArray posts;
    for (const QJsonValue& entry : storageLog())
      if (entry.toObject().value("method").toString() == "POST") posts.append(entry);
    return posts;
  }
  int presignRequests() { return int(emulator->requests("/user_service/v3/").size()); }
  int retryCount() {
    std::lock_guard lock(retryMutex);
    return int(retries.size());
  }
  // Waits until the hub's queue ran everything put on it so far.
  void drainHub() {
    ASSERT_TRUE(hub->internalQueue()->sync([] {}));
  }

  std::shared_ptr<TransferHub> hub;
  int roomId = 0;
  std::mutex retryMutex;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> retries;
  CallRecorder<RowPtr> publishedRows;
  CallRecorder<qint64> publishedAlbums;
  CallRecorder<RowPtr> groupRows;
  CallRecorder<qint64> groupAlbums;
};

TEST_F(PhotoTransferTest, TwoFilesAreUploadedWrittenAndPublishedOnce) {
  const QJsonObject payload = photoPayload("the thumbnail", "the full image");
  const ChatPtr row = chatRow(payload);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(publishedRows.waitFor());
  settle();
  EXPECT_EQ(publishedRows.count(), 1);
  EXPECT_EQ(groupRows.count(), 0);

  const QJsonObject written = storedPayload(row);
  EXPECT_EQ(storedStatus(row), std::optional<int>(2));
  EXPECT_EQ(uploadedContent(written.value("thumb_key").toString()), std::optional<QByteArray>("the thumbnail"));
  EXPECT_EQ(uploadedContent(written.value("image_key").toString()), std::optional<QByteArray>("the full image"));
  // Everything else of the payload passes through.
  for (const char* key : {"thumb_path", "image_path", "zip_password", "image_width", "msg"})
    EXPECT_EQ(written.value(key), payload.value(key)) << key;

  // The published row is the stored one, read again after the write.
  const auto published = std::dynamic_pointer_cast<Chat>(std::get<0>(publishedRows.at(0)));
  ASSERT_TRUE(published);
  EXPECT_EQ(published->chatId(), row->chatId());
  EXPECT_EQ(published->sendStatus, std::optional<int>(2));
  EXPECT_EQ(published->txtDict().value_or(QJsonObject()), written);

  // One presign for the batch; each file goes as JPEG under its own file name.
  EXPECT_EQ(presignRequests(), 1);
  for (const char* field : {"thumb_key", "image_key"}) {
    const QJsonObject object =
        emulator->control("storage.object", {{"key", "file/" + written.value(field).toString().chopped(3)}}).toObject();
    EXPECT_EQ(object.value("contentType").toString(), "image/jpeg");
    EXPECT_EQ(object.value("filename").toString(),
              payload.value(QString::fromLatin1(field) == "thumb_key" ? "thumb_path" : "image_path").toString());
  }
  EXPECT_EQ(retryCount(), 0);
}

// Group messages and album photos take the same road and go to the right sending manager.
TEST_F(PhotoTransferTest, EveryRowClassIsWrittenInItsTableAndPublishedByItsManager) {
  const struct {
    const char* name;
    std::function<RowPtr()> make;
    const CallRecorder<RowPtr>* rows;
    const CallRecorder<qint64>* albums;
  } cases[] = {
      {"group message", [&] { return RowPtr(groupRow(photoPayload())); }, &groupRows, nullptr},
      {"one-to-one album photo", [&] { return RowPtr(albumRow(photoPayload(), false)); }, nullptr, &publishedAlbums},
      {"group album photo", [&] { return RowPtr(albumRow(photoPayload(), true)); }, nullptr, &groupAlbums},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RowPtr row = c.make();
    const int before = publishedRows.count() + publishedAlbums.count() + groupRows.count() + groupAlbums.count();
    hub->uploadPhotoByMessageModel(row);
    if (c.rows) {
      ASSERT_TRUE(c.rows->waitFor());
      EXPECT_EQ(std::get<0>(c.rows->at(0))->chatId(), row->chatId());
    } else {
      ASSERT_TRUE(c.albums->waitFor());
      EXPECT_EQ(std::get<0>(c.albums->at(0)), *row->chatId());
    }
    settle();
    EXPECT_EQ(publishedRows.count() + publishedAlbums.count() + groupRows.count() + groupAlbums.count(), before + 1);
    EXPECT_EQ(storedStatus(row), std::optional<int>(2));
    const QJsonObject written = storedPayload(row);
    EXPECT_TRUE(TransferHub::checkPhotoUploadCompleted(written));
    EXPECT_EQ(uploadedContent(written.value("image_key").toString()), std::optional<QByteArray>("full-image-bytes"));
  }
}

TEST_F(PhotoTransferTest, KeysAlreadySetPublishAtOnceWithoutUpload) {
  QJsonObject payload = photoPayload();
  payload.insert("thumb_key", "t@v2");
  payload.insert("image_key", "i@v2");
  payload.insert("gif_key", "");  // a GIF field without a GIF file needs nothing
  const ChatPtr row = chatRow(payload, 1);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(publishedRows.waitFor());
  settle();
  EXPECT_EQ(publishedRows.count(), 1);
  EXPECT_EQ(std::get<0>(publishedRows.at(0)), row);
  EXPECT_EQ(storedStatus(row), std::optional<int>(2));
  EXPECT_EQ(storedPayload(row), payload);
  EXPECT_EQ(presignRequests(), 0);
  EXPECT_TRUE(storageLog().isEmpty());
}

TEST_F(PhotoTransferTest, AGifMessageUploadsThreeJpegParts) {
  QJsonObject payload = photoPayload();
  payload.insert("gif_path", mediaFile("GIF89a-animation", ".gif"));
  payload.insert("gif_key", "");
  const ChatPtr row = chatRow(payload);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(publishedRows.waitFor());
  settle();
  const QJsonObject written = storedPayload(row);
  EXPECT_EQ(uploadedContent(written.value("gif_key").toString()), std::optional<QByteArray>("GIF89a-animation"));
  const QJsonArray posts = storagePosts();
  ASSERT_EQ(posts.size(), 3);
  QStringList mimes;
  for (const char* field : {"thumb_key", "image_key", "gif_key"}) {
    mimes << emulator->control("storage.object", {{"key", "file/" + written.value(field).toString().chopped(3)}})
                 .toObject()
                 .value("contentType")
                 .toString();
  }
  EXPECT_EQ(mimes, (QStringList{"image/jpeg", "image/jpeg", "image/jpeg"}));
  EXPECT_EQ(storedStatus(row), std::optional<int>(2));
}

TEST_F(PhotoTransferTest, UploadCompleteRule) {
  const struct {
    QJsonObject payload;
    bool complete;
  } cases[] = {
      {{{"thumb_key", "t"}, {"image_key", "i"}}, true},
      {{{"thumb_key", "t"}, {"image_key", ""}}, false},
      {{{"image_key", "i"}}, false},
      {{{"thumb_key", "t"}, {"image_key", 5}}, false},  // a key that is no text counts as empty
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", "g.gif"}, {"gif_key", ""}}, false},
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", "g.gif"}, {"gif_key", "g"}}, true},
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", "g.gif"}}, true},  // no GIF field: no GIF upload
      {{{"thumb_key", "t"}, {"image_key", "i"}, {"gif_path", ""}, {"gif_key", ""}}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TransferHub::checkPhotoUploadCompleted(c.payload), c.complete) << json(c.payload).toStdString();
}

// A file POST refused by the storage: nothing is written (the stored thumbnail's key is dropped),
// no retry, no publish, and the v2 domain moves on from the one the upload started on.
TEST_F(PhotoTransferTest, AFailedFilePostWritesNothingAndMovesTheDomain) {
  const QJsonObject thumbEntry = presignedEntry("file/photo-thumb");
  const QJsonObject imageEntry = presignedEntry("file/photo-image");
  expire("file/photo-image");
  emulator->respond(
      {{"method", "GET"},
       {"path", QStringLiteral("/user_service/v3/file/presigned/%1").arg(LoginManager::instance().user_id())},
       {"json", QJsonObject{{"status", 1}, {"data", QJsonArray{thumbEntry, imageEntry}}}}});
  const QString domainBefore = api::DomainConfig::instance().awsS3ServerV2Domain();
  const QJsonObject payload = photoPayload();
  const ChatPtr row = chatRow(payload);
  hub->uploadPhotoByMessageModel(row);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return api::DomainConfig::instance().awsS3ServerV2Domain() != domainBefore; }, 20000));
  settle();
  EXPECT_EQ(storagePosts().size(), 2);
  EXPECT_EQ(storedPayload(row), payload);
  EXPECT_EQ(storedStatus(row), std::optional<int>(0));
  EXPECT_EQ(retryCount(), 0);
  EXPECT_EQ(publishedRows.count(), 0);
}

// Network-like failures wait for the back-off and then upload the row again (read afresh);
// other failures neither retry nor write. The domain moves on unless the code is a refusal.
TEST_F(PhotoTransferTest, PresignFailuresRetryOrStopByTheirCode) {
  const struct {
    const char* name;
    int httpStatus;
    QJsonObject reply;
    bool retried;
    bool switched;
  } cases[] = {
      {"service unavailable", 503, QJsonObject{{"status", 0}}, true, true},
      {"gateway answer 530", 530, QJsonObject{{"status", 0}}, true, true},
      {"refused", 404, QJsonObject{{"status", 0}}, false, false},
      {"reply status 5", 200, QJsonObject{{"status", 5}}, false, true},
  };
  const QString presignPath =
      QStringLiteral("/user_service/v3/file/presigned/%1").arg(LoginManager::instance().user_id());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    emulator->clearRequests();
    {
      std::lock_guard lock(retryMutex);
      retries.clear();
    }
    hub->setRetySecyToBase();
    const int postsBefore = int(storagePosts().size());
    // Every host answers the same, so the API's own fail-over cannot hide the failure.
    emulator->respond(
        {{"method", "GET"}, {"path", presignPath}, {"status", c.httpStatus}, {"json", c.reply}, {"times", -1}});
    const QString domainBefore = api::DomainConfig::instance().awsS3ServerV2Domain();
    const QJsonObject payload = photoPayload();
    const ChatPtr row = chatRow(payload);
    hub->uploadPhotoByMessageModel(row);
    ASSERT_TRUE(emulator->waitForRequests(presignPath, 1));
    drainHub();
    settle();
    EXPECT_EQ(retryCount(), c.retried ? 1 : 0);
    EXPECT_EQ(api::DomainConfig::instance().awsS3ServerV2Domain() != domainBefore, c.switched);
    EXPECT_EQ(storedPayload(row), payload);
    EXPECT_EQ(storagePosts().size(), postsBefore);
    emulator->control("clearResponses");
    if (!c.retried) continue;

    EXPECT_EQ(retries.at(0).first, std::chrono::seconds(5));
    const int publishedBefore = publishedRows.count();
    retries.at(0).second();
    ASSERT_TRUE(publishedRows.waitFor(publishedBefore + 1));
    settle();
    EXPECT_EQ(publishedRows.count(), publishedBefore + 1);
    EXPECT_EQ(std::get<0>(publishedRows.at(publishedBefore))->chatId(), row->chatId());
    EXPECT_EQ(storedStatus(row), std::optional<int>(2));
    EXPECT_TRUE(TransferHub::checkPhotoUploadCompleted(storedPayload(row)));
  }
}

// The batch's result meets a row that is no longer what the upload started from.
TEST_F(PhotoTransferTest, AResultForACompletedOrRemovedRowWritesAndPublishesNothing) {
  // Another attempt completed the row while this one uploaded from an older copy.
  QJsonObject payload = photoPayload();
  const ChatPtr completed = chatRow(payload);
  const auto olderCopy = std::make_shared<Chat>(*completed);
  QJsonObject done = payload;
  done.insert("thumb_key", "other-thumb@v2");
  done.insert("image_key", "other-image@v2");
  completed->setText(json(done));
  completed->sendStatus = 2;
  completed->updateSendStatusAndText();

  // The row was deleted while it uploaded.
  const ChatPtr removed = chatRow(photoPayload());
  const auto removedCopy = std::make_shared<Chat>(*removed);
  // Deleting removes the stored row's files; the copy names files that are still there.
  removedCopy->setText(json(photoPayload()));
  removed->deleteNoNotify();
  ASSERT_FALSE(stored(removedCopy));

  hub->uploadPhotoByMessageModel(olderCopy);
  hub->uploadPhotoByMessageModel(removedCopy);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storagePosts().size() == 4; }, 20000));
  drainHub();
  settle();
  EXPECT_EQ(publishedRows.count(), 0);
  EXPECT_EQ(storedPayload(completed), done);
  EXPECT_EQ(storedStatus(completed), std::optional<int>(2));
  EXPECT_FALSE(stored(removedCopy));
  EXPECT_EQ(retryCount(), 0);
}

// Rows the upload must leave alone: nothing is asked of the service.
TEST_F(PhotoTransferTest, RowsThatCannotUploadAreLeftAlone) {
  QJsonObject noThumb = photoPayload();
  noThumb.insert("thumb_path", "");
  QJsonObject noImage = photoPayload();
  noImage.remove("image_path");
  QJsonObject missingFile = photoPayload();
  missingFile.insert("image_path", freshName(".jpg"));
  const struct {
    const char* name;
    std::function<RowPtr()> make;
  } cases[] = {
      {"refused status", [&] { return RowPtr(chatRow(photoPayload(), -1)); }},
      {"expired", [&] { return RowPtr(chatRow(photoPayload(), 0, now() - 400)); }},
      {"no thumbnail", [&] { return RowPtr(chatRow(noThumb)); }},
      {"no full image", [&] { return RowPtr(chatRow(noImage)); }},
      {"full image file missing", [&] { return RowPtr(chatRow(missingFile)); }},
      {"payload unreadable",
       [&] {
         const ChatPtr row = chatRow(photoPayload());
         row->setText("not json");
         return RowPtr(row);
       }},
      {"another kind",
       [&] {
         const ChatPtr row = chatRow(photoPayload());
         row->messageType = 6;
         return RowPtr(row);
       }},
      {"room without contact",
       [&] {
         const ChatPtr row = chatRow(photoPayload());
         row->chatroomId = 987654;
         return RowPtr(row);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub->uploadPhotoByMessageModel(c.make());
  }
  hub->uploadPhotoByMessageModel(nullptr);
  drainHub();
  settle();
  EXPECT_EQ(presignRequests(), 0);
  EXPECT_EQ(publishedRows.count(), 0);
  EXPECT_EQ(retryCount(), 0);
}

// Other uploads of the program pack through the same temporary archive; each file's bytes must
// still be the archive of its own file.
TEST_F(PhotoTransferTest, EveryFileIsSentAsTheArchiveOfItsOwnContent) {
  // The shared temporary archive cannot be written at all: the upload does not depend on it.
  const QString shared = DNMRMediaFileManager::getTempPathForFileName(filetransfer::ZipPacking::kUploadArchiveName);
  QFile::remove(shared);
  ASSERT_TRUE(QDir().mkpath(shared + "/held"));
  const ChatPtr first = chatRow(photoPayload("own thumb", "own image"));
  hub->uploadPhotoByMessageModel(first);
  ASSERT_TRUE(publishedRows.waitFor());
  const QJsonObject firstWritten = storedPayload(first);
  EXPECT_EQ(uploadedContent(firstWritten.value("thumb_key").toString()), std::optional<QByteArray>("own thumb"));
  EXPECT_EQ(uploadedContent(firstWritten.value("image_key").toString()), std::optional<QByteArray>("own image"));
  ASSERT_TRUE(QDir(shared).removeRecursively());

  // Other uploads pack through that archive at the same time.
  const QString other =
      testsupport::writeFreshFile("photo", "other.bin", QByteArray("another upload's content").repeated(100000));
  std::atomic<bool> stop{false};
  std::thread packer([&] {
    while (!stop) filetransfer::ZipPacking::zipFileToUploadWithFilePath(other, QStringLiteral("other-password"));
  });
  QList<ChatPtr> rows;
  for (int i = 0; i < 8; ++i) {
    rows << chatRow(photoPayload("thumb-" + QByteArray::number(i), "image-" + QByteArray::number(i)));
    hub->uploadPhotoByMessageModel(rows.last());
  }
  drainHub();
  stop = true;
  packer.join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return publishedRows.count() + retryCount() >= 9; }, 30000));
  settle();
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const QJsonObject written = storedPayload(rows.at(i));
    const QString thumbKey = written.value("thumb_key").toString();
    const QString imageKey = written.value("image_key").toString();
    // A file left out keeps its key empty; a key that is set holds its own file.
    if (!thumbKey.isEmpty()) {
      EXPECT_EQ(uploadedContent(thumbKey), std::optional<QByteArray>("thumb-" + QByteArray::number(i)));
    }
    if (!imageKey.isEmpty()) {
      EXPECT_EQ(uploadedContent(imageKey), std::optional<QByteArray>("image-" + QByteArray::number(i)));
    }
    EXPECT_EQ(storedStatus(rows.at(i)), std::optional<int>(2));
  }
}

// --- Full image ---

TEST_F(PhotoTransferTest, APresentFullImageIsAnsweredAtOnce) {
  const QJsonObject payload = photoPayload("t", "already here");
  const ChatPtr row = chatRow(payload);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  // Answered on the caller's thread before the call returned.
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(std::get<0>(done.at(0)),
            DNMRMediaFileManager::getFilePathByFileName(payload.value("image_path").toString(), kAccount));
  EXPECT_EQ(std::get<1>(done.at(0)), 1);
  EXPECT_EQ(std::get<2>(done.at(0)), "get from image_key");
  settle();
  EXPECT_EQ(done.count(), 1);
  EXPECT_TRUE(storageLog().isEmpty());
}

TEST_F(PhotoTransferTest, AFullImageIsDownloadedUnpackedSavedAndWritten) {
  const QByteArray image = QByteArray("full-resolution-").repeated(500);
  const QString source = testsupport::writeFreshFile("photo", "image.jpg", image);
  const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(source, kPassword);
  ASSERT_TRUE(archive);
  putObject("file/received-image", *archive);
  const ChatPtr row = chatRow({{"thumb_path", "t.jpg"},
                               {"image_path", ""},
                               {"thumb_key", "t@v2"},
                               {"image_key", "received-image@v2"},
                               {"zip_password", kPassword}},
                              3);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  settle();
  ASSERT_EQ(done.count(), 1);
  const auto [path, state, message] = done.at(0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(message, "Completed");
  const QString name = storedPayload(row).value("image_path").toString();
  EXPECT_TRUE(name.endsWith(".jpg"));
  EXPECT_EQ(path, DNMRMediaFileManager::getFilePathByFileName(name, kAccount));
  EXPECT_EQ(readMedia(name), image);
  EXPECT_EQ(row->txtDict().value_or(QJsonObject()).value("image_path").toString(), name);
  EXPECT_EQ(storedPayload(row).value("zip_password").toString(), kPassword);
}

TEST_F(PhotoTransferTest, AnAlbumPhotoGetsItsFullImageWrittenInItsTable) {
  putObject("file/album-image", "plain image bytes");
  const AlbumMediaPtr row = albumRow({{"thumb_path", "t.jpg"}, {"image_key", "album-image@v2"}}, true);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  EXPECT_EQ(std::get<1>(done.at(0)), 1);
  const QString name = storedPayload(row).value("image_path").toString();
  EXPECT_EQ(readMedia(name), "plain image bytes");  // no password: saved as it came
}

// A broadcast message is a group message of its own table: its full image is written there,
// and the group message that happens to have the same row id keeps its payload.
TEST_F(PhotoTransferTest, ABroadcastPhotoGetsItsFullImageWrittenInItsOwnTable) {
  putObject("file/broadcast-image", "broadcast image bytes");
  const QJsonObject groupPayload{{"thumb_path", "g.jpg"}, {"image_key", "g@v2"}};
  const GroupChatPtr group = photo<GroupChat>(kGroupId, groupPayload, 3, now()).build();
  const BroadcastChatPtr broadcast =
      photo<BroadcastChat>(21, {{"thumb_path", "b.jpg"}, {"image_key", "broadcast-image@v2"}}, 3, now()).build();
  db()->inDatabase([&](database::Connection& c) {
    EXPECT_TRUE(group->createWithDB(c));
    EXPECT_TRUE(broadcast->createWithDB(c));
  });
  // The first row of either table.
  ASSERT_EQ(group->chatId(), broadcast->chatId());
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(broadcast, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  ASSERT_EQ(std::get<1>(done.at(0)), 1);
  BroadcastChatPtr storedBroadcast;
  GroupChatPtr storedGroup;
  db()->inDatabase([&](database::Connection& c) {
    storedBroadcast = BroadcastChat::readEvenHide(broadcast->chatId(), c);
    storedGroup = GroupChat::readEvenHide(group->chatId(), c);
  });
  ASSERT_TRUE(storedBroadcast && storedGroup);
  const QString name = storedBroadcast->txtDict().value_or(QJsonObject()).value("image_path").toString();
  EXPECT_EQ(readMedia(name), "broadcast image bytes");
  EXPECT_EQ(storedGroup->txtDict().value_or(QJsonObject()), groupPayload);
}

// Fetches that cannot give an image answer once with their state and message.
TEST_F(PhotoTransferTest, FullImageFailuresAnswerOnceWithTheirState) {
  const QString source = testsupport::writeFreshFile("photo", "wrong.jpg", "image");
  putObject("file/wrong-password", filetransfer::ZipPacking::zipFileToUploadData(source, "another").value());
  putObject("file/plain-url", "from a url");
  const QString bomb = testsupport::writeFreshFile("photo", "bomb.jpg",
                                                   QByteArray(qsizetype(filetransfer::archivecaps::kImage + 1), '\0'));
  putObject("file/beyond-cap", filetransfer::ZipPacking::zipFileToUploadData(bomb, kPassword).value());
  // A loopback address that is no storage host.
  const QString foreignUrl = QStringLiteral("https://%1:%2/file/plain-url")
                                 .arg(testsupport::ServiceEmulator::deadHost())
                                 .arg(emulator->port());
  const struct {
    const char* name;
    int kind;
    QString text;
    qint64 state;
    const char* message;
  } cases[] = {
      {"another kind", 6, json({{"image_key", "k@v2"}}), 0, "message typeError"},
      {"unreadable payload", 2, "not json", 0, "download thumb photo error, image info error"},
      {"empty key", 2, json({{"image_key", ""}}), 0, "image_key not found"},
      {"neither key nor url", 2, json({{"thumb_key", "t@v2"}}), 0, "image_key not found"},
      {"nothing stored", 2, json({{"image_key", "never-stored@v2"}}), 404, "account get file fail"},
      {"wrong password", 2, json({{"image_key", "wrong-password@v2"}, {"zip_password", kPassword}}), 0,
       "download photo save fail"},
      {"archive beyond the photo cap", 2, json({{"image_key", "beyond-cap@v2"}, {"zip_password", kPassword}}), 0,
       "download photo save fail"},
      {"url of no storage host", 2, json({{"original_image_url", foreignUrl}}),
       filetransfer::StorageDownload::kRefusedCode, "account get file fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = std::make_shared<Chat>();
    row->messageType = c.kind;
    row->setText(c.text);
    PhotoRecorder done;
    hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
    ASSERT_TRUE(done.waitFor());
    settle();
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(std::get<0>(done.at(0)).isNull());
    EXPECT_EQ(std::get<1>(done.at(0)), c.state);
    EXPECT_EQ(std::get<2>(done.at(0)), c.message);
  }
}

TEST_F(PhotoTransferTest, AnOriginalImageUrlOfTheStorageIsFetchedWithoutDomainSwitch) {
  putObject("file/by-url", "image by url");
  const QString domainBefore = api::DomainConfig::instance().awsS3ServerV2Domain();
  const ChatPtr row =
      chatRow({{"thumb_path", "t.jpg"}, {"original_image_url", emulator->baseUrl(1) + "/file/by-url"}}, 3);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  EXPECT_EQ(std::get<1>(done.at(0)), 1);
  EXPECT_EQ(readMedia(storedPayload(row).value("image_path").toString()), "image by url");

  // A failing fetch by URL leaves the domains where they were.
  const ChatPtr missing = chatRow({{"original_image_url", emulator->baseUrl(1) + "/file/absent"}}, 3);
  PhotoRecorder failed;
  failHost(emulator->hosts().at(1), 500);
  hub->downLoadPhotoByMessageModel(missing, nullptr, failed.callback());
  ASSERT_TRUE(failed.waitFor());
  EXPECT_EQ(std::get<1>(failed.at(0)), 500);
  EXPECT_EQ(api::DomainConfig::instance().awsS3ServerV2Domain(), domainBefore);
  restoreHost(emulator->hosts().at(1));
}

}  // namespace
