#pragma once
// Fixture of the resend, cancel and reprocessing tests: the publishing fixture (alice signed in,
// bob able to receive) plus the app's transfer hub on the emulator's storage, a recorder of what
// the hub hands to publishing once a row's files are stored, conversions that the test holds open,
// and a recorder of the row updates the interface is told of.
#include <QFile>
#include <QUuid>
#include <atomic>
#include <mutex>
#include <vector>

#include "MessageRows.h"
#include "PublishCipherTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace resendtest {

using TransferHub = filetransfer::DataTransferHandler;

// Also records the immediate row updates: (row id, type).
class UpdateHooks : public sendtest::RecordingHooks {
 public:
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override {
    std::lock_guard lock(mutex_);
    posts_.emplace_back(record ? record->chatId().value_or(-1) : -1, type);
  }
  int posts(qint64 id, int type) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(posts_.begin(), posts_.end(), std::make_pair(id, type)));
  }
  int postsFor(qint64 id) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& post : posts_) n += post.first == id ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<qint64, int>> posts_;
};

// A conversion that never ends by itself; a cancel marks it.
class HeldSession : public VideoExportSession {
 public:
  explicit HeldSession(QUrl url) : url_(std::move(url)) {}
  QUrl url() const override { return url_; }
  void cancel() override { cancelled_ = true; }
  bool isCancelled() const override { return cancelled_; }

 private:
  QUrl url_;
  std::atomic<bool> cancelled_{false};
};

class ResendTest : public sendtest::SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    if (HasFatalFailure()) return;
    MessageHooks::setMessageUpdateHub(updates);
    MessageHooks::setDuedateMessageList(updates);

    TransferHub::registerWithHub();
    hub = TransferHub::hubHandler();
    ASSERT_TRUE(hub);
    previousPublisher_ = TransferHub::oneToOnePublisher();
    auto handed = handed_;
    filetransfer::MediaPublisher recorder;
    recorder.sendPhotoMessageInfoByChat = [handed](const TransferHub::RowPtr& row) {
      handed->add("photo", row ? row->chatId().value_or(-1) : -1);
    };
    recorder.sendAlbumMediaMessageInfoByAlbumeMediaId = [handed](qint64 id) { handed->add("album", id); };
    recorder.sendVideoMessageInfoByChatID = [handed](qint64 id) { handed->add("video", id); };
    recorder.sendFileMessageInfoByChat = [handed](const TransferHub::RowPtr& row) {
      handed->add("file", row ? row->chatId().value_or(-1) : -1);
    };
    TransferHub::setOneToOnePublisher(recorder);

    auto sessions = sessions_;
    TransferHub::setConversionStarter([sessions](const QUrl& url, const QString&, VideoExportSession::Progress,
                                                 VideoExportSession::Completion) -> VideoExportSession::Ptr {
      auto session = std::make_shared<HeldSession>(url);
      std::lock_guard lock(sessions->mutex);
      sessions->list.push_back(session);
      return session;
    });

    bob = roomOf(QStringLiteral("bob"));
    ASSERT_TRUE(bob && bob->ownContact);
    giveContactKey(bob->ownContact, 222);
  }

  void TearDown() override {
    TransferHub::setConversionStarter({});
    TransferHub::setOneToOnePublisher(previousPublisher_);
    if (hub) {
      hub->convertQueue()->sync([] {});
      hub->internalQueue()->sync([] {});
    }
    SendTest::TearDown();
  }

  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }

  // A file of alice's media folder; answers its bare name.
  static QString mediaFile(const QString& extension) {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
    EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(QByteArray("media ") + name.toUtf8(),
                                                          DNMRMediaFileManager::getFilePathByFileName(name)));
    return name;
  }
  static QString password() { return QStringLiteral("0123456789abcdef0123456789abcdef"); }
  // Media infos as the send entry points store them; keys given are already stored.
  static QJsonObject photoInfo(const QString& thumbKey = QString(), const QString& imageKey = QString()) {
    return {{"thumb_path", mediaFile(".jpg")},
            {"image_path", mediaFile(".jpg")},
            {"thumb_key", thumbKey},
            {"image_key", imageKey},
            {"image_width", 40.0},
            {"image_height", 30.0},
            {"zip_password", password()}};
  }
  static QJsonObject videoInfo(bool converted, const QString& thumbKey = QString(),
                               const QString& videoKey = QString()) {
    return {{"oriPath", DNMRMediaFileManager::getFilePathByFileName(mediaFile(".mov"))},
            {"thumb_path", mediaFile(".jpg")},
            {"thumb_key", thumbKey},
            {"video_path", converted ? mediaFile(".mp4") : QString("")},
            {"video_key", videoKey},
            {"video_size", 0},
            {"video_duration", 0},
            {"zip_password", password()}};
  }
  static QJsonObject fileInfo(const QString& fileKey = QString()) {
    return {{"file_path", mediaFile("")},
            {"file_key", fileKey},
            {"file_name", "notes.txt"},
            {"file_size", 12},
            {"zip_password", password()}};
  }

  // A row of bob's to alice (received), stored.
  ChatPtr receivedRow(int kind, const QJsonObject& text) {
    return messagerows::chat(static_cast<int>(bob->chatRoomId().value_or(0)))
        .sender(QStringLiteral("bob"))
        .kind(kind)
        .status(0)
        .readCount(0)
        .fromDevice(0)
        .time(now())
        .text(MiscUtil::dictionaryToString(text))
        .store();
  }

  static ChatPtr stored(const ChatPtr& row) { return Chat::readEvenHide(row->chatId()); }
  static int statusOf(const ChatPtr& row) {
    const ChatPtr found = stored(row);
    return found ? found->sendStatus.value_or(-100) : -100;
  }
  static qint64 lastMessageOf(const ChatRoomPtr& room) {
    const ChatRoomPtr fresh = ChatRoom::readByID(room->chatRoomId());
    return fresh ? fresh->lastReceiveMessageId : -1;
  }

  // Whether the hub handed the row (by what and id) to publishing after storing its files.
  bool handedToPublishing(const char* what, qint64 id, int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return handed_->count(what, id) > 0; }, timeoutMs);
  }
  int handedCount(const char* what, qint64 id) const { return handed_->count(what, id); }
  // Bob's envelopes of the wire type for the row id.
  int envelopesFor(int type, qint64 id) {
    int n = 0;
    for (const QJsonObject& envelope : bobsEnvelopes())
      n += envelope.value("type").toInt() == type && envelope.value("id").toInteger() == id ? 1 : 0;
    return n;
  }
  bool waitForEnvelope(int type, qint64 id, int timeoutMs = 30000) {
    return testsupport::spinUntil([&] { return envelopesFor(type, id) > 0; }, timeoutMs);
  }
  // Conversions started for a source path, and whether the last one was cancelled.
  int conversionsOf(const QString& oriPath) const {
    std::lock_guard lock(sessions_->mutex);
    int n = 0;
    for (const auto& session : sessions_->list) n += session->url().toLocalFile() == oriPath ? 1 : 0;
    return n;
  }
  bool lastConversionCancelled(const QString& oriPath) const {
    std::lock_guard lock(sessions_->mutex);
    for (auto it = sessions_->list.rbegin(); it != sessions_->list.rend(); ++it)
      if ((*it)->url().toLocalFile() == oriPath) return (*it)->isCancelled();
    return false;
  }
  // Waits until the manager's and the hub's queues ran what was queued so far.
  void drain() {
    runOn(manager().internalQueue(), [] {});
    ASSERT_TRUE(hub->convertQueue()->sync([] {}));
    ASSERT_TRUE(hub->internalQueue()->sync([] {}));
  }

  std::shared_ptr<UpdateHooks> updates = std::make_shared<UpdateHooks>();
  std::shared_ptr<TransferHub> hub;
  ChatRoomPtr bob;

 private:
  struct Handed {
    void add(const char* what, qint64 id) {
      std::lock_guard lock(mutex);
      calls.emplace_back(QString::fromLatin1(what), id);
    }
    int count(const char* what, qint64 id) const {
      std::lock_guard lock(mutex);
      return static_cast<int>(std::count(calls.begin(), calls.end(), std::make_pair(QString::fromLatin1(what), id)));
    }
    mutable std::mutex mutex;
    std::vector<std::pair<QString, qint64>> calls;
  };
  struct Sessions {
    std::mutex mutex;
    std::vector<std::shared_ptr<HeldSession>> list;
  };
  std::shared_ptr<Handed> handed_ = std::make_shared<Handed>();
  std::shared_ptr<Sessions> sessions_ = std::make_shared<Sessions>();
  filetransfer::MediaPublisher previousPublisher_;
};

}  // namespace resendtest
