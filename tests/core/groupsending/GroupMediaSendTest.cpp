// Media alice sends to a group reach bob's and carol's message boxes as the group envelope of
// their kind, encrypted with the group's key, carrying the storage keys of the files the app's
// transfer hub uploaded to the emulator's storage; each row climbs its kind's ladder and gets its
// due date once the service took it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include "GroupSendTestSupport.h"
#include "TestClips.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using groupsendtest::GroupSendTest;
using groupsendtest::wireMilliseconds;
using TransferHub = filetransfer::DataTransferHandler;
using filetransfer::MediaUploadObject;
using filetransfer::MediaUploadObjectPtr;

const QString kGroupKey = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");
constexpr qint64 kKeyVer = 1700000000456;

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

TEST_F(GroupMediaSend, APhotoIsUploadedAndReachesTheMembersWithItsStorageKeysUnderTheGroupKey) {
  storeGroup({.id = 50,
              .encryptMode = "GROUP_ENCRYPT",
              .keyVer = kKeyVer,
              .key = kGroupKey,
              .msgDeleteTime = 3600,
              .sendToDeleteTime = 600});
  const double before = platform::NetworkClock::sharedNetworkClock().now();
  groups().sendPhoto(picture(800, 600), 50, QStringLiteral("look"));

  const QList<GroupChatPtr> rows = waitForKind(50, GroupChat::kTypeImage, 1, 3);
  ASSERT_EQ(rows.size(), 1);
  const GroupChatPtr row = rows[0];
  const QJsonObject stored = row->txtDict().value_or(QJsonObject());
  const QString password = stored.value("zip_password").toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(password).hasMatch());
  EXPECT_EQ(GroupInfo::readByGroupID(50)->lastReceiveMessageId, row->chatId()) << "the group's last message";

  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(50), 1);
  ASSERT_EQ(envelopes.size(), 1);
  const QJsonObject e = envelopes[0];
  EXPECT_EQ(e.value("type").toInt(), 4);
  EXPECT_EQ(e.value("from").toInt(), 1);
  EXPECT_EQ(e.value("id").toInteger(), row->chatId().value_or(-1));
  EXPECT_EQ(e.value("receiver").toString(), QStringLiteral("*"));
  EXPECT_EQ(e.value("hash_type").toInt(), 9);
  EXPECT_EQ(e.value("hash_id").toInteger(), kKeyVer);
  EXPECT_EQ(e.value("duplicate_check_mode").toInt(), 1);
  EXPECT_EQ(e.value("user_id").toString(), QStringLiteral("alice"));
  EXPECT_TRUE(e.contains("display_name"));

  const QJsonObject payload = decrypt(e, kGroupKey);
  const QString thumbKey = payload.value("thumb_key").toString();
  const QString imageKey = payload.value("image_key").toString();
  EXPECT_EQ(thumbKey, stored.value("thumb_key").toString());
  EXPECT_EQ(imageKey, stored.value("image_key").toString());
  EXPECT_FALSE(payload.value("preview_image_url").toString().isEmpty());
  EXPECT_FALSE(payload.value("original_image_url").toString().isEmpty());
  EXPECT_EQ(payload.value("msg").toString(), QStringLiteral("look"));
  EXPECT_EQ(payload.value("zip_password").toString(), password);
  EXPECT_EQ(payload.value("image_width").toDouble(), 800);
  EXPECT_EQ(payload.value("image_height").toDouble(), 600);
  EXPECT_FALSE(payload.contains("gif_key"));
  // The members can fetch the very files alice stored.
  EXPECT_EQ(uploadedContent(imageKey, password), mediaContent(stored.value("image_path").toString()));
  EXPECT_EQ(uploadedContent(thumbKey, password), mediaContent(stored.value("thumb_path").toString()));

  // Delivered with the group's shortest lifetime.
  ASSERT_TRUE(row->dueDate.has_value());
  EXPECT_GE(*row->dueDate, before + 600 - 1);
  EXPECT_LE(*row->dueDate, platform::NetworkClock::sharedNetworkClock().now() + 600 + 1);
}

TEST_F(GroupMediaSend, PickedPhotosGoOneByOneForOneItemACaptionTheFlagOrBurnAfterReading) {
  const struct {
    const char* name;
    GroupSpec spec;
    QList<MediaUploadObjectPtr> items;
    bool unGroupSend;
  } cases[] = {
      {"one photo", {.id = 71}, {photo(1, QStringLiteral("only"))}, false},
      {"a caption", {.id = 72}, {photo(1), photo(2, QStringLiteral("said"))}, false},
      {"the flag", {.id = 73}, {photo(1), photo(2)}, true},
      {"burn after reading", {.id = 74, .burnMsgSwitch = true, .readToDeleteTime = 30}, {photo(1), photo(2)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeGroup(c.spec);
    groups().sendMediaObjects(c.items, c.spec.id, c.unGroupSend);
    const QList<GroupChatPtr> rows = waitForKind(c.spec.id, GroupChat::kTypeImage, int(c.items.size()), 3);
    ASSERT_EQ(rows.size(), c.items.size());
    EXPECT_TRUE(rowsOfKind(c.spec.id, GroupChat::kTypeAlbum).isEmpty());
    EXPECT_TRUE(albumItemsOf(c.spec.id).isEmpty());
    for (int i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i]->txtDict()->value("msg").toString(), c.items[i]->msg) << "in picked order, caption kept";
    EXPECT_EQ(waitForEnvelopes(topicOf(c.spec.id), int(c.items.size())).size(), c.items.size());
  }
}

TEST_F(GroupMediaSend, ElevenPhotosMakeAnAlbumOfTenThenAnImageMessage) {
  keyedGroup(60);
  QList<MediaUploadObjectPtr> items;
  for (int i = 0; i < 11; ++i) items << photo(i);
  groups().sendMediaObjects(items, 60, false);

  const QList<GroupChatPtr> singles = waitForKind(60, GroupChat::kTypeImage, 1, 3);
  ASSERT_EQ(singles.size(), 1);
  // The album is done once its ten photos are, which may come after the single image.
  const QList<GroupChatPtr> albums = waitForKind(60, GroupChat::kTypeAlbum, 1, 3);
  ASSERT_EQ(albums.size(), 1);
  const GroupChatPtr album = albums[0];
  EXPECT_EQ(album->readToDeleteTime, 0);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^alice_[0-9A-F-]{36}_[0-9]+(\\.[0-9]+)?$")).match(album->unique_id).hasMatch())
      << album->unique_id.toStdString();

  QList<AlbumMediaPtr> photos;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        photos = albumItemsOf(60);
        if (photos.size() != 10) return false;
        for (const AlbumMediaPtr& p : photos)
          if (p->sendStatus != 3) return false;
        return true;
      },
      60000));
  QSet<QString> passwords;
  for (int i = 0; i < photos.size(); ++i) {
    EXPECT_EQ(photos[i]->album_index, i);
    EXPECT_EQ(photos[i]->album_id, album->unique_id);
    EXPECT_EQ(photos[i]->sender, QStringLiteral("alice"));
    EXPECT_TRUE(photos[i]->isGroup());
    passwords << photos[i]->txtDict()->value("zip_password").toString();
  }
  EXPECT_EQ(passwords.size(), 1) << "one password for the album";
  EXPECT_FALSE(passwords.contains(singles[0]->txtDict()->value("zip_password").toString()));

  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(60), 11);
  ASSERT_EQ(envelopes.size(), 11);
  // Photo records and message rows are numbered apart: the payload tells them apart.
  QMap<qint64, QJsonObject> byId;
  QJsonObject single;
  for (const QJsonObject& e : envelopes) {
    if (decrypt(e, kGroupKey).contains("album_id"))
      byId.insert(e.value("id").toInteger(), e);
    else
      single = e;
  }
  EXPECT_EQ(byId.size(), 10);
  for (const AlbumMediaPtr& p : photos) {
    SCOPED_TRACE(p->album_index.value_or(-1));
    const QJsonObject e = byId.value(p->albumMediaId.value_or(-1));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e.value("type").toInt(), 4);
    EXPECT_EQ(e.value("from").toInt(), 1);
    EXPECT_FALSE(e.contains("duplicate_check_mode"));
    EXPECT_EQ(e.value("read_to_delete_millisecond").toDouble(-1), 0);
    EXPECT_EQ(e.value("receiver").toString(), QStringLiteral("*"));
    EXPECT_EQ(e.value("uuid").toString(), album->fromUUID);
    EXPECT_EQ(e.value("time").toString(), wireMilliseconds(p->time));
    const QJsonObject payload = decrypt(e, kGroupKey);
    EXPECT_EQ(payload.value("album_id").toString(), album->unique_id);
    EXPECT_EQ(payload.value("album_index").toInt(-1), p->album_index.value_or(-2));
    EXPECT_TRUE(payload.value("image_key").toString().endsWith("@v2"));
  }
  EXPECT_EQ(single.value("id").toInteger(), singles[0]->chatId().value_or(-1));
  EXPECT_EQ(single.value("duplicate_check_mode").toInt(), 1);
  // The first delivered photo gave the album row its due date and server time.
  const GroupChatPtr albumNow = GroupChat::read(album->chatId().value_or(-1));
  EXPECT_TRUE(albumNow->dueDate.has_value());
  EXPECT_EQ(albumNow->sendStatus, 3);
}

TEST_F(GroupMediaSend, AlbumsInAnonymousGroupsGoUnderTheNicknameOrNotAtAll) {
  storeGroup({.id = 61, .type = 1, .anonymousName = "ghost-3"});
  storeGroup({.id = 62, .type = 1});
  const int filesBefore = mediaFileCount();
  groups().sendMediaObjects({photo(1), photo(2)}, 62, false);
  drain();
  EXPECT_TRUE(rowsOf(62).isEmpty());
  EXPECT_TRUE(albumItemsOf(62).isEmpty());
  EXPECT_EQ(mediaFileCount(), filesBefore) << "nothing written without a nickname";

  groups().sendMediaObjects({photo(3), photo(4)}, 61, false);
  ASSERT_EQ(waitForEnvelopes(topicOf(61, true), 2).size(), 2);
  for (const AlbumMediaPtr& p : albumItemsOf(61)) EXPECT_EQ(p->sender, QStringLiteral("ghost-3"));
  ASSERT_EQ(rowsOfKind(61, GroupChat::kTypeAlbum).size(), 1);
  EXPECT_EQ(rowsOfKind(61, GroupChat::kTypeAlbum)[0]->sender, QStringLiteral("ghost-3"));
  for (const QJsonObject& e : envelopesIn(QStringLiteral("carol"), topicOf(61, true))) {
    EXPECT_EQ(e.value("user_id").toString(), QStringLiteral("ghost-3"));
    EXPECT_FALSE(e.contains("display_name"));
    EXPECT_FALSE(decrypt(e, tableKey(61)).value("album_id").toString().isEmpty());
  }
}

TEST_F(GroupMediaSend, AResentAlbumPhotoLeavesTheAlbumAndGoesAsAnImageWithoutANewUpload) {
  const GroupInfoPtr group = keyedGroup(63);
  groups().sendMediaObjects({photo(1), photo(2)}, 63, false);
  QList<AlbumMediaPtr> photos;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        photos = albumItemsOf(63);
        return photos.size() == 2 && photos[0]->sendStatus == 3 && photos[1]->sendStatus == 3;
      },
      60000));
  ASSERT_EQ(waitForEnvelopes(topicOf(63), 2).size(), 2);
  const QJsonObject kept = photos[0]->txtDict().value_or(QJsonObject());
  const int presignsBefore = presignRequests();

  groups().userResendAlbumMedia(photos[0], group);
  const QList<GroupChatPtr> singles = waitForKind(63, GroupChat::kTypeImage, 1, 3);
  ASSERT_EQ(singles.size(), 1);
  const QJsonObject resent = singles[0]->txtDict().value_or(QJsonObject());
  for (const char* key : {"image_key", "thumb_key", "image_path", "thumb_path", "zip_password"})
    EXPECT_EQ(resent.value(key), kept.value(key)) << key;
  EXPECT_EQ(presignRequests(), presignsBefore) << "the stored files are not uploaded again";

  const QList<AlbumMediaPtr> after = albumItemsOf(63);
  ASSERT_EQ(after.size(), 2);
  EXPECT_EQ(after[0]->show, 0) << "the photo left its album";
  EXPECT_EQ(after[1]->show, 1);
  EXPECT_EQ(rowsOfKind(63, GroupChat::kTypeAlbum).size(), 1) << "the album still shows its other photo";
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(63), 3);
  ASSERT_EQ(envelopes.size(), 3);
  EXPECT_EQ(decrypt(envelopes[2], kGroupKey).value("image_key"), kept.value("image_key"));
  EXPECT_FALSE(decrypt(envelopes[2], kGroupKey).contains("album_id"));
}

TEST_F(GroupMediaSend, GifDataUpToTenMebibytesTravelsBesideTheStillLongerGoesAsAStillPhoto) {
  keyedGroup(64);
  const struct {
    const char* name;
    qsizetype size;
    bool asGif;
  } cases[] = {{"at the limit", 10485760, true}, {"one byte over", 10485761, false}};
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray gif = QByteArray("GIF89a") + QByteArray(c.size - 7, '\x2a') + QByteArray(";");
    ASSERT_EQ(gif.size(), c.size);
    groups().sendGIFPhoto(picture(120, 80), gif, QStringLiteral("moving"), 64);
    ++sent;
    const QList<GroupChatPtr> rows = waitForKind(64, GroupChat::kTypeImage, sent, 3);
    ASSERT_EQ(rows.size(), sent);
    const QJsonObject stored = rows.last()->txtDict().value_or(QJsonObject());
    EXPECT_EQ(stored.contains("gif_path"), c.asGif);
    const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(64), sent);
    ASSERT_EQ(envelopes.size(), sent);
    const QJsonObject payload = decrypt(envelopes.last(), kGroupKey);
    EXPECT_EQ(payload.value("msg").toString(), QStringLiteral("moving"));
    EXPECT_EQ(payload.contains("gif_key"), c.asGif);
    if (c.asGif) {
      EXPECT_EQ(payload.value("gif_key"), stored.value("gif_key"));
      EXPECT_EQ(uploadedContent(payload.value("gif_key").toString(), stored.value("zip_password").toString()), gif);
    }
  }
}

TEST_F(GroupMediaSend, AGifMessageIsPublishedWhateverItsStatusAndClimbsFromMinusOneToZero) {
  const GroupInfoPtr group = keyedGroup(65);
  const GroupChatPtr row = makeRow(65, group, GroupChat::kTypeGif, -1, QJsonObject{{"gif_key", "gifs/wave@v2"}});
  ASSERT_TRUE(row);
  groups().sendGIFMessageInfoByChat(row);
  const QList<GroupChatPtr> rows = waitForKind(65, GroupChat::kTypeGif, 1, 0);
  ASSERT_EQ(rows.size(), 1);
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(65), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(envelopes[0].value("type").toInt(), 7);
  EXPECT_EQ(envelopes[0].value("from").toInt(), 0);
  EXPECT_EQ(decrypt(envelopes[0], kGroupKey), (QJsonObject{{"gif_key", "gifs/wave@v2"}}));

  // No gate: a row already at 0 goes out too and stays there.
  const GroupChatPtr atZero = makeRow(65, group, GroupChat::kTypeGif, 0, QJsonObject{{"gif_key", "gifs/calm@v2"}});
  ASSERT_TRUE(atZero);
  groups().sendGIFMessageInfoByChat(atZero);
  const QList<QJsonObject> both = waitForEnvelopes(topicOf(65), 2);
  ASSERT_EQ(both.size(), 2);
  EXPECT_EQ(decrypt(both[1], kGroupKey), (QJsonObject{{"gif_key", "gifs/calm@v2"}}));
  drain();
  EXPECT_EQ(GroupChat::read(atZero->chatId().value_or(-1))->sendStatus, 0);
}

TEST_F(GroupMediaSend, RowsOfAGroupNoLongerStoredAreDeletedByTheirPublishStep) {
  // The service knows the group, alice's computer does not.
  emulator->control("groups.create", {{"id", 66}, {"root", "alice"}, {"members", QJsonArray{"bob"}}});
  const GroupChatPtr gif = makeRow(66, nullptr, GroupChat::kTypeGif, -1, QJsonObject{{"gif_key", "gifs/a@v2"}});
  const GroupChatPtr image =
      makeRow(66, nullptr, GroupChat::kTypeImage, 2, QJsonObject{{"thumb_key", "t@v2"}, {"image_key", "i@v2"}});
  const GroupChatPtr sticker = makeRow(66, nullptr, GroupChat::kTypeSticker, 0, QJsonObject{{"stickerId", "s1"}});
  ASSERT_TRUE(gif && image && sticker);
  ASSERT_EQ(rowsOf(66).size(), 3);
  groups().sendGIFMessageInfoByChat(gif);
  groups().sendPhotoMessageInfoByChat(image);
  groups().sendStickerMessageInfoByChat(sticker);
  drain();
  EXPECT_TRUE(rowsOf(66).isEmpty());
  EXPECT_TRUE(envelopesIn(QStringLiteral("bob"), topicOf(66)).isEmpty());
}

TEST_F(GroupMediaSend, AVideoIsConvertedUploadedAndDeliveredAtFour) {
  keyedGroup(67);
  const QString missing = tempDir.filePath(QStringLiteral("gone.mp4"));
  groups().sendVideo(QUrl(), 67);
  groups().sendVideo(QUrl::fromLocalFile(missing), 67);
  groups().sendVideoByData(QByteArray(), QUrl::fromLocalFile(missing), 67);
  drain();
  EXPECT_TRUE(rowsOf(67).isEmpty());

  const QString clip = tempDir.filePath(QStringLiteral("holiday clip.mp4"));
  ASSERT_TRUE(testclips::writeClip(clip, testclips::Clip{}));
  groups().sendVideoByData("picked", QUrl::fromLocalFile(clip), 67);
  const QList<GroupChatPtr> rows = waitForKind(67, GroupChat::kTypeVideo, 1, 4);
  ASSERT_EQ(rows.size(), 1);
  const QJsonObject stored = rows[0]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(stored.value("oriPath").toString(), clip);
  EXPECT_EQ(stored.value("image_width").toDouble(), 320);

  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(67), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(envelopes[0].value("type").toInt(), 6);
  EXPECT_EQ(envelopes[0].value("from").toInt(), 1);
  const QJsonObject payload = decrypt(envelopes[0], kGroupKey);
  EXPECT_EQ(payload.value("video_key"), stored.value("video_key"));
  EXPECT_EQ(payload.value("thumb_key"), stored.value("thumb_key"));
  EXPECT_EQ(payload.value("video_size"), stored.value("video_size"));
  EXPECT_EQ(payload.value("video_duration").toDouble(), stored.value("video_duration").toDouble() * 1000);
  EXPECT_GT(payload.value("video_duration").toDouble(), 0);
  EXPECT_FALSE(payload.value("video_url").toString().isEmpty());
  EXPECT_FALSE(payload.value("preview_image_url").toString().isEmpty());
  EXPECT_EQ(payload.value("image_width").toDouble(), 320);
  const QString password = stored.value("zip_password").toString();
  EXPECT_EQ(payload.value("zip_password").toString(), password);
  EXPECT_EQ(uploadedContent(stored.value("video_key").toString(), password),
            mediaContent(stored.value("video_path").toString()));
  EXPECT_EQ(uploadedContent(stored.value("thumb_key").toString(), password),
            mediaContent(stored.value("thumb_path").toString()));
}

TEST_F(GroupMediaSend, AFileIsCopiedUploadedAndDeliveredAtTwo) {
  keyedGroup(68);
  groups().sendFile(QUrl(), 68);
  groups().sendFile(QUrl::fromLocalFile(tempDir.filePath(QStringLiteral("gone.txt"))), 68);
  drain();
  EXPECT_TRUE(rowsOf(68).isEmpty());

  const QString source = tempDir.filePath(QStringLiteral("report 2026.txt"));
  QByteArray content;
  for (int i = 0; i < 3000; ++i) content += QByteArray::number(i * 31) + ' ';
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  groups().sendFile(QUrl::fromLocalFile(source), 68);
  const QList<GroupChatPtr> rows = waitForKind(68, GroupChat::kTypeFile, 1, 2);
  ASSERT_EQ(rows.size(), 1);
  const QJsonObject stored = rows[0]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(stored.value("file_name").toString(), QStringLiteral("report 2026.txt"));
  EXPECT_EQ(stored.value("file_size").toInteger(), content.size());
  EXPECT_NE(stored.value("file_path").toString(), QStringLiteral("report 2026.txt")) << "a random copy name";
  EXPECT_EQ(mediaContent(stored.value("file_path").toString()), content);

  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(68), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(envelopes[0].value("type").toInt(), 8);
  EXPECT_EQ(envelopes[0].value("from").toInt(), 0);
  const QJsonObject payload = decrypt(envelopes[0], kGroupKey);
  EXPECT_EQ(payload.value("file_name").toString(), QStringLiteral("report 2026.txt"));
  EXPECT_EQ(payload.value("file_size").toInteger(), content.size());
  EXPECT_EQ(payload.value("file_key"), stored.value("file_key"));
  EXPECT_FALSE(payload.value("file_url").toString().isEmpty());
  EXPECT_EQ(uploadedContent(payload.value("file_key").toString(), stored.value("zip_password").toString()), content);
}

// Each publish step sends only rows of its kind at its gate status and not yet expired, with the
// kind's "type", "from" and payload, and finishes them at the kind's status.
TEST_F(GroupMediaSend, PublishStepsSendOnlyTheirKindAtTheirGateAndFinishAtTheirStatus) {
  const GroupInfoPtr group = keyedGroup(69);
  const double stale = platform::NetworkClock::sharedNetworkClock().now() - 400;
  const QJsonObject voice{{"voice_key", "v@v2"}, {"voice_duration", 2.5}, {"zip_password", "pw"}};
  const QJsonObject video{
      {"video_key", "m@v2"}, {"thumb_key", "t@v2"}, {"video_size", 900}, {"video_duration", 12.3456}};
  const QJsonObject image{{"thumb_key", "t@v2"}, {"image_key", "i@v2"}};
  const QJsonObject file{{"file_key", "f@v2"}, {"file_name", "a.txt"}, {"file_size", 5}};
  enum Step { Voice, Video, Photo, File };
  const auto publish = [](Step step, const GroupChatPtr& row) {
    switch (step) {
      case Voice:
        groups().sendVoiceMessageInfoByChatID(row->chatId().value_or(-1));
        break;
      case Video:
        groups().sendVideoMessageInfoByChatID(row->chatId().value_or(-1));
        break;
      case Photo:
        groups().sendPhotoMessageInfoByChat(row);
        break;
      case File:
        groups().sendFileMessageInfoByChatID(row->chatId().value_or(-1));
        break;
    }
  };
  const struct {
    const char* name;
    Step step;
    int kind;
    int status;
    QJsonObject text;
    bool expired;
    int wireType;  // 0: not published
    int from;
    int finished;
    QJsonValue duration;
  } cases[] = {
      {"voice below its gate", Voice, GroupChat::kTypeVoice, 0, voice, false, 0, 0, 0, {}},
      {"video below its gate", Video, GroupChat::kTypeVideo, 2, video, false, 0, 0, 2, {}},
      {"image not uploaded", Photo, GroupChat::kTypeImage, 0, image, false, 0, 0, 0, {}},
      {"image expired", Photo, GroupChat::kTypeImage, 2, image, true, 0, 0, 2, {}},
      {"file row to the photo step", Photo, GroupChat::kTypeFile, 2, file, false, 0, 0, 2, {}},
      {"voice", Voice, GroupChat::kTypeVoice, 1, voice, false, 5, 1, 2, 2500},
      {"video", Video, GroupChat::kTypeVideo, 3, video, false, 6, 1, 4, 12346},
      {"image", Photo, GroupChat::kTypeImage, 2, image, false, 4, 1, 3, {}},
      {"file", File, GroupChat::kTypeFile, 1, file, false, 8, 0, 2, {}},
  };
  QList<GroupChatPtr> rows;
  for (const auto& c : cases) {
    GroupChatPtr row = makeRow(69, group, c.kind, c.status, c.text);
    ASSERT_TRUE(row);
    if (c.expired) {
      row->time = stale;
      row->updateSendStatusAndTime();
    }
    rows << row;
    publish(c.step, row);
  }
  int expected = 0;
  for (const auto& c : cases) expected += c.wireType ? 1 : 0;
  ASSERT_EQ(waitForEnvelopes(topicOf(69), expected).size(), expected);
  drain();
  const QMap<qint64, QJsonObject> byId = envelopesById(69);
  EXPECT_EQ(byId.size(), expected);
  for (int i = 0; i < rows.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const qint64 id = rows[i]->chatId().value_or(-1);
    if (!c.wireType) {
      EXPECT_FALSE(byId.contains(id));
      EXPECT_EQ(GroupChat::read(id)->sendStatus, c.status);
      continue;
    }
    ASSERT_TRUE(byId.contains(id));
    const QJsonObject e = byId.value(id);
    EXPECT_EQ(e.value("type").toInt(), c.wireType);
    EXPECT_EQ(e.value("from").toInt(), c.from);
    if (!c.duration.isUndefined()) {
      const QJsonObject payload = decrypt(e, kGroupKey);
      EXPECT_EQ(payload.value(c.kind == GroupChat::kTypeVoice ? "voice_duration" : "video_duration").toDouble(),
                c.duration.toDouble());
    }
    ASSERT_TRUE(testsupport::spinUntil([&] { return GroupChat::read(id)->sendStatus == c.finished; }, 20000));
  }

  // A finished image asked again is past its gate: nothing goes and its status stays.
  const GroupChatPtr delivered = GroupChat::read(rows[7]->chatId().value_or(-1));
  groups().sendPhotoMessageInfoByChat(delivered);
  drain();
  EXPECT_EQ(GroupChat::read(delivered->chatId().value_or(-1))->sendStatus, 3);
}

TEST_F(GroupMediaSend, StickersCarryOnlyTheQuotedGlobalIdAndAreDeliveredAtOne) {
  const GroupInfoPtr group = keyedGroup(80);
  const auto quoted = [&](std::optional<qint64> globalId) {
    auto row = std::make_shared<GroupChat>();
    row->global_id = globalId;
    return row;
  };
  const struct {
    const char* name;
    std::shared_ptr<GroupChat> quote;
    std::optional<QJsonObject> expected;
  } cases[] = {
      {"global id 0", quoted(0), QJsonObject{}},
      {"global id 1234", quoted(1234), QJsonObject{{"global_id", 1234}}},
      {"no global id", quoted(std::nullopt), std::nullopt},
      {"no quote", nullptr, std::nullopt},
  };
  const QJsonObject sticker{{"productId", "set-9"}, {"stickerId", "s-4"}, {"name", "wave"}};
  groups().sendSticker(QJsonObject(), nullptr, 80);
  for (const auto& c : cases) groups().sendSticker(sticker, c.quote, 80);
  const QList<GroupChatPtr> rows = waitForKind(80, GroupChat::kTypeSticker, 4, 1);
  ASSERT_EQ(rows.size(), 4) << "an empty sticker sends nothing";
  ASSERT_EQ(waitForEnvelopes(topicOf(80), 4).size(), 4);
  const QMap<qint64, QJsonObject> byId = envelopesById(80);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].name);
    const QJsonObject stored = rows[i]->txtDict().value_or(QJsonObject());
    EXPECT_EQ(stored.contains("quote"), cases[i].expected.has_value());
    if (cases[i].expected) {
      EXPECT_EQ(stored.value("quote").toObject(), *cases[i].expected);
    }
    const QJsonObject e = byId.value(rows[i]->chatId().value_or(-1));
    EXPECT_EQ(e.value("type").toInt(), 33);
    EXPECT_EQ(e.value("from").toInt(), 0);
    EXPECT_EQ(decrypt(e, kGroupKey), stored) << "the stored dictionary as it is";
  }
}

TEST_F(GroupMediaSend, ContactCardsCarryTheKnownDetailsAndNeedAUserName) {
  const GroupInfoPtr group = keyedGroup(81);
  // The profile is put back afterwards: later tests of this process expect none.
  const QString previousName = LoginManager::instance().loginDisplayName();
  const QString previousPhoto = LoginManager::instance().loginPhotoKey();
  const std::shared_ptr<void> restore(nullptr, [previousName, previousPhoto](void*) {
    LoginManager::instance().setLoginDisplayName(previousName);
    AccountPreferenceManager::instance().setPhotoKey(previousPhoto, QStringLiteral("alice"));
  });
  LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A."));
  AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("photos/alice@v2"), QStringLiteral("alice"));
  auto dave = std::make_shared<Contact>();
  dave->accountName = QStringLiteral("dave");
  dave->displayName = QStringLiteral("Dave D");
  dave->userId = 0;
  dave->photoKey = QStringLiteral("");
  ASSERT_TRUE(dave->create());

  groups().sendContactInfoWithContactAccountName(QString(), 81);
  groups().sendContactInfoWithContactAccountName(QStringLiteral("dave"), std::nullopt);
  groups().sendContactInfoWithContactAccountName(QStringLiteral("alice"), 81);
  groups().sendContactInfoWithContactAccountName(QStringLiteral("dave"), 81);
  const QList<GroupChatPtr> rows = waitForKind(81, GroupChat::kTypeContactCard, 2, 1);
  ASSERT_EQ(rows.size(), 2);
  ASSERT_EQ(waitForEnvelopes(topicOf(81), 2).size(), 2);
  const QMap<qint64, QJsonObject> byId = envelopesById(81);
  const QJsonObject own = decrypt(byId.value(rows[0]->chatId().value_or(-1)), kGroupKey);
  EXPECT_EQ(own, (QJsonObject{{"user_name", "alice"},
                              {"display_name", "Alice A."},
                              {"user_id", LoginManager::instance().user_id()},
                              {"photo_key", "photos/alice@v2"}}));
  const QJsonObject e = byId.value(rows[1]->chatId().value_or(-1));
  EXPECT_EQ(e.value("type").toInt(), 34);
  EXPECT_EQ(e.value("from").toInt(), 0);
  EXPECT_EQ(decrypt(e, kGroupKey), (QJsonObject{{"user_name", "dave"}, {"display_name", "Dave D"}}));

  // A card whose text names nobody is not published.
  const GroupChatPtr nameless =
      makeRow(81, group, GroupChat::kTypeContactCard, 0, QJsonObject{{"display_name", "Nobody"}});
  groups().sendContactInfoMessageInfoByChat(nameless);
  groups().sendContactInfoWithContactAccountName(QStringLiteral("dave"), 81);
  ASSERT_EQ(waitForEnvelopes(topicOf(81), 3).size(), 3);
  drain();
  EXPECT_FALSE(envelopesById(81).contains(nameless->chatId().value_or(-1)));
  EXPECT_EQ(GroupChat::read(nameless->chatId().value_or(-1))->sendStatus, 0);
}

TEST_F(GroupMediaSend, AnUploadRefusedByTheStorageLeavesThePhotoPendingAndUnpublished) {
  keyedGroup(82);
  const QString presignPath =
      QStringLiteral("/user_service/v3/file/presigned/%1").arg(LoginManager::instance().user_id());
  emulator->respond(
      {{"method", "GET"}, {"path", presignPath}, {"status", 404}, {"json", QJsonObject{{"status", 0}}}, {"times", -1}});
  groups().sendPhoto(picture(64, 64), 82, QString());
  ASSERT_TRUE(emulator->waitForRequests(presignPath, 1));
  drain();
  hub->internalQueue()->sync([] {});
  drain();
  const QList<GroupChatPtr> rows = rowsOf(82);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]->sendStatus, 0);
  EXPECT_EQ(rows[0]->txtDict()->value("image_key").toString(), QString());
  EXPECT_EQ(hub->waitingRetryCount(), 0);
  EXPECT_TRUE(envelopesIn(QStringLiteral("bob"), topicOf(82)).isEmpty());
  emulator->control("clearResponses");
}

}  // namespace
