// Photos, albums and GIFs alice sends to a group reach bob's and carol's message boxes as the
// group envelope of their kind, encrypted with the group's key, carrying the storage keys of the
// files the app's transfer hub uploaded to the emulator's storage; each row climbs its kind's
// ladder and gets its due date once the service took it, and a photo the storage refused stays
// pending.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <future>

#include "GroupMediaSendTestSupport.h"

namespace {

using namespace groupmediatest;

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
      60000))
      << [&] {
           QStringList states;
           for (const AlbumMediaPtr& p : photos)
             states << QStringLiteral("%1:%2").arg(p->album_index.value_or(-1)).arg(p->sendStatus.value_or(-1));
           return QStringLiteral("the album's photos (index:status) %1, %2 presign requests")
               .arg(states.join(QLatin1Char(' ')))
               .arg(presignRequests())
               .toStdString();
         }();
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

TEST_F(GroupMediaSend, AReconnectPassWhileTheAlbumIsSentLeavesItsDeliveredPhotosDelivered) {
  keyedGroup(65);
  const auto states = [] {
    QStringList s;
    for (const AlbumMediaPtr& p : albumItemsOf(65))
      s << QStringLiteral("%1:%2").arg(p->album_index.value_or(-1)).arg(p->sendStatus.value_or(-1));
    return s.join(QLatin1Char(' ')).toStdString();
  };
  const auto both = [](int status) {
    const QList<AlbumMediaPtr> photos = albumItemsOf(65);
    return photos.size() == 2 && photos[0]->sendStatus == status && photos[1]->sendStatus == status;
  };
  // Both photos uploaded and handed in, their sends not yet answered.
  emulator->respond({{"prefix", "/message/send_message/"}, {"hold", "send"}, {"times", -1}});
  groups().sendMediaObjects({photo(1), photo(2)}, 65, false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return both(2); })) << states();

  // The socket comes up now: the passes read the photos as uploaded but unsent, and their upload
  // steps run only once the sends went through.
  std::promise<void> open;
  hub->internalQueue()->async([held = open.get_future().share()] { held.wait(); });
  manager().reprocessUncompletedMessage();
  groups().reprocessUncompletedMessage();
  runOn(manager().internalQueue(), [] {});
  runOn(groups().internalQueue(), [] {});
  emulator->control("release", {{"name", "send"}});
  // Not an assertion: the held queue is let go whatever happens.
  EXPECT_TRUE(testsupport::spinUntil([&] { return both(3); })) << states();
  open.set_value();
  hub->internalQueue()->sync([] {});
  drain();
  EXPECT_TRUE(both(3)) << "the album's photos (index:status) " << states();
  EXPECT_EQ(waitForEnvelopes(topicOf(65), 2).size(), 2);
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
