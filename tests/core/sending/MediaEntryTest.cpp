// Media sent to one peer: the files prepared in alice's media folder, the pending row and its
// payload, the room's last message, the interface notice, and the hand-over to the transfer hub
// (whose uploads reach the emulator's storage) or to the publisher.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>

#include "MediaSendTestSupport.h"
#include "TestClips.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

using mediasendtest::jsonOf;
using mediasendtest::Post;

class MediaEntryTest : public mediasendtest::MediaSendTest {
 protected:
  // The one new-row notice posted for the row (the transfer hub posts changes of its own).
  Post postOf(qint64 id) {
    Post found;
    int n = 0;
    for (const Post& post : posts->posts())
      if (!post.isAlbumItem && post.id == id && post.type == 0) {
        found = post;
        ++n;
      }
    EXPECT_EQ(n, 1) << "notices of row " << id;
    return found;
  }
  bool waitPublished(const QString& what, int n) {
    return testsupport::spinUntil([&] { return published->idsOf(what).size() >= n; }, 60000);
  }
  QString writeClip(const QString& name) {
    const QString path = tempDir.filePath(name);
    EXPECT_TRUE(testclips::writeClip(path, testclips::Clip{}));
    return path;
  }
};

TEST_F(MediaEntryTest, APhotoIsResizedStoredPendingShownUploadedUnderItsPasswordAndPublished) {
  manager().sendPhoto(picture(5000, 3000), kPeer, QStringLiteral("look at this"));
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeImage);
  ASSERT_EQ(rows.size(), 1);
  const ChatPtr row = rows.first();
  const qint64 id = row->chatId().value_or(-1);
  // Shown while still pending, with the payload the sender made.
  const Post shown = postOf(id);
  EXPECT_EQ(shown.type, 0);
  EXPECT_EQ(shown.status, 0);
  const QJsonObject made = jsonOf(shown.text);
  EXPECT_EQ(made.value("thumb_key"), QJsonValue(""));
  EXPECT_EQ(made.value("image_key"), QJsonValue(""));
  EXPECT_EQ(made.value("msg"), QJsonValue("look at this"));
  EXPECT_EQ(made.value("image_width"), QJsonValue(2560.0));
  EXPECT_EQ(made.value("image_height"), QJsonValue(1536.0));
  const QString password = made.value("zip_password").toString();
  EXPECT_TRUE(isZipPassword(password));
  const QString imageName = made.value("image_path").toString();
  const QString thumbName = made.value("thumb_path").toString();
  EXPECT_TRUE(isRandomName(imageName, ".jpg")) << imageName.toStdString();
  EXPECT_TRUE(isRandomName(thumbName, ".jpg")) << thumbName.toStdString();
  EXPECT_NE(imageName, thumbName);
  EXPECT_EQ(jpegSize(imageName), QSize(2560, 1536));
  EXPECT_EQ(jpegSize(thumbName), QSize(640, 384));
  EXPECT_EQ(made.size(), 8);

  const ChatRoomPtr room = peerRoom(kPeer);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->lastReceiveMessageId, id);
  EXPECT_EQ(row->chatroomId, static_cast<int>(room->chatRoomId().value_or(-1)));
  EXPECT_EQ(row->sender, QStringLiteral("alice"));

  // The hub zipped both files under the row's password, stored the keys and handed the row on.
  ASSERT_TRUE(waitPublished("photo", 1));
  EXPECT_EQ(published->idsOf("photo"), QList<qint64>{id});
  const ChatPtr uploaded = reread(row);
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->sendStatus, 2);
  const QJsonObject keys = jsonOf(uploaded->text());
  EXPECT_EQ(uploadedContent(keys.value("image_key").toString(), password), mediaContent(imageName));
  EXPECT_EQ(uploadedContent(keys.value("thumb_key").toString(), password), mediaContent(thumbName));
}

TEST_F(MediaEntryTest, PhotosWithoutCaptionCarryNoMsgAndEachHasItsOwnPasswordAndFiles) {
  manager().sendPhoto(picture(300, 200), kPeer, QString());
  manager().sendPhoto(picture(200, 300), kPeer, QStringLiteral(""));
  manager().sendPhoto(QImage(), kPeer, QStringLiteral("no picture"));
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeImage);
  ASSERT_EQ(rows.size(), 2);
  const QJsonObject first = jsonOf(rows[0]->text());
  const QJsonObject second = jsonOf(rows[1]->text());
  EXPECT_FALSE(first.contains("msg"));
  EXPECT_FALSE(second.contains("msg"));
  // Small pictures keep their size; the thumbnail is not enlarged.
  EXPECT_EQ(first.value("image_width"), QJsonValue(300.0));
  EXPECT_EQ(second.value("image_height"), QJsonValue(300.0));
  EXPECT_EQ(jpegSize(first.value("thumb_path").toString()), QSize(300, 200));
  EXPECT_NE(first.value("zip_password"), second.value("zip_password"));
  EXPECT_NE(first.value("image_path"), second.value("image_path"));
  // Shown in call order, the last one is the room's last message.
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, rows[1]->chatId().value_or(-1));
  ASSERT_TRUE(waitPublished("photo", 2));
}

TEST_F(MediaEntryTest, GifDataUpToTenMebibytesGoesAsAGifPhotoLongerAsAPlainPhoto) {
  const QByteArray atLimit(PersistentIMManager::kMaxGifDataLength, 'g');
  const QByteArray overLimit(PersistentIMManager::kMaxGifDataLength + 1, 'g');
  manager().sendGIFPhoto(picture(120, 80), atLimit, QStringLiteral("gif"), kPeer);
  manager().sendGIFPhoto(picture(120, 80), overLimit, QString(), kPeer);
  manager().sendGIFPhoto(picture(120, 80), QByteArray(), QString(), kPeer);
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeImage);
  ASSERT_EQ(rows.size(), 3);
  const QJsonObject gif = jsonOf(postOf(rows[0]->chatId().value_or(-1)).text);
  EXPECT_TRUE(isRandomName(gif.value("gif_path").toString(), ".gif"));
  EXPECT_EQ(gif.value("gif_key"), QJsonValue(""));
  EXPECT_EQ(gif.value("msg"), QJsonValue("gif"));
  EXPECT_EQ(gif.value("image_width"), QJsonValue(120.0));
  EXPECT_EQ(mediaContent(gif.value("gif_path").toString()), atLimit);
  for (int i : {1, 2}) {
    const QJsonObject still = jsonOf(rows[i]->text());
    EXPECT_FALSE(still.contains("gif_path")) << i;
    EXPECT_FALSE(still.contains("gif_key")) << i;
    EXPECT_TRUE(still.contains("image_path")) << i;
  }
  ASSERT_TRUE(waitPublished("photo", 3));
}

TEST_F(MediaEntryTest, AVideoGetsItsFirstFrameThumbnailIsConvertedUploadedAndPublished) {
  const QString source = writeClip(QStringLiteral("holiday clip.mp4"));
  manager().sendVideo(QUrl::fromLocalFile(source), kPeer);
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeVideo);
  ASSERT_EQ(rows.size(), 1);
  const qint64 id = rows[0]->chatId().value_or(-1);
  // The conversion starts before the row is shown: only what it leaves alone is checked here (the
  // data form below shows the row first).
  const QJsonObject made = jsonOf(postOf(id).text);
  EXPECT_EQ(made.value("oriPath"), QJsonValue(source));
  EXPECT_EQ(made.value("image_width"), QJsonValue(320.0));
  EXPECT_EQ(made.value("image_height"), QJsonValue(240.0));
  EXPECT_TRUE(isZipPassword(made.value("zip_password").toString()));
  const QString thumbName = made.value("thumb_path").toString();
  EXPECT_TRUE(isRandomName(thumbName, ".jpg"));
  EXPECT_EQ(jpegSize(thumbName), QSize(320, 240));
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, id);

  // Converted into the media folder, uploaded, handed to the video publisher.
  ASSERT_TRUE(waitPublished("video", 1));
  EXPECT_EQ(published->idsOf("video"), QList<qint64>{id});
  const QJsonObject done = jsonOf(reread(rows[0])->text());
  EXPECT_FALSE(done.value("video_path").toString().isEmpty());
  EXPECT_GT(done.value("video_size").toDouble(), 0);
  EXPECT_EQ(uploadedContent(done.value("video_key").toString(), made.value("zip_password").toString()),
            mediaContent(done.value("video_path").toString()));
  EXPECT_EQ(reread(rows[0])->sendStatus, 3);
}

TEST_F(MediaEntryTest, VideosWithoutAUsableFileOrFrameStoreNothing) {
  const QString clip = writeClip(QStringLiteral("clip.mp4"));
  const QString notVideo = tempDir.filePath(QStringLiteral("notes.mp4"));
  {
    QFile file(notVideo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some text, no frames");
  }
  const QUrl missing = QUrl::fromLocalFile(tempDir.filePath(QStringLiteral("gone.mp4")));
  manager().sendVideo(QUrl(), kPeer);
  manager().sendVideo(missing, kPeer);
  manager().sendVideo(QUrl::fromLocalFile(notVideo), kPeer);
  manager().sendVideoByData(QByteArray(), QUrl::fromLocalFile(clip), kPeer);
  manager().sendVideoByData("data", QUrl(), kPeer);
  manager().sendVideoByData("data", QUrl::fromLocalFile(clip), QString());
  manager().sendVideoByData("data", missing, kPeer);
  manager().sendVideoByData("data", QUrl::fromLocalFile(notVideo), kPeer);
  drain();
  EXPECT_TRUE(rowsOfKind(Chat::kTypeVideo).isEmpty());
  EXPECT_TRUE(posts->posts().empty());
}

TEST_F(MediaEntryTest, AVideoFromDataTakesItsContentFromTheFile) {
  const QString source = writeClip(QStringLiteral("picked.mp4"));
  manager().sendVideoByData("not the video", QUrl::fromLocalFile(source), kPeer);
  drain();
  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeVideo);
  ASSERT_EQ(rows.size(), 1);
  const Post shown = postOf(rows[0]->chatId().value_or(-1));
  EXPECT_EQ(shown.status, 0);
  const QJsonObject made = jsonOf(shown.text);
  EXPECT_EQ(made.value("oriPath"), QJsonValue(source));
  EXPECT_EQ(made.value("image_width"), QJsonValue(320.0));
  EXPECT_EQ(made.value("image_height"), QJsonValue(240.0));
  EXPECT_TRUE(isZipPassword(made.value("zip_password").toString()));
  EXPECT_EQ(made.value("video_path"), QJsonValue(""));
  EXPECT_EQ(made.value("video_key"), QJsonValue(""));
  EXPECT_EQ(made.value("thumb_key"), QJsonValue(""));
  EXPECT_EQ(made.value("video_size"), QJsonValue(0));
  EXPECT_EQ(made.value("video_duration"), QJsonValue(0));
  EXPECT_EQ(made.size(), 10);
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, rows[0]->chatId().value_or(-2));
  ASSERT_TRUE(waitPublished("video", 1));
  EXPECT_GT(jsonOf(reread(rows[0])->text()).value("video_duration").toDouble(), 0);
}

TEST_F(MediaEntryTest, AFileIsCopiedUnderARandomNameKeepsItsDisplayNameAndIsUploaded) {
  const QByteArray content("quarterly numbers\n1,2,3\n");
  const QString source = tempDir.filePath(QStringLiteral("..report final;v2.csv"));
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  manager().sendFile(QUrl::fromLocalFile(source), kPeer);
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeFile);
  ASSERT_EQ(rows.size(), 1);
  const ChatPtr row = rows[0];
  const qint64 id = row->chatId().value_or(-1);
  const Post shown = postOf(id);
  EXPECT_EQ(shown.type, 0);
  EXPECT_EQ(shown.status, 0);
  const QJsonObject made = jsonOf(shown.text);
  EXPECT_EQ(made.value("ori_path"), QJsonValue(source));
  EXPECT_EQ(made.value("file_key"), QJsonValue(""));
  EXPECT_EQ(made.value("file_name"), QJsonValue("..report final;v2.csv"));
  EXPECT_EQ(made.value("file_size").toDouble(), double(content.size()));
  const QString copy = made.value("file_path").toString();
  EXPECT_TRUE(isRandomName(copy, "")) << copy.toStdString();
  EXPECT_EQ(mediaContent(copy), content);
  const QString password = made.value("zip_password").toString();
  EXPECT_TRUE(isZipPassword(password));
  EXPECT_EQ(made.size(), 6);

  EXPECT_EQ(row->readCount, 1);
  EXPECT_EQ(row->show, 1);
  EXPECT_EQ(row->fromDevice, 1);
  EXPECT_EQ(row->hash_type, 1);
  EXPECT_EQ(row->playStatus, 1);
  EXPECT_EQ(row->readToDeleteTime, 0);
  EXPECT_EQ(row->fromUUID, uuidOf(QStringLiteral("alice")));
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, id);

  ASSERT_TRUE(waitPublished("file", 1));
  EXPECT_EQ(published->idsOf("file"), QList<qint64>{id});
  const ChatPtr uploaded = reread(row);
  EXPECT_EQ(uploaded->sendStatus, 1);
  EXPECT_EQ(uploadedContent(jsonOf(uploaded->text()).value("file_key").toString(), password), content);
}

TEST_F(MediaEntryTest, AFirstFileToAPeerWithoutARoomYetCreatesTheRoom) {
  const QString source = tempDir.filePath(QStringLiteral("hello.txt"));
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hi");
  }
  ASSERT_FALSE(peerRoom(QStringLiteral("dave")));
  manager().sendFile(QUrl::fromLocalFile(source), QStringLiteral("dave"));
  drain();
  const ChatRoomPtr room = peerRoom(QStringLiteral("dave"));
  ASSERT_TRUE(room);
  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeFile);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]->chatroomId, static_cast<int>(room->chatRoomId().value_or(-1)));
  EXPECT_EQ(room->lastReceiveMessageId, rows[0]->chatId().value_or(-2));
  ASSERT_TRUE(waitPublished("file", 1));
}

TEST_F(MediaEntryTest, FilesThatCannotBeReadStoreNothing) {
  // A folder exists but cannot be read as a file.
  const QString unreadable = tempDir.filePath(QStringLiteral("folder.bin"));
  ASSERT_TRUE(QDir().mkpath(unreadable));
  const QStringList before = QDir(QFileInfo(mediaPath(QStringLiteral("probe"))).absolutePath()).entryList(QDir::Files);
  manager().sendFile(QUrl(), kPeer);
  manager().sendFile(QUrl::fromLocalFile(tempDir.filePath(QStringLiteral("gone.txt"))), kPeer);
  manager().sendFile(QUrl::fromLocalFile(unreadable), kPeer);
  drain();
  EXPECT_TRUE(rowsOfKind(Chat::kTypeFile).isEmpty());
  EXPECT_TRUE(posts->posts().empty());
  EXPECT_EQ(QDir(QFileInfo(mediaPath(QStringLiteral("probe"))).absolutePath()).entryList(QDir::Files), before);
}

TEST_F(MediaEntryTest, AGifByKeyIsStoredAtMinusOneShownAndGoesToItsPublisher) {
  manager().sendGIF(QString(), kPeer);
  manager().sendGIF(QStringLiteral("gif-search-key-42"), kPeer);
  drain();
  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeGif);
  ASSERT_EQ(rows.size(), 1);
  const qint64 id = rows[0]->chatId().value_or(-1);
  const Post shown = postOf(id);
  EXPECT_EQ(shown.status, -1);
  EXPECT_EQ(jsonOf(shown.text), (QJsonObject{{"gif_key", "gif-search-key-42"}}));
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, id);
  EXPECT_TRUE(published->idsOf("photo").isEmpty());
  EXPECT_EQ(presignRequests(), 0);
  // The GIF publisher takes it to bob's message box.
  ASSERT_TRUE(testsupport::spinUntil([this] { return !bobsEnvelopes().isEmpty(); }, 30000));
  EXPECT_EQ(bobsEnvelopes().first().value("type"), QJsonValue(7));
}

TEST_F(MediaEntryTest, AStickerCarriesAQuoteOnlyWhenItsSenderHasAKnownName) {
  const ChatRoomPtr room = roomOf(kPeer);
  auto quoted = std::make_shared<Chat>();
  quoted->sender = kPeer;
  quoted->messageType = Chat::kTypeText;
  quoted->setText(QStringLiteral("{\"msg\":\"see you\"}"));
  quoted->global_id = 9001;
  auto stranger = std::make_shared<Chat>(*quoted);
  stranger->sender = QStringLiteral("nobody-known");
  const QJsonObject sticker{{"productId", "p1"}, {"stickerId", "s7"}, {"name", "wave"}};

  manager().sendSticker(QJsonObject(), quoted, kPeer);
  manager().sendSticker(sticker, quoted, kPeer);
  manager().sendSticker(sticker, stranger, kPeer);
  manager().sendSticker(sticker, nullptr, kPeer);
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeSticker);
  ASSERT_EQ(rows.size(), 3);
  QJsonObject withQuote = sticker;
  withQuote.insert("quote", QJsonObject{{"display_name", "Bob B"},
                                        {"content", quoted->getMessageString()},
                                        {"account_name", kPeer},
                                        {"global_id", 9001}});
  EXPECT_EQ(jsonOf(rows[0]->text()), withQuote);
  EXPECT_EQ(jsonOf(rows[1]->text()), sticker);
  EXPECT_EQ(jsonOf(rows[2]->text()), sticker);
  for (const ChatPtr& row : rows) {
    EXPECT_EQ(postOf(row->chatId().value_or(-1)).status, 0);
    EXPECT_EQ(row->chatroomId, static_cast<int>(room->chatRoomId().value_or(-1)));
  }
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, rows[2]->chatId().value_or(-2));
  // Each goes straight to the sticker publisher.
  ASSERT_TRUE(testsupport::spinUntil([this] { return bobsEnvelopes().size() >= 3; }, 30000));
  for (const QJsonObject& envelope : bobsEnvelopes()) EXPECT_EQ(envelope.value("type"), QJsonValue(33));
}

TEST_F(MediaEntryTest, AContactCardCarriesTheKnownDetailsOfTheCard) {
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  ASSERT_TRUE(AccountPreferenceManager::instance().setPhotoKey(QStringLiteral("alice-photo-key"), "alice"));
  ASSERT_GT(LoginManager::instance().user_id(), 0);
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  carol->displayName = QStringLiteral("Carol C");
  carol->userId = 0;
  ASSERT_TRUE(carol->create());
  auto erin = std::make_shared<Contact>();
  erin->accountName = QStringLiteral("erin");
  erin->userId = 77;
  erin->photoKey = QStringLiteral("erin-photo");
  ASSERT_TRUE(erin->create());

  manager().sendContactInfoWithContactAccountName(QString(), kPeer);
  manager().sendContactInfoWithContactAccountName(QStringLiteral("carol"), QString());
  manager().sendContactInfoWithContactAccountName(QStringLiteral("alice"), kPeer);
  manager().sendContactInfoWithContactAccountName(QStringLiteral("carol"), kPeer);
  manager().sendContactInfoWithContactAccountName(QStringLiteral("erin"), kPeer);
  manager().sendContactInfoWithContactAccountName(QStringLiteral("zed"), kPeer);
  drain();

  const QList<ChatPtr> rows = rowsOfKind(Chat::kTypeContactCard);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(jsonOf(rows[0]->text()), (QJsonObject{{"user_name", "alice"},
                                                  {"display_name", "Alice A"},
                                                  {"user_id", LoginManager::instance().user_id()},
                                                  {"photo_key", "alice-photo-key"}}));
  EXPECT_EQ(jsonOf(rows[1]->text()), (QJsonObject{{"user_name", "carol"}, {"display_name", "Carol C"}}));
  EXPECT_EQ(jsonOf(rows[2]->text()),
            (QJsonObject{{"user_name", "erin"}, {"user_id", 77}, {"photo_key", "erin-photo"}}));
  EXPECT_EQ(jsonOf(rows[3]->text()), (QJsonObject{{"user_name", "zed"}}));
  for (const ChatPtr& row : rows) EXPECT_EQ(postOf(row->chatId().value_or(-1)).status, 0);
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, rows[3]->chatId().value_or(-2));
  ASSERT_TRUE(testsupport::spinUntil([this] { return bobsEnvelopes().size() >= 4; }, 30000));
  for (const QJsonObject& envelope : bobsEnvelopes()) EXPECT_EQ(envelope.value("type"), QJsonValue(34));
}

}  // namespace
