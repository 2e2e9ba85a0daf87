// Publishing media messages against the emulator: each kind's envelope as the peer's box
// receives it (wire type, keys, media info, encrypted with the peer's key), the rows each
// publisher refuses, the status climb after the delivery report for a person and for a bot, album
// photos and their album row, and a photo uploaded by the transfer hub that ends published.
#include <gtest/gtest.h>

#include <QUuid>

#include "PublishToBobTestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using sendtest::keysOf;
using sendtest::now;
using sendtest::SendTest;

QJsonObject decodeEnvelope(const QJsonObject& envelope, const QString& key) {
  return QJsonDocument::fromJson(sendtest::decodeEnvelope(envelope, key).toUtf8()).object();
}

const QStringList& kFullKeys = sendtest::kEnvelopeKeys;

const QStringList kImageKeys = [] {
  QStringList keys = kFullKeys;
  keys.removeOne("duplicate_check_mode");
  keys.removeOne("default_key_create_date");
  return keys;
}();

using Publish = std::function<void(const ChatPtr& row)>;

// One publisher of the family with a row it accepts.
struct MediaCase {
  const char* name;
  int kind;
  int status;  // the status the row is published at
  QJsonObject text;
  Publish publish;
  int wireType;
  int from;
  QStringList keys;
  QJsonObject expectedInfo;  // the wire media info the peer decrypts
  int personStatus;
  int botStatus;
};

class MediaPublishTest : public sendtest::PublishToBobTest {
 protected:
  // The envelope of a row id among those that reached a box; an empty object until it arrives.
  static QJsonObject envelopeOf(const QList<QJsonObject>& envelopes, qint64 id) {
    for (const QJsonObject& envelope : envelopes)
      if (envelope.value("id").toInteger() == id) return envelope;
    return {};
  }
  static int statusOf(const ChatPtr& row) {
    const ChatPtr stored = reread(row);
    return stored ? stored->sendStatus.value_or(-99) : -99;
  }
  static ChatPtr mediaRow(const ChatRoomPtr& room, int kind, int status, const QJsonObject& text,
                          std::optional<double> time = std::nullopt) {
    const ChatPtr row = ownRow(room, kind, status, text, time);
    row->readToDeleteTime = 20;
    row->update();
    return row;
  }

  // Every publisher of the family that takes a message row, with a row it publishes.
  static QList<MediaCase> mediaCases() {
    PersistentIMManager& m = manager();
    const QJsonObject photo{{"thumb_key", "t1@v2"},  {"image_key", "i1@v2"}, {"thumb_path", "t.jpg"},
                            {"image_path", "i.jpg"}, {"msg", "caption"},     {"image_width", 10},
                            {"image_height", 20}};
    const QJsonObject voice{{"voice_key", "v1@v2"}, {"voice_duration", 2.5}, {"voice_path", "v.m4a"}};
    const QJsonObject video{{"thumb_key", "t2@v2"},
                            {"video_key", "m2@v2"},
                            {"video_size", 1234},
                            {"video_duration", 12.3456},
                            {"video_path", "m.mp4"}};
    const QJsonObject file{{"file_name", "report.pdf"},
                           {"file_key", "f1@v2"},
                           {"file_size", 99},
                           {"file_path", "p.pdf"},
                           {"zip_password", 5}};
    const QJsonObject gif{{"gif_key", "g1"}, {"gif_path", "g.gif"}};
    const QJsonObject card{{"user_name", "carol"}, {"display_name", "Carol"}, {"user_id", 7}, {"extra", "left out"}};
    const QJsonObject sticker{{"sticker_id", "s1"}, {"sticker_set", "pack"}};
    const Publish photoById = [&m](const ChatPtr& row) { m.sendPhotoMessageInfoByChatID(*row->chatId()); };
    const Publish fileById = [&m](const ChatPtr& row) { m.sendFileMessageInfoByChatID(*row->chatId()); };
    return {
        {"photo", 2, 2, photo, [&m](const ChatPtr& row) { m.sendPhotoMessageInfoByChat(row); }, 4, 1, kImageKeys,
         IMManager::msgInfo_photoMessageInfo(photo), 3, 5},
        {"photo by id", 2, 2, photo, photoById, 4, 1, kImageKeys, IMManager::msgInfo_photoMessageInfo(photo), 3, 5},
        {"voice by id", 3, 1, voice, [&m](const ChatPtr& row) { m.sendVoiceMessageInfoByChatID(*row->chatId()); }, 5, 1,
         kFullKeys, IMManager::msgInfo_voiceMessageInfo(voice), 2, 4},
        {"video by id", 6, 3, video, [&m](const ChatPtr& row) { m.sendVideoMessageInfoByChatID(*row->chatId()); }, 6, 1,
         kFullKeys, IMManager::msgInfo_videoMessageInfo(video), 4, 6},
        {"file", 8, 1, file, [&m](const ChatPtr& row) { m.sendFileMessageInfoByChat(row); }, 8, 1, kFullKeys,
         IMManager::msgInfo_fileMessageInfo(file), 2, 4},
        {"file by id", 8, 1, file, fileById, 8, 1, kFullKeys, IMManager::msgInfo_fileMessageInfo(file), 2, 4},
        {"GIF", 7, -1, gif, [&m](const ChatPtr& row) { m.sendGIFMessageInfoByChat(row); }, 7, 0, kFullKeys,
         QJsonObject{{"gif_key", "g1"}}, 0, 2},
        {"contact card", 34, 0, card, [&m](const ChatPtr& row) { m.sendContactInfoMessageInfoByChat(row); }, 34, 1,
         kFullKeys, QJsonObject{{"user_name", "carol"}, {"display_name", "Carol"}, {"user_id", 7}}, 1, 3},
        {"sticker", 33, 0, sticker, [&m](const ChatPtr& row) { m.sendStickerMessageInfoByChat(row); }, 33, 1, kFullKeys,
         sticker, 1, 3},
    };
  }
};

TEST_F(MediaPublishTest, EachKindReachesAPersonInItsEnvelopeAndClimbsToItsFinishedStatus) {
  const double defaultLifetime = InAppSettingManager::getDefaultDeleteMsgCountTime();
  for (const MediaCase& c : mediaCases()) {
    SCOPED_TRACE(c.name);
    const ChatPtr row = mediaRow(bob, c.kind, c.status, c.text);
    c.publish(row);
    QJsonObject envelope;
    ASSERT_TRUE(testsupport::spinUntil([&] {
      envelope = envelopeOf(bobsEnvelopes(), *row->chatId());
      return !envelope.isEmpty();
    }));
    EXPECT_EQ(keysOf(envelope), c.keys);
    EXPECT_EQ(envelope.value("type").toInt(), c.wireType);
    EXPECT_EQ(envelope.value("from").toInt(-1), c.from);
    EXPECT_EQ(envelope.value("receiver").toString(), "bob");
    EXPECT_EQ(envelope.value("user_id").toString(), "alice");
    EXPECT_EQ(envelope.value("uuid").toString(), uuidOf("alice"));
    EXPECT_EQ(envelope.value("read_to_delete_millisecond").toDouble(), 20000.0);
    EXPECT_EQ(envelope.value("hash_id").toInteger(), 222);
    if (c.keys == kFullKeys) {
      EXPECT_EQ(envelope.value("duplicate_check_mode").toInt(), 1);
    }
    // The payload is the kind's wire media info, readable only with bob's key.
    EXPECT_NE(envelope.value("hash_content").toString(), MiscUtil::dictionaryToString(c.expectedInfo));
    EXPECT_EQ(decodeEnvelope(envelope, bobKey), c.expectedInfo);

    ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*row->chatId()); }));
    const ChatPtr confirmed = reread(row);
    EXPECT_EQ(confirmed->sendStatus.value_or(-99), c.personStatus);
    ASSERT_TRUE(confirmed->dueDate);
    EXPECT_NEAR(*confirmed->dueDate, now() + defaultLifetime, 120);
    EXPECT_FALSE(confirmed->burnTime);
  }
}

TEST_F(MediaPublishTest, TheWireMediaInfoCarriesUrlsAndMillisecondsNotLocalPaths) {
  const QJsonObject video{{"thumb_key", "t2@v2"},      {"video_key", "m2@v2"},  {"video_size", 1234},
                          {"video_duration", 12.3456}, {"video_path", "m.mp4"}, {"oriPath", "/home/alice/x.mov"}};
  const ChatPtr row = mediaRow(bob, 6, 3, video);
  manager().sendVideoMessageInfoByChatID(*row->chatId());
  QJsonObject envelope;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    envelope = envelopeOf(bobsEnvelopes(), *row->chatId());
    return !envelope.isEmpty();
  }));
  const QJsonObject info = decodeEnvelope(envelope, bobKey);
  EXPECT_EQ(info.value("video_duration").toInteger(), 12346);
  EXPECT_EQ(info.value("video_key").toString(), "m2@v2");
  EXPECT_TRUE(info.value("video_url").toString().startsWith("http"));
  EXPECT_FALSE(info.contains("video_path"));
  EXPECT_FALSE(info.contains("oriPath"));
}

TEST_F(MediaPublishTest, EachKindToABotClimbsToItsReadStatusAndAReadToDeleteGifStartsBurning) {
  const ChatRoomPtr bot = botRoom();
  ASSERT_TRUE(bot);
  for (const MediaCase& c : mediaCases()) {
    SCOPED_TRACE(c.name);
    const ChatPtr row = mediaRow(bot, c.kind, c.status, c.text);
    c.publish(row);
    ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*row->chatId()); }));
    const ChatPtr confirmed = reread(row);
    EXPECT_EQ(confirmed->sendStatus.value_or(-99), c.botStatus);
    const QJsonObject envelope = envelopeOf(botsEnvelopes(), *row->chatId());
    EXPECT_EQ(envelope.value("type").toInt(), c.wireType);
    EXPECT_EQ(envelope.value("receiver").toString(), "@shop");
    ASSERT_TRUE(confirmed->dueDate);
    // Only a GIF starts the burn timer of a read-to-delete row when the bot takes it.
    if (c.kind == 7) {
      ASSERT_TRUE(confirmed->burnTime);
      EXPECT_NEAR(*confirmed->burnTime, now() + 20, 120);
      EXPECT_EQ(*confirmed->dueDate, *confirmed->burnTime);
      EXPECT_GE(hooks->duedate().count(*row->chatId()), 2);
    } else {
      EXPECT_FALSE(confirmed->burnTime);
    }
  }
}

TEST_F(MediaPublishTest, RowsOfAnotherKindStatusOrRoomAndExpiredRowsAreNotPublished) {
  PersistentIMManager& m = manager();
  struct Refused {
    const char* name;
    ChatPtr row;
    Publish publish;
  };
  const QJsonObject photo{{"thumb_key", "t"}, {"image_key", "i"}};
  const QJsonObject voice{{"voice_key", "v"}, {"voice_duration", 1}};
  const QJsonObject video{{"thumb_key", "t"}, {"video_key", "v"}, {"video_size", 1}, {"video_duration", 1}};
  const QJsonObject file{{"file_name", "a"}, {"file_key", "f"}, {"file_size", 1}};
  const ChatPtr lostRoom = mediaRow(bob, 2, 2, photo);
  lostRoom->chatroomId = 987654;
  lostRoom->update();
  const Publish photoPublisher = [&m](const ChatPtr& row) { m.sendPhotoMessageInfoByChat(row); };
  const Refused refused[] = {
      {"image still uploading", mediaRow(bob, 2, 1, photo), photoPublisher},
      {"image already finished", mediaRow(bob, 2, 3, photo), photoPublisher},
      {"video row to the image publisher", mediaRow(bob, 6, 2, video), photoPublisher},
      {"image of an unknown room", lostRoom, photoPublisher},
      {"expired image", mediaRow(bob, 2, 2, photo, now() - 400), photoPublisher},
      {"photo id of a missing row", nullptr, [&m](const ChatPtr&) { m.sendPhotoMessageInfoByChatID(987654); }},
      {"voice not at 1", mediaRow(bob, 3, 2, voice),
       [&m](const ChatPtr& row) { m.sendVoiceMessageInfoByChatID(*row->chatId()); }},
      {"voice id of a file row", mediaRow(bob, 8, 1, file),
       [&m](const ChatPtr& row) { m.sendVoiceMessageInfoByChatID(*row->chatId()); }},
      {"video not at 3", mediaRow(bob, 6, 2, video),
       [&m](const ChatPtr& row) { m.sendVideoMessageInfoByChatID(*row->chatId()); }},
      {"video id of a missing row", nullptr, [&m](const ChatPtr&) { m.sendVideoMessageInfoByChatID(987654); }},
      {"file not at 1", mediaRow(bob, 8, 2, file), [&m](const ChatPtr& row) { m.sendFileMessageInfoByChat(row); }},
      {"file id of a voice row", mediaRow(bob, 3, 1, voice),
       [&m](const ChatPtr& row) { m.sendFileMessageInfoByChatID(*row->chatId()); }},
      {"GIF publisher with a sticker", mediaRow(bob, 33, 0, {{"sticker_id", "s"}}),
       [&m](const ChatPtr& row) { m.sendGIFMessageInfoByChat(row); }},
      {"expired GIF", mediaRow(bob, 7, -1, {{"gif_key", "g"}}, now() - 400),
       [&m](const ChatPtr& row) { m.sendGIFMessageInfoByChat(row); }},
      {"card without user_name", mediaRow(bob, 34, 0, {{"display_name", "Carol"}}),
       [&m](const ChatPtr& row) { m.sendContactInfoMessageInfoByChat(row); }},
      {"card whose user_name is a number", mediaRow(bob, 34, 0, {{"user_name", 42}}),
       [&m](const ChatPtr& row) { m.sendContactInfoMessageInfoByChat(row); }},
      {"sticker publisher with a card", mediaRow(bob, 34, 0, {{"user_name", "carol"}}),
       [&m](const ChatPtr& row) { m.sendStickerMessageInfoByChat(row); }},
  };
  for (const Refused& r : refused) r.publish(r.row);

  // Publishing is serial: a row accepted after all of them is the only one to arrive.
  const ChatPtr accepted = mediaRow(bob, 33, 0, {{"sticker_id", "last"}});
  m.sendStickerMessageInfoByChat(accepted);
  ASSERT_TRUE(testsupport::spinUntil([&] { return statusOf(accepted) == 1; }));
  const QList<QJsonObject> envelopes = bobsEnvelopes();
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(envelopes.first().value("id").toInteger(), *accepted->chatId());
  for (const Refused& r : refused) {
    if (!r.row) continue;
    SCOPED_TRACE(r.name);
    const ChatPtr stored = reread(r.row);
    EXPECT_EQ(stored->sendStatus, r.row->sendStatus);
    EXPECT_FALSE(stored->global_id);
  }
}

TEST_F(MediaPublishTest, AConfirmationLeavesRowsBeyondTheirKindsThresholdAlone) {
  const ChatRoomPtr bot = botRoom();
  ASSERT_TRUE(bot);
  PersistentIMManager& m = manager();
  // To a bot, a row that climbed would show its read status.
  const ChatPtr gif = mediaRow(bot, 7, 0, {{"gif_key", "g"}});
  const ChatPtr sticker = mediaRow(bot, 33, 1, {{"sticker_id", "s"}});
  const ChatPtr card = mediaRow(bot, 34, 1, {{"user_name", "carol"}});
  m.sendGIFMessageInfoByChat(gif);
  m.sendStickerMessageInfoByChat(sticker);
  m.sendContactInfoMessageInfoByChat(card);
  // Each is published (the service gave it its global id); a later row's climb comes after their
  // confirmations.
  ASSERT_TRUE(testsupport::spinUntil([&] { return reread(gif)->global_id && reread(card)->global_id; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return reread(sticker)->global_id.has_value(); }));
  const ChatPtr later = mediaRow(bot, 33, 0, {{"sticker_id", "later"}});
  m.sendStickerMessageInfoByChat(later);
  ASSERT_TRUE(testsupport::spinUntil([&] { return statusOf(later) == 3; }));

  EXPECT_EQ(botsEnvelopes().size(), 4);
  EXPECT_EQ(statusOf(gif), 0);
  EXPECT_EQ(statusOf(sticker), 1);
  EXPECT_EQ(statusOf(card), 1);
  EXPECT_FALSE(reread(gif)->dueDate);
  EXPECT_FALSE(hooks->updated().contains(*gif->chatId()));
}

class AlbumPublishTest : public MediaPublishTest {
 protected:
  // The album's message row and one stored photo of it.
  std::pair<ChatPtr, AlbumMediaPtr> album(int albumStatus, int itemStatus, bool isGroup = false,
                                          std::optional<double> itemTime = std::nullopt, ChatRoomPtr room = nullptr) {
    if (!room) room = bob;
    const QString albumId = QStringLiteral("F_0_") + QUuid::createUuid().toString(QUuid::Id128);
    const ChatPtr row = ownRow(room, 9, albumStatus, {});
    AlbumMediaPtr item;
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    EXPECT_TRUE(queue->inDatabase([&](database::Connection& db) {
      row->unique_id = albumId;
      row->updateUniqueId(db);
      row->fromUUID = QStringLiteral("album-device");
      EXPECT_TRUE(row->updateWithDB(db));
      item = AlbumMedia::createMedia({{"thumb_key", "t1@v2"}, {"image_key", "i1@v2"}, {"image_path", "x.jpg"}}, 2,
                                     static_cast<int>(*room->chatRoomId()), QStringLiteral("alice"), itemStatus,
                                     albumId, 3, isGroup);
      if (itemTime) item->time = itemTime;
      EXPECT_TRUE(item->createWithDB(db));
    }));
    return {row, item};
  }
  static AlbumMediaPtr reread(const AlbumMediaPtr& item) { return AlbumMedia::read(*item->chatId()); }
  using MediaPublishTest::reread;
};

TEST_F(AlbumPublishTest, APhotoGoesOutWithItsAlbumPlaceAndTheAlbumRowFollowsIt) {
  const auto albumRows = album(2, 2);
  const ChatPtr& row = albumRows.first;
  const AlbumMediaPtr& item = albumRows.second;
  ASSERT_TRUE(item && item->chatId());
  manager().sendAlbumMediaMessageInfoByAlbumeMediaId(*item->chatId());
  QJsonObject envelope;
  ASSERT_TRUE(testsupport::spinUntil([&] {
    envelope = envelopeOf(bobsEnvelopes(), *item->chatId());
    return !envelope.isEmpty();
  }));
  EXPECT_EQ(keysOf(envelope), kFullKeys);
  EXPECT_EQ(envelope.value("type").toInt(), 4);
  EXPECT_EQ(envelope.value("from").toInt(-1), 1);
  EXPECT_EQ(envelope.value("uuid").toString(), "album-device");
  EXPECT_EQ(envelope.value("read_to_delete_millisecond").toDouble(-1), 0.0);
  const QJsonObject info = decodeEnvelope(envelope, bobKey);
  QJsonObject expected = IMManager::msgInfo_photoMessageInfo(item->txtDict().value_or(QJsonObject()));
  expected.insert("album_id", item->album_id);
  expected.insert("album_index", 3);
  EXPECT_EQ(info, expected);

  ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*item->chatId()); }));
  const AlbumMediaPtr sent = reread(item);
  EXPECT_EQ(sent->sendStatus.value_or(-99), 3);
  ASSERT_TRUE(sent->server_time);
  const ChatPtr albumRow = reread(row);
  EXPECT_EQ(albumRow->sendStatus.value_or(-99), 3);
  ASSERT_TRUE(albumRow->server_time);
  EXPECT_EQ(*albumRow->server_time, *sent->server_time);
  ASSERT_TRUE(albumRow->dueDate);
  EXPECT_NEAR(*albumRow->dueDate, now() + InAppSettingManager::getDefaultDeleteMsgCountTime(), 120);
}

TEST_F(AlbumPublishTest, AnAlbumRowAlreadyFurtherKeepsItsStatusAndServerTime) {
  const auto albumRows = album(4, 2);
  const ChatPtr& row = albumRows.first;
  const AlbumMediaPtr& item = albumRows.second;
  ASSERT_TRUE(item && item->chatId());
  row->server_time = 1600000000;
  row->updateServerTime();
  manager().sendAlbumMediaMessageInfoByAlbumeMediaId(*item->chatId());
  ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*item->chatId()); }));
  EXPECT_EQ(reread(item)->sendStatus.value_or(-99), 3);
  const ChatPtr albumRow = reread(row);
  EXPECT_EQ(albumRow->sendStatus.value_or(-99), 4);
  EXPECT_EQ(albumRow->server_time.value_or(0), 1600000000);
}

TEST_F(AlbumPublishTest, APhotoToABotClimbsToRead) {
  const ChatRoomPtr bot = botRoom();
  ASSERT_TRUE(bot);
  const auto albumRows = album(2, 2, false, std::nullopt, bot);
  const ChatPtr& row = albumRows.first;
  const AlbumMediaPtr& item = albumRows.second;
  ASSERT_TRUE(item && item->chatId());
  manager().sendAlbumMediaMessageInfoByAlbumeMediaId(*item->chatId());
  ASSERT_TRUE(testsupport::spinUntil([&] { return hooks->updated().contains(*item->chatId()); }));
  EXPECT_EQ(reread(item)->sendStatus.value_or(-99), 5);
  EXPECT_EQ(reread(row)->sendStatus.value_or(-99), 5);
  EXPECT_EQ(envelopeOf(botsEnvelopes(), *item->chatId()).value("receiver").toString(), "@shop");
}

TEST_F(AlbumPublishTest, PhotosOfGroupsOfAnotherStatusOrWithoutAlbumAreNotPublished) {
  const auto notUploaded = album(2, 1).second;
  const auto groupItem = album(2, 2, true).second;
  const auto expired = album(2, 2, false, now() - 400).second;
  AlbumMediaPtr orphan;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(queue->inDatabase([&](database::Connection& db) {
    orphan = AlbumMedia::createMedia({{"thumb_key", "t"}, {"image_key", "i"}}, 2, static_cast<int>(*bob->chatRoomId()),
                                     QStringLiteral("alice"), 2, QStringLiteral("F_0_NOALBUM"), 0, false);
    ASSERT_TRUE(orphan->createWithDB(db));
  }));
  for (const AlbumMediaPtr& item : {notUploaded, groupItem, expired, orphan}) {
    ASSERT_TRUE(item && item->chatId());
    manager().sendAlbumMediaMessageInfoByAlbumeMediaId(*item->chatId());
  }
  manager().sendAlbumMediaMessageInfoByAlbumeMediaId(987654);
  const auto accepted = album(2, 2).second;
  manager().sendAlbumMediaMessageInfoByAlbumeMediaId(*accepted->chatId());
  ASSERT_TRUE(testsupport::spinUntil([&] { return reread(accepted)->sendStatus == 3; }));
  ASSERT_EQ(bobsEnvelopes().size(), 1);
  EXPECT_EQ(bobsEnvelopes().first().value("id").toInteger(), *accepted->chatId());
  EXPECT_EQ(reread(notUploaded)->sendStatus, 1);
  EXPECT_EQ(reread(groupItem)->sendStatus, 2);
  EXPECT_EQ(reread(orphan)->sendStatus, 2);
  EXPECT_FALSE(reread(expired)->global_id);
}

// The transfer hub publishes a finished photo upload through the manager it was given at start.
class HubPublishTest : public MediaPublishTest {
 protected:
  void SetUp() override {
    MediaPublishTest::SetUp();
    if (HasFatalFailure()) return;
    previousPublisher_ = filetransfer::DataTransferHandler::oneToOnePublisher();
    auto& config = api::DomainConfig::instance();
    const QStringList hosts = emulator->hosts();
    for (const auto& controller : {config.s3DomainController(), config.s3V2DomainController()}) {
      ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == hosts.size(); }, 20000));
      controller->setValidDomains(hosts);
    }
  }
  void TearDown() override {
    if (hub) hub->internalQueue()->sync([] {});
    hub.reset();
    filetransfer::DataTransferHandler::setOneToOnePublisher(previousPublisher_);
    MediaPublishTest::TearDown();
  }
  static QString mediaFile(const QByteArray& content) {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
    EXPECT_TRUE(DNMRMediaFileManager::instance().saveData(content, DNMRMediaFileManager::getFilePathByFileName(name)));
    return name;
  }

  std::shared_ptr<filetransfer::DataTransferHandler> hub;

 private:
  filetransfer::MediaPublisher previousPublisher_;
};

TEST_F(HubPublishTest, AnUploadedPhotoIsPublishedThroughTheInstalledManager) {
  PersistentIMManager::install();
  hub = filetransfer::DataTransferHandler::create();
  const ChatPtr row = ownRow(bob, 2, 1,
                             {{"thumb_path", mediaFile("the thumbnail")},
                              {"image_path", mediaFile("the full image")},
                              {"thumb_key", ""},
                              {"image_key", ""},
                              {"zip_password", "photo-pass"}});
  hub->uploadPhotoByMessageModel(row);

  QJsonObject envelope;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        envelope = envelopeOf(bobsEnvelopes(), *row->chatId());
        return !envelope.isEmpty();
      },
      60000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return statusOf(row) == 3; }));
  EXPECT_EQ(envelope.value("type").toInt(), 4);
  EXPECT_EQ(keysOf(envelope), kImageKeys);
  // The peer learns the keys the upload stored.
  const QJsonObject stored = reread(row)->txtDict().value_or(QJsonObject());
  const QJsonObject info = decodeEnvelope(envelope, bobKey);
  EXPECT_FALSE(stored.value("image_key").toString().isEmpty());
  EXPECT_EQ(info.value("image_key").toString(), stored.value("image_key").toString());
  EXPECT_EQ(info.value("thumb_key").toString(), stored.value("thumb_key").toString());
  EXPECT_EQ(info.value("zip_password").toString(), "photo-pass");
  EXPECT_FALSE(info.contains("image_path"));
}

}  // namespace
