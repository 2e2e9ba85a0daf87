#pragma once
// Fixture of the group media sending tests: the group sending fixture with the app's transfer hub
// registered (failed uploads stay failed), groups keyed with a known group key, pictures and
// photo objects, the stored rows of a kind, album items, and the files uploaded to the storage.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "GroupSendTestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/rooms/AlbumMedia.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace groupmediatest {

using groupsendtest::GroupSendTest;
using groupsendtest::wireMilliseconds;
using TransferHub = filetransfer::DataTransferHandler;
using filetransfer::MediaUploadObject;
using filetransfer::MediaUploadObjectPtr;

inline const QString kGroupKey = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");
inline constexpr qint64 kKeyVer = 1700000000456;

class GroupMediaSend : public GroupSendTest {
 protected:
  void SetUp() override {
    GroupSendTest::SetUp();
    if (HasFatalFailure()) return;
    TransferHub::registerWithHub();
    hub = TransferHub::hubHandler();
    ASSERT_TRUE(hub);
    hub->clearUploadTimoutRetryCache();
    // A failed upload would wait for its retry: here it just stays failed.
    hub->setRetryScheduler([](std::chrono::milliseconds, std::function<void()>) {});
    previousPublisher_ = TransferHub::groupPublisher();
    GroupIMManager::install();
    ASSERT_TRUE(tempDir.isValid());
  }

  void TearDown() override {
    if (hub) {
      drain();
      // Conversions and uploads still under way end before the account goes.
      testsupport::spinUntil([this] { return !conversionsRunning(); }, 60000);
      hub->internalQueue()->sync([] {});
      hub->clearUploadTimoutRetryCache();
      hub->setRetryScheduler(nullptr);
    }
    TransferHub::setGroupPublisher(previousPublisher_);
    GroupSendTest::TearDown();
  }

  // Every task queued on the manager's queues so far, and the tasks those queued, have run.
  static void drain() {
    for (int i = 0; i < 4; ++i) {
      runOn(groups().immediateQueue(), [] {});
      runOn(groups().internalQueue(), [] {});
    }
  }
  bool conversionsRunning() const {
    for (const GroupChatPtr& row : GroupChat::listAll())
      if (row->messageType == GroupChat::kTypeVideo && hub->checkChatIsConverting(row)) return true;
    return false;
  }

  GroupInfoPtr keyedGroup(qint64 id) {
    return storeGroup({.id = id, .encryptMode = "GROUP_ENCRYPT", .keyVer = kKeyVer, .key = kGroupKey});
  }

  static QImage picture(int width, int height, QColor colour = QColor(40, 120, 200)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  }
  static MediaUploadObjectPtr photo(int n, const QString& msg = QString()) {
    return MediaUploadObject::createPhotoObject(picture(48, 32, QColor(20 * n % 256, 90, 160)), msg);
  }
  static QByteArray mediaContent(const QString& name) {
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static int mediaFileCount() {
    const QString probe = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("probe"));
    return int(QDir(QFileInfo(probe).absolutePath()).entryList(QDir::Files).size());
  }
  // The file inside an uploaded archive of a stored key, unpacked with the password.
  std::optional<QByteArray> uploadedContent(const QString& key, const QString& password) {
    if (!key.endsWith(QStringLiteral("@v2"))) return std::nullopt;
    const QJsonValue found = emulator->control(
        QStringLiteral("storage.object"), {{"key", QStringLiteral("file/") + key.chopped(3)}, {"generation", "v2"}});
    if (!found.isObject()) return std::nullopt;
    const QByteArray archive = QByteArray::fromBase64(found.toObject().value("base64").toString().toLatin1());
    return filetransfer::ZipPacking::unzipData(archive, password, filetransfer::archivecaps::kFile);
  }
  int presignRequests() { return int(emulator->requests(QStringLiteral("/user_service/v3/")).size()); }

  static QList<GroupChatPtr> rowsOfKind(qint64 groupId, int kind) {
    QList<GroupChatPtr> out;
    for (const GroupChatPtr& row : rowsOf(groupId))
      if (row->messageType == kind) out << row;
    return out;
  }
  // Waits until the group has `count` rows of the kind, all at the status with their due date.
  static QList<GroupChatPtr> waitForKind(qint64 groupId, int kind, int count, int status) {
    QList<GroupChatPtr> rows;
    const bool reached = testsupport::spinUntil(
        [&] {
          rows = rowsOfKind(groupId, kind);
          if (rows.size() != count) return false;
          for (const GroupChatPtr& row : rows)
            if (row->sendStatus != status || !row->dueDate) return false;
          return true;
        },
        60000);
    if (!reached) ADD_FAILURE() << "rows of kind " << kind << " did not reach status " << status;
    return rows;
  }
  static QList<AlbumMediaPtr> albumItemsOf(qint64 groupId) {
    QList<AlbumMediaPtr> items;
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    EXPECT_TRUE(queue && queue->inDatabase([&](database::Connection& db) {
      QList<qint64> ids;
      auto rs = db.executeQuery(QStringLiteral("SELECT id FROM AlbumMedia ORDER BY id"));
      while (rs.next()) ids << rs.longLongIntForColumn(QStringLiteral("id"));
      for (qint64 id : ids)
        if (const AlbumMediaPtr item = AlbumMedia::read(id, db); item && item->chatroomId == groupId) items << item;
    }));
    return items;
  }
  // The stored row made on the immediate queue, as the entry points make theirs.
  static GroupChatPtr makeRow(qint64 groupId, const GroupInfoPtr& group, int kind, int status,
                              const QJsonObject& info) {
    GroupChatPtr row;
    runOn(groups().immediateQueue(),
          [&] { row = groups().createGroupChatWithMediaInfo(info, status, kind, groupId, group); });
    return row;
  }
  // Envelopes bob holds of the group, by their "id".
  QMap<qint64, QJsonObject> envelopesById(qint64 groupId, bool anonymous = false) {
    QMap<qint64, QJsonObject> out;
    for (const QJsonObject& e : envelopesIn(QStringLiteral("bob"), topicOf(groupId, anonymous)))
      out.insert(e.value("id").toInteger(), e);
    return out;
  }

  std::shared_ptr<TransferHub> hub;
  QTemporaryDir tempDir;

 private:
  filetransfer::MediaPublisher previousPublisher_;
};

}  // namespace groupmediatest
