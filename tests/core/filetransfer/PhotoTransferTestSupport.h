/*
 * Catches in memory what the hub would otherwise do on its own: a retry becomes an entry in a list
 * guarded by retryMutex, a publisher call an entry in one of four recorders. A test writes a
 * payload with its files, stores it through a row helper, lets the hub work on it, then reads back
 * the row or the uploaded archive. Waiting retries run only when the test asks for them, so it
 * decides when a second attempt happens. SetUp must finish first, since the row helpers need
 * roomId.
 */
#pragma once
// Fixture of the photo transfer tests: the file-transfer fixture with bob's room, the message
// hub's transfer hub with its retries held and both publishers recorded, photos in alice's media
// folder written as one-to-one, group and album rows, and reads of what was stored and uploaded.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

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

namespace phototransfertest {

using TransferHub = filetransfer::DataTransferHandler;
using filetransfertest::CallRecorder;
using filetransfertest::settle;
using RowPtr = TransferHub::RowPtr;

inline const QString kAccount = QStringLiteral("alice");
inline const QString kPeer = QStringLiteral("bob");
// Goes into each photo payload and opens the archive in uploadedContent, so both sides must use
// this one constant.
inline const QString kPassword = QStringLiteral("photo-zip-pass-7f3a");
inline constexpr int kGroupId = 77;

inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString freshName(const QString& extension) {
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
}

// Whole seconds: two rows written within one second carry the same time, so pass chatRow a time
// where order matters.
inline double now() {
  return double(QDateTime::currentSecsSinceEpoch());
}

using PhotoRecorder = CallRecorder<QString, qint64, QString>;

class PhotoTransferTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // An ASSERT in the base SetUp only leaves that function, so its failure has to be checked here
    // before going on.
    if (HasFatalFailure()) return;
    // The hub the message hub hands out: retries go to it.
    TransferHub::registerWithHub();
    hub = TransferHub::hubHandler();
    ASSERT_TRUE(hub);
    hub->clearUploadTimoutRetryCache();
    // The lambda captures this, so TearDown must take it out of the hub before the fixture dies.
    // It locks because the hub may ask for a retry on another thread than the test's.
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
  // Runs even when SetUp stopped early, hence the check for a null hub. Publishers and scheduler
  // are taken out before the base fixture is torn down.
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
    // The file closes, and so flushes, when it goes out of scope, before the caller can use the
    // name.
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
    // Each call writes two new files, so two payloads never share one, even with the default
    // bytes.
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
    // created is written through a reference and read on the next line, so this relies on
    // inDatabase returning only after the block has run.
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
      // GroupChat is tried before Chat, so a row that is both is looked up as a group row. The
      // last branch dereferences the id, so an album row must have been stored before.
      if (std::dynamic_pointer_cast<GroupChat>(row))
        found = GroupChat::readEvenHide(row->chatId(), c);
      else if (std::dynamic_pointer_cast<Chat>(row))
        found = Chat::readEvenHide(row->chatId(), c);
      else
        found = AlbumMedia::read(*row->chatId(), c);
    });
    return found;
  }
  // A row that is gone and a row without a readable payload both give an empty object; ask stored
  // when the difference matters.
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
    // The suffix has three characters: key abc@v2 is read from file/abc.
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
  // Runs the retries waiting so far, each once.
  void runWaitingRetries() {
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> due;
    {
      std::lock_guard lock(retryMutex);
      // Swapped out under the lock and run after it: a retry may schedule another one, which takes
      // the same mutex and would deadlock. If two are waiting and both fail again, two run and two
      // new ones wait for the next call. The recorded delays are not waited for.
      due.swap(retries);
    }
    for (const auto& retry : due) retry.second();
  }
  int retryCount() {
    std::lock_guard lock(retryMutex);
    return int(retries.size());
  }
  // Waits until the hub's queue ran everything put on it so far.
  void drainHub() {
    // Waits by running an empty block on the queue; work that earlier blocks passed on elsewhere
    // may still be going.
    ASSERT_TRUE(hub->internalQueue()->sync([] {}));
  }

  std::shared_ptr<TransferHub> hub;
  int roomId = 0;
  std::mutex retryMutex;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> retries;
  // One-to-one calls land in the first two recorders, group calls in the last two, so a wrong
  // publisher shows up as a wrong count.
  CallRecorder<RowPtr> publishedRows;
  CallRecorder<qint64> publishedAlbums;
  CallRecorder<RowPtr> groupRows;
  CallRecorder<qint64> groupAlbums;
};

}  // namespace phototransfertest
