#pragma once
// Fixture of the media send tests: the publishing fixture (alice's web servicer on the emulator,
// bob with a key) plus the app's transfer hub with a recording one-to-one publisher in place of
// the real one, a recorder of the rows the interface is told about (with their state at that
// moment), and helpers for pictures, the media folder, the emulator's storage and the queues.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "PublishCipherTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace mediasendtest {

using TransferHub = filetransfer::DataTransferHandler;
using RowPtr = TransferHub::RowPtr;

// One interface notice: the row's class, id, kind, status and text when it was posted.
struct Post {
  bool isAlbumItem = false;
  qint64 id = -1;
  int type = -1;
  int kind = -1;
  int status = -100;
  QString text;
};

class PostRecorder : public MessageUpdateHub {
 public:
  void postMessageUpdateNotification(const std::shared_ptr<MessageProtocol>& record, int type) override {
    Post post;
    post.type = type;
    if (record) {
      post.isAlbumItem = bool(std::dynamic_pointer_cast<AlbumMedia>(record));
      post.id = record->chatId().value_or(-1);
      post.kind = record->messageType.value_or(-1);
      post.status = record->sendStatus.value_or(-100);
      post.text = record->text();
    }
    std::lock_guard lock(mutex_);
    posts_.push_back(post);
  }
  void postAnnounceUpdateNotification(const std::shared_ptr<Announce>&, int) override {}
  void postMessageReadUpdate() override {}
  void pushMessageNeedUpdateInQueue(const std::shared_ptr<MessageProtocol>&) override {}
  std::vector<Post> posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Post> posts_;
};

// Calls of the recording publisher, from any thread.
class Published {
 public:
  void add(const QString& what, qint64 id) {
    std::lock_guard lock(mutex_);
    calls_.append({what, id});
  }
  QList<qint64> idsOf(const QString& what) const {
    std::lock_guard lock(mutex_);
    QList<qint64> ids;
    for (const auto& call : calls_)
      if (call.first == what) ids << call.second;
    return ids;
  }

 private:
  mutable std::mutex mutex_;
  QList<QPair<QString, qint64>> calls_;
};

inline QJsonObject jsonOf(const QString& text) {
  return QJsonDocument::fromJson(text.toUtf8()).object();
}

class MediaSendTest : public sendtest::SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    if (HasFatalFailure()) return;
    previousHub_ = MessageHooks::messageUpdateHub();
    MessageHooks::setMessageUpdateHub(posts);

    TransferHub::registerWithHub();
    hub = TransferHub::hubHandler();
    ASSERT_TRUE(hub);
    hub->clearUploadTimoutRetryCache();
    // A failed upload would wait for its retry: here it just stays failed.
    hub->setRetryScheduler([](std::chrono::milliseconds, std::function<void()>) {});

    previousPublisher_ = TransferHub::oneToOnePublisher();
    auto published = this->published;
    filetransfer::MediaPublisher recording;
    recording.sendPhotoMessageInfoByChat = [published](const RowPtr& row) {
      published->add("photo", row ? row->chatId().value_or(-1) : -1);
    };
    recording.sendAlbumMediaMessageInfoByAlbumeMediaId = [published](qint64 id) { published->add("album", id); };
    recording.sendVideoMessageInfoByChatID = [published](qint64 id) { published->add("video", id); };
    recording.sendFileMessageInfoByChat = [published](const RowPtr& row) {
      published->add("file", row ? row->chatId().value_or(-1) : -1);
    };
    TransferHub::setOneToOnePublisher(recording);

    ASSERT_TRUE(LoginManager::instance().setLoginUUID(uuidOf(QStringLiteral("alice"))));
    if (!Contact::readByAccountName(kPeer)) {
      auto contact = std::make_shared<Contact>();
      contact->accountName = kPeer;
      contact->displayName = QStringLiteral("Bob B");
      ASSERT_TRUE(contact->create());
    }
    ASSERT_TRUE(tempDir.isValid());
  }

  void TearDown() override {
    drain();
    // Conversions and uploads still under way end before the account goes.
    if (hub) {
      testsupport::spinUntil([this] { return !conversionsRunning(); }, 60000);
      hub->internalQueue()->sync([] {});
      hub->clearUploadTimoutRetryCache();
      hub->setRetryScheduler(nullptr);
    }
    TransferHub::setOneToOnePublisher(previousPublisher_);
    MessageHooks::setMessageUpdateHub(previousHub_);
    SendTest::TearDown();
  }

  // Every task queued on the immediate queue so far, and the tasks those queued, have run.
  static void drain() {
    for (int i = 0; i < 6; ++i) runOn(manager().immediateQueue(), [] {});
  }

  bool conversionsRunning() const {
    for (const ChatPtr& row : Chat::listAll())
      if (row->messageType == Chat::kTypeVideo && hub->checkChatIsConverting(row)) return true;
    return false;
  }

  static QImage picture(int width, int height, QColor colour = QColor(40, 120, 200)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  }
  static QString mediaPath(const QString& name) { return DNMRMediaFileManager::getFilePathByFileName(name); }
  static QByteArray mediaContent(const QString& name) {
    QFile file(mediaPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QSize jpegSize(const QString& name) { return QImage::fromData(mediaContent(name), "JPEG").size(); }
  // A random bare name the sender made: a GUID, then the extension.
  static bool isRandomName(const QString& name, const QString& extension) {
    static const QRegularExpression guid(QStringLiteral("^[0-9A-Fa-f-]{36}"));
    return guid.match(name).hasMatch() && name.size() == 36 + extension.size() && name.endsWith(extension);
  }
  static bool isZipPassword(const QString& password) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(password).hasMatch();
  }
  // The file inside an uploaded archive of a stored key, unpacked with the password.
  std::optional<QByteArray> uploadedContent(const QString& key, const QString& password) {
    if (!key.endsWith(QStringLiteral("@v2"))) return std::nullopt;
    const QJsonValue found =
        emulator->control(QStringLiteral("storage.object"),
                          {{QStringLiteral("key"), QStringLiteral("file/") + key.chopped(3)}, {"generation", "v2"}});
    if (!found.isObject()) return std::nullopt;
    const QByteArray archive = QByteArray::fromBase64(found.toObject().value("base64").toString().toLatin1());
    return filetransfer::ZipPacking::unzipData(archive, password, filetransfer::archivecaps::kFile);
  }
  int presignRequests() { return emulator->requests(QStringLiteral("/user_service/v3/")).size(); }

  // Rows of a kind, by id.
  static QList<ChatPtr> rowsOfKind(int kind) {
    QList<ChatPtr> out;
    for (const ChatPtr& row : Chat::listAll())
      if (row->messageType == kind) out << row;
    return out;
  }
  static ChatPtr reread(const ChatPtr& row) { return row ? Chat::read(row->chatId().value_or(-1)) : nullptr; }
  // Every album item stored, by id.
  static QList<AlbumMediaPtr> allAlbumItems() {
    QList<AlbumMediaPtr> items;
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    EXPECT_TRUE(queue && queue->inDatabase([&](database::Connection& db) {
      QList<qint64> ids;
      auto rs = db.executeQuery(QStringLiteral("SELECT id FROM AlbumMedia ORDER BY id"));
      while (rs.next()) ids << rs.longLongIntForColumn(QStringLiteral("id"));
      for (qint64 id : ids) items << AlbumMedia::read(id, db);
    }));
    return items;
  }
  static ChatRoomPtr peerRoom(const QString& peer) { return ChatRoom::readByAccountName(peer, ChatRoom::kTypePerson); }

  inline static const QString kPeer = QStringLiteral("bob");
  std::shared_ptr<PostRecorder> posts = std::make_shared<PostRecorder>();
  std::shared_ptr<Published> published = std::make_shared<Published>();
  std::shared_ptr<TransferHub> hub;
  QTemporaryDir tempDir;

 private:
  std::shared_ptr<MessageUpdateHub> previousHub_;
  filetransfer::MediaPublisher previousPublisher_;
};

}  // namespace mediasendtest
