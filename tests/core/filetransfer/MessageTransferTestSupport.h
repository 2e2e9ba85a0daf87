#pragma once
// Fixture of the video and file message transfer tests: alice's real rows, the emulator's
// storage, and recorders of what the hub hands on (publishing, row updates, progress).
#include <QFile>
#include <QJsonDocument>
#include <QUuid>
#include <QVariantMap>
#include <chrono>
#include <mutex>

#include "FileTransferTestSupport.h"
#include "MessageRows.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MessageTransferSupport.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/ChatRoom.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace messagetransfertest {

using TransferHub = filetransfer::DataTransferHandler;
using RowPtr = TransferHub::RowPtr;

inline const QString kPassword = QStringLiteral("media-zip-pass-7f3a");

// Row updates the records hand to the message hub: (row id, type).
class UpdateRecorder : public MessageUpdateHub {
 public:
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override {
    std::lock_guard lock(mutex);
    updates.emplace_back(record ? record->chatId().value_or(-1) : -1, type);
  }
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  void postMessageReadUpdate() override {}
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>&) override {}
  int count(qint64 chatId, int type) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(updates.begin(), updates.end(), std::make_pair(chatId, type)));
  }
  mutable std::mutex mutex;
  std::vector<std::pair<qint64, int>> updates;
};

// One progress notification: its object and whether it came on the main queue.
struct Progress {
  float progress = -1;
  QString uploadKey;
  bool onMain = false;
};

class MessageTransferTest : public filetransfertest::FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    if (HasFatalFailure()) return;
    handler = TransferHub::create();
    previousHub_ = MessageHooks::messageUpdateHub();
    MessageHooks::setMessageUpdateHub(updates);

    auto videoIds = publishedVideos.callback();
    auto fileRows = publishedFiles.callback();
    filetransfer::MediaPublisher oneToOne;
    oneToOne.sendVideoMessageInfoByChatID = [videoIds](qint64 id) { videoIds(id, false); };
    oneToOne.sendFileMessageInfoByChat = [fileRows](const RowPtr& row) { fileRows(row, false); };
    filetransfer::MediaPublisher group;
    group.sendVideoMessageInfoByChatID = [videoIds](qint64 id) { videoIds(id, true); };
    group.sendFileMessageInfoByChat = [fileRows](const RowPtr& row) { fileRows(row, true); };
    TransferHub::setOneToOnePublisher(oneToOne);
    TransferHub::setGroupPublisher(group);

    auto state = progress_;
    progressToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kVideoConvertAndUploadProgressNotification, {}, nullptr, [state](const platform::Notification& n) {
          const QVariantMap info = n.object.toMap();
          std::lock_guard lock(state->mutex);
          state->list.push_back({info.value("progress").toFloat(), info.value("upload_key").toString(),
                                 platform::DispatchQueue::main()->isCurrent()});
        });
  }

  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(progressToken_);
    TransferHub::setOneToOnePublisher({});
    TransferHub::setGroupPublisher({});
    filetransfer::messagetransfer::setClockForTesting(nullptr);
    if (handler) handler->internalQueue()->sync([] {});
    handler.reset();
    MessageHooks::setMessageUpdateHub(previousHub_);
    FileTransferTest::TearDown();
  }

  static QString uniqueName() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }

  // A file of alice's media folder; answers its name.
  static QString mediaFile(const QByteArray& content, const QString& extension = QStringLiteral(".bin")) {
    const QString name = uniqueName() + extension;
    EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(content, DNMRMediaFileManager::getFilePathByFileName(name)));
    return name;
  }
  static QByteArray mediaContent(const QString& name) {
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A packed file stored under a fresh v2 key; answers the key as a payload carries it.
  QString storeArchive(const QByteArray& content) {
    const QString source = testsupport::writeFreshFile(QStringLiteral("transfer"), QStringLiteral("m.bin"), content);
    const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(source, kPassword);
    EXPECT_TRUE(archive.has_value());
    const QString name = uniqueName();
    putObject(QStringLiteral("file/") + name, archive.value_or(QByteArray()));
    return name + QStringLiteral("@v2");
  }
  // The file inside a stored archive of a v2 key.
  std::optional<QByteArray> storedContent(const QString& key) {
    const std::optional<QByteArray> archive = storedObject(QStringLiteral("file/") + key.chopped(3));
    if (!archive) return std::nullopt;
    return filetransfer::ZipPacking::unzipData(*archive, kPassword, filetransfer::archivecaps::kFile);
  }
  // GETs of a v2 key the storage answered.
  int downloadsOf(const QString& key) {
    int n = 0;
    for (const QJsonValue& r : emulator->requests(QStringLiteral("/file/") + key.chopped(3)))
      if (r.toObject().value("method").toString() == "GET") ++n;
    return n;
  }
  int presignRequests() { return emulator->requests(QStringLiteral("/user_service/v3/")).size(); }

  static ChatRoomPtr bobRoom() {
    const ChatRoomPtr made = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson);
    return made ? ChatRoom::readByID(made->chatRoomId()) : nullptr;
  }
  // An own row of alice's to bob, stored.
  static ChatPtr chatRow(int kind, int status, const QJsonObject& payload, std::optional<double> time = std::nullopt) {
    const ChatRoomPtr room = bobRoom();
    EXPECT_TRUE(room);
    return messagerows::chat(room ? static_cast<int>(room->chatRoomId().value_or(0)) : 0)
        .sender(QStringLiteral("alice"))
        .kind(kind)
        .status(status)
        .readCount(1)
        .fromDevice(1)
        .readToDeleteTime(0)
        .time(time.value_or(now()))
        .text(MiscUtil::dictionaryToString(payload))
        .store();
  }
  static GroupChatPtr groupRow(int kind, int status, const QJsonObject& payload) {
    return messagerows::group(41)
        .sender(QStringLiteral("alice"))
        .kind(kind)
        .status(status)
        .readCount(1)
        .fromDevice(1)
        .time(now())
        .text(MiscUtil::dictionaryToString(payload))
        .store();
  }
  static RowPtr stored(const RowPtr& row) { return filetransfer::messagetransfer::readEvenHideByClass(row); }
  static QJsonObject payloadOf(const RowPtr& row) {
    const RowPtr found = stored(row);
    return found ? found->txtDict().value_or(QJsonObject()) : QJsonObject();
  }
  static int statusOf(const RowPtr& row) {
    const RowPtr found = stored(row);
    return found ? found->sendStatus.value_or(-100) : -100;
  }

  std::vector<Progress> progressList() const {
    std::lock_guard lock(progress_->mutex);
    return progress_->list;
  }
  // Waits until the hub's queue ran everything queued so far.
  void drainQueue() {
    ASSERT_TRUE(handler->internalQueue()->sync([] {}));
  }

  std::shared_ptr<TransferHub> handler;
  std::shared_ptr<UpdateRecorder> updates = std::make_shared<UpdateRecorder>();
  filetransfertest::CallRecorder<qint64, bool> publishedVideos;
  filetransfertest::CallRecorder<RowPtr, bool> publishedFiles;

 private:
  struct ProgressState {
    std::mutex mutex;
    std::vector<Progress> list;
  };
  std::shared_ptr<ProgressState> progress_ = std::make_shared<ProgressState>();
  platform::NotificationCenter::ObserverToken progressToken_ = 0;
  std::shared_ptr<MessageUpdateHub> previousHub_;
};

}  // namespace messagetransfertest
