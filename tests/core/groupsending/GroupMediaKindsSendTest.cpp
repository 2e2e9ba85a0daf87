// Videos, files, stickers and contact cards alice sends to a group, and the publish step of each
// media kind: what reaches bob's message box under the group's key, at which status each row
// ends, and the rows a step leaves alone or deletes.
#include <gtest/gtest.h>

#include <QUrl>

#include "GroupMediaSendTestSupport.h"
#include "TestClips.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using namespace groupmediatest;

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

}  // namespace
