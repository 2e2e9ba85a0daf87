// Media between people on the emulator, each in a process of their own (own keychain, database,
// engine, web socket, media folder): alice (this process) sends bob a photo, an album of three
// photos, a GIF photo, a GIF picked by key, a video (converted to MP4 before the upload), a file,
// a sticker and a contact card through the manager's entry points. Bob receives each of them,
// fetches thumbnails through his download servicer and full images, videos and files through his
// transfer hub, and finds the very bytes alice stored. Bob forwards each to carol, who receives
// them too. A sender killed while its upload is held by the storage finishes the send after the
// restart's reconnect pass.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <mutex>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "MediaEndToEndSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/rooms/AlbumMedia.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"
#include "platform/Keychain.h"

namespace {

using namespace mediatest;
using conversationtest::Identity;
using ChatPtr = std::shared_ptr<Chat>;

const char kShareVariable[] = "DNMR_MEDIA_CONVERSATION_SHARE";
using peertest::Share;
const QString kManifest = QStringLiteral("manifest.json");
constexpr int kAlbumSize = 3;

// Finished statuses of own rows once the service took them, and of received rows once shown.
constexpr int kSentPhoto = 3, kSentVideo = 4, kSentFile = 2, kSentVoice = 2, kSentSticker = 1, kSentCard = 1,
              kSentGifKey = 0;
// Received photos and videos of another account stand at 0 once shown; albums and their photos
// are stored finished.
constexpr int kReceivedPhoto = 0, kReceivedVideo = 0, kReceivedFile = 2, kReceivedGif = 0, kReceivedSticker = 1;
constexpr int kReceivedAlbum = 3;

// A voice note as the phone clients send one: its archive stored, then the row published.
void sendVoiceNote(const QString& to) {
  const QJsonObject info = uploadVoiceNote();
  ASSERT_FALSE(info.isEmpty());
  auto& sender = PersistentIMManager::instance();
  const ChatPtr row =
      sender.createChatWithMediaInfo(info, 1, Chat::kTypeVoice, sender.getChatroomFromCacheOrDBByName(to));
  ASSERT_TRUE(row && row->chatId());
  sender.sendVoiceMessageInfoByChatID(*row->chatId());
}

bool bringUpMediaChild(const Share& share, const QString& name) {
  return peertest::childBringUp(share, name, installMedia);
}

// Rows of the signed-in account's database of a sender and kind, by id (hidden rows left out).
QList<ChatPtr> rowsOf(const QString& sender, int kind) {
  QList<ChatPtr> out;
  for (const ChatPtr& row : Chat::listAll())
    if (row->sender == sender && row->messageType == kind && row->show.value_or(0) == 1) out << row;
  return out;
}
// Waits until exactly `count` rows of the sender and kind stand at `status`; answers them.
QList<ChatPtr> waitForRows(const QString& sender, int kind, int count, int status, int timeoutMs = 60000) {
  QList<ChatPtr> rows;
  const bool reached = testsupport::spinUntil(
      [&] {
        rows = rowsOf(sender, kind);
        if (rows.size() != count) return false;
        for (const ChatPtr& row : rows)
          if (row->sendStatus.value_or(-100) != status) return false;
        return true;
      },
      timeoutMs);
  if (reached) return rows;
  QStringList found;
  for (const ChatPtr& row : rows) found << QString::number(row->sendStatus.value_or(-100));
  ADD_FAILURE() << "rows of " << sender.toStdString() << " of kind " << kind << " at status " << status
                << ": found statuses [" << found.join(',').toStdString() << "]";
  return {};
}
// The one album row of the sender once its album id is written (the id follows the row's insert).
QList<ChatPtr> waitForAlbumRow(const QString& sender) {
  QList<ChatPtr> albums;
  testsupport::spinUntil(
      [&] {
        albums = rowsOf(sender, Chat::kTypeAlbum);
        return albums.size() == 1 && !albums.first()->unique_id.isEmpty();
      },
      60000);
  return albums;
}

// Everything `from` sent arrived at this account complete: rows of the right kind and status,
// and the files the sender stored. `forwardFrom`: the forward mark the rows carry, or null.
void expectEverythingArrives(const Share& share, const QString& from, const QString& forwardFrom) {
  ASSERT_TRUE(share.waitForMark(QStringLiteral("sent")));
  const QJsonObject manifest = share.readMark(kManifest);
  ASSERT_FALSE(manifest.isEmpty());

  const QList<ChatPtr> images = waitForRows(from, Chat::kTypeImage, 2, kReceivedPhoto);
  ASSERT_EQ(images.size(), 2);
  const auto [photo, gif] = photoAndGif(images);
  ASSERT_TRUE(photo && gif);
  EXPECT_EQ(field(photo, "msg"), QStringLiteral("a photo"));
  EXPECT_EQ(field(gif, "msg"), QStringLiteral("a gif"));
  expectImageArrives(photo, manifest.value("photo").toObject(), QStringLiteral("photo"));
  expectImageArrives(gif, manifest.value("gif").toObject(), QStringLiteral("gif photo"));

  const QList<ChatPtr> albums = waitForRows(from, Chat::kTypeAlbum, 1, kReceivedAlbum);
  ASSERT_EQ(albums.size(), 1);
  const QList<AlbumMediaPtr> items = waitForAlbumItems(albums.first()->unique_id, kAlbumSize, kReceivedAlbum);
  ASSERT_EQ(items.size(), kAlbumSize);
  for (int i = 0; i < kAlbumSize; ++i) {
    EXPECT_EQ(items[i]->album_index, i);
    expectImageArrives(items[i], manifest.value(QStringLiteral("album%1").arg(i)).toObject(),
                       QStringLiteral("album photo %1").arg(i));
  }

  const QList<ChatPtr> videos = waitForRows(from, Chat::kTypeVideo, 1, kReceivedVideo);
  ASSERT_EQ(videos.size(), 1);
  expectVideoArrives(videos.first(), manifest.value("video").toObject());

  const QList<ChatPtr> files = waitForRows(from, Chat::kTypeFile, 1, kReceivedFile);
  ASSERT_EQ(files.size(), 1);
  expectFileArrives(files.first(), manifest.value("file").toObject());

  if (!forwardFrom.isNull()) {
    for (const RowPtr& row : QList<RowPtr>{photo, gif, items.first(), videos.first(), files.first()})
      EXPECT_EQ(field(row, "forward_from"), forwardFrom) << row->messageType.value_or(-1);
  }

  const QList<ChatPtr> stickers = waitForRows(from, Chat::kTypeSticker, 1, kReceivedSticker);
  ASSERT_EQ(stickers.size(), 1);
  EXPECT_EQ(field(stickers.first(), "stickerId"), QStringLiteral("st-7"));
  // A voice note is shown once the download servicer stored its file.
  QList<ChatPtr> voices;
  testsupport::spinUntil(
      [&] {
        voices = rowsOf(from, Chat::kTypeVoice);
        return voices.size() == 1 && !field(voices.first(), "voice_path").isEmpty();
      },
      60000);
  ASSERT_EQ(voices.size(), 1);
  EXPECT_EQ(mediaDigest(field(voices.first(), "voice_path")),
            manifest.value("voice").toObject().value("voice").toString());
  if (!forwardFrom.isNull()) {
    EXPECT_EQ(field(voices.first(), "forward_from"), forwardFrom);
  }
  const QList<ChatPtr> gifKeys = waitForRows(from, Chat::kTypeGif, 1, kReceivedGif);
  ASSERT_EQ(gifKeys.size(), 1);
  EXPECT_EQ(field(gifKeys.first(), "gif_key"), QStringLiteral("gif-search-key-1"));
  QList<ChatPtr> cards;
  testsupport::spinUntil(
      [&] {
        cards = rowsOf(from, Chat::kTypeContactCard);
        return cards.size() == 1 && cards.first()->sendStatus.value_or(-100) >= 0;
      },
      60000);
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(field(cards.first(), "user_name"), QStringLiteral("dave"));
}

class MediaConversation : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 801, 1);
    bob = Identity::make(QStringLiteral("bob"), 802, 2);
    carol = Identity::make(QStringLiteral("carol"), 803, 0);
    dave = Identity::make(QStringLiteral("dave"), 804, 0);
    QJsonObject people;
    for (const Identity* person : {&alice, &bob, &carol, &dave}) {
      conversationtest::seedOnService(*emulator, *person);
      people.insert(person->name, person->toJson());
    }
    const peertest::Share share = peertest::Share::write(emulator->deploymentFile(), people, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    marks = share.marks;
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    installMedia();
    ASSERT_TRUE(conversationtest::bringUp(alice, share.keychainOf(QStringLiteral("alice"))));
    ASSERT_TRUE(tempDir.isValid());
  }
  void TearDown() override {
    if (const auto hub = Hub::hubHandler()) hub->internalQueue()->sync([] {});
    conversationtest::bringDown();
    // Later tests of this process make their own download servicers, or none.
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                                            nullptr);
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  using ChildResult = peertest::ChildResult;
  std::unique_ptr<QProcess> startPeer(const QString& filter) {
    return peertest::startPeer(kShareVariable, sharePath, filter);
  }
  static ChildResult finishPeer(QProcess& child) { return peertest::finishPeer(child); }
  static void expectPassed(const ChildResult& result) { peertest::expectPassed(result); }
  Share share() const {
    Share s;
    s.marks = marks;
    return s;
  }

  Identity alice, bob, carol, dave;
  QString marks, sharePath;
  QTemporaryDir tempDir;
};

}  // namespace

TEST_F(MediaConversation, EveryKindOfMediaReachesBobWholeAndBobsForwardsReachCarol) {
  auto& sender = PersistentIMManager::instance();
  auto bobProcess = startPeer(QStringLiteral("MediaPeer.Bob"));
  auto carolProcess = startPeer(QStringLiteral("MediaPeer.Carol"));
  const QString me = QStringLiteral("alice");
  const QString to = QStringLiteral("bob");

  const QString clip = tempDir.filePath(QStringLiteral("clip.mp4"));
  ASSERT_TRUE(testclips::writeClip(clip, testclips::Clip{}));
  const QString filePath = tempDir.filePath(QStringLiteral("report.txt"));
  {
    QFile file(filePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileContent());
  }

  sender.sendPhoto(picture(900, 700, QColor(200, 40, 40)), to, QStringLiteral("a photo"));
  QList<filetransfer::MediaUploadObjectPtr> album;
  for (int i = 0; i < kAlbumSize; ++i)
    album << filetransfer::MediaUploadObject::createPhotoObject(picture(600 + 40 * i, 400, QColor(30, 60 * i, 200)),
                                                                QString());
  sender.sendMediaObjects(album, to, false);
  sender.sendGIFPhoto(picture(320, 240, QColor(10, 200, 10)), gifContent(), QStringLiteral("a gif"), to);
  sender.sendGIF(QStringLiteral("gif-search-key-1"), to);
  sender.sendVideo(QUrl::fromLocalFile(clip), to);
  sender.sendFile(QUrl::fromLocalFile(filePath), to);
  sender.sendSticker(QJsonObject{{"productId", "pack-3"}, {"stickerId", "st-7"}, {"name", "wave"}}, nullptr, to);
  sender.sendContactInfoWithContactAccountName(QStringLiteral("dave"), to);
  sendVoiceNote(to);
  ASSERT_FALSE(HasFatalFailure());

  // Every row climbs to its finished status: its files uploaded and the envelope taken.
  const QList<ChatPtr> images = waitForRows(me, Chat::kTypeImage, 2, kSentPhoto);
  ASSERT_EQ(images.size(), 2) << "photo and GIF photo published";
  const auto [photo, gif] = photoAndGif(images);
  ASSERT_TRUE(photo && gif);
  const QList<ChatPtr> albums = waitForAlbumRow(me);
  ASSERT_EQ(albums.size(), 1);
  const QList<AlbumMediaPtr> items = waitForAlbumItems(albums.first()->unique_id, kAlbumSize, kSentPhoto);
  ASSERT_EQ(items.size(), kAlbumSize) << "every album photo published";
  const QList<ChatPtr> videos = waitForRows(me, Chat::kTypeVideo, 1, kSentVideo, 90000);
  ASSERT_EQ(videos.size(), 1) << "video converted, uploaded and published";
  const QList<ChatPtr> files = waitForRows(me, Chat::kTypeFile, 1, kSentFile);
  ASSERT_EQ(files.size(), 1) << "file published";
  EXPECT_EQ(waitForRows(me, Chat::kTypeSticker, 1, kSentSticker).size(), 1);
  EXPECT_EQ(waitForRows(me, Chat::kTypeContactCard, 1, kSentCard).size(), 1);
  EXPECT_EQ(waitForRows(me, Chat::kTypeGif, 1, kSentGifKey).size(), 1);

  // What the receivers must find, byte for byte.
  const ChatPtr video = videos.first();
  EXPECT_TRUE(field(video, "video_path").endsWith(QStringLiteral(".mp4")));
  EXPECT_GT(textOf(video).value("video_size").toInteger(), 0);
  QJsonObject manifest{{"photo", imageDigests(photo)},
                       {"gif", imageDigests(gif)},
                       {"video", QJsonObject{{"thumb", mediaDigest(field(video, "thumb_path"))},
                                             {"video", mediaDigest(field(video, "video_path"))},
                                             {"videoSize", textOf(video).value("video_size").toInteger()}}},
                       {"file", QJsonObject{{"file", digestOf(fileContent())}, {"name", "report.txt"}}},
                       {"voice", QJsonObject{{"voice", digestOf(voiceContent())}}}};
  EXPECT_EQ(waitForRows(me, Chat::kTypeVoice, 1, kSentVoice).size(), 1) << "voice note published";
  for (int i = 0; i < kAlbumSize; ++i) manifest.insert(QStringLiteral("album%1").arg(i), imageDigests(items[i]));
  for (auto it = manifest.begin(); it != manifest.end(); ++it)
    for (const QJsonValue& digest : it.value().toObject())
      EXPECT_FALSE(digest.isString() && digest.toString().isEmpty()) << "alice's file of " << it.key().toStdString();
  EXPECT_EQ(manifest.value("gif").toObject().value("gif").toString(), digestOf(gifContent()));
  EXPECT_EQ(mediaDigest(field(files.first(), "file_path")), digestOf(fileContent()));
  share().mark(kManifest, QJsonDocument(manifest).toJson());
  share().mark(QStringLiteral("sent"));

  expectPassed(finishPeer(*bobProcess));
  expectPassed(finishPeer(*carolProcess));
}

TEST(MediaPeer, Bob) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the media conversation tests";
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("bob")));
  const QString alice = QStringLiteral("alice");
  const QString carol = QStringLiteral("carol");

  expectEverythingArrives(share, alice, QString());
  if (HasFatalFailure()) return;

  // Bob forwards each of them to carol; the files go under new names of his own.
  auto& sender = PersistentIMManager::instance();
  const auto [photo, gif] = photoAndGif(rowsOf(alice, Chat::kTypeImage));
  sender.sendImageTypeMessageToReceiver(carol, 2, textOf(reread(photo)), alice);
  sender.sendImageTypeMessageToReceiver(carol, 2, textOf(reread(gif)), alice);
  QList<QJsonObject> albumInfos;
  for (const auto& item : albumItems(rowsOf(alice, Chat::kTypeAlbum).first()->unique_id))
    albumInfos << textOf(reread(item));
  sender.sendAlbumTypeMessageToReceiver(carol, 2, albumInfos, alice);
  const ChatPtr video = rowsOf(alice, Chat::kTypeVideo).first();
  sender.sendVideoTypeMessageToReceiver(carol, 3, textOf(reread(video)), alice);
  const ChatPtr file = rowsOf(alice, Chat::kTypeFile).first();
  sender.sendFileTypeMessageToReceiver(carol, 1, textOf(reread(file)), alice);
  const ChatPtr voice = rowsOf(alice, Chat::kTypeVoice).first();
  sender.sendVoiceTypeMessageToReceiver(carol, 1, textOf(reread(voice)), alice);
  // Stickers and GIFs picked by key have no forward of their own: they are sent again as they are.
  const ChatPtr sticker = rowsOf(alice, Chat::kTypeSticker).first();
  sender.sendSticker(textOf(sticker), nullptr, carol);
  sender.sendGIF(field(rowsOf(alice, Chat::kTypeGif).first(), "gif_key"), carol);
  // A contact card is forwarded through the forward builder and published with the batch.
  const ChatPtr card = sender.createMessage(QString(), carol, Chat::kTypeContactCard,
                                            textOf(rowsOf(alice, Chat::kTypeContactCard).first()),
                                            QJsonObject{{"forward_from", alice}}, 0);
  ASSERT_TRUE(card);
  sender.publishChatsToServer({card}, card->chatroomId, true, nullptr);

  const QString bob = QStringLiteral("bob");
  const QList<ChatPtr> images = waitForRows(bob, Chat::kTypeImage, 2, kSentPhoto);
  ASSERT_EQ(images.size(), 2);
  for (const ChatPtr& row : images) {
    // The forward's files are copies: another name, the same bytes, the source's still there.
    const RowPtr source = textOf(row).contains("gif_key") ? RowPtr(reread(gif)) : RowPtr(reread(photo));
    EXPECT_NE(field(row, "image_path"), field(source, "image_path"));
    EXPECT_EQ(mediaDigest(field(row, "image_path")), mediaDigest(field(source, "image_path")));
    EXPECT_FALSE(mediaDigest(field(source, "image_path")).isEmpty());
    EXPECT_EQ(field(row, "image_key"), field(source, "image_key")) << "nothing uploaded again";
  }
  const QList<ChatPtr> albums = waitForAlbumRow(bob);
  ASSERT_EQ(albums.size(), 1);
  EXPECT_EQ(waitForAlbumItems(albums.first()->unique_id, kAlbumSize, kSentPhoto).size(), kAlbumSize);
  EXPECT_EQ(waitForRows(bob, Chat::kTypeVideo, 1, kSentVideo).size(), 1);
  EXPECT_EQ(waitForRows(bob, Chat::kTypeFile, 1, kSentFile).size(), 1);
  EXPECT_EQ(waitForRows(bob, Chat::kTypeVoice, 1, kSentVoice).size(), 1);
  EXPECT_EQ(waitForRows(bob, Chat::kTypeSticker, 1, kSentSticker).size(), 1);
  EXPECT_EQ(waitForRows(bob, Chat::kTypeGif, 1, kSentGifKey).size(), 1);
  EXPECT_EQ(waitForRows(bob, Chat::kTypeContactCard, 1, kSentCard).size(), 1);

  EXPECT_TRUE(share.waitForMark(QStringLiteral("carol-done")));
  conversationtest::bringDown();
}

TEST(MediaPeer, Carol) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the media conversation tests";
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("carol")));
  expectEverythingArrives(share, QStringLiteral("bob"), QStringLiteral("alice"));
  share.mark(QStringLiteral("carol-done"));
  conversationtest::bringDown();
}

TEST_F(MediaConversation, APhotoSendKilledDuringItsUploadIsFinishedByTheReconnectPass) {
  // Alice has written to dave before, so she knows him and can read what he sends.
  PersistentIMManager::instance().sendMessage(QStringLiteral("hello dave"), QStringLiteral("dave"));
  ASSERT_EQ(waitForRows(QStringLiteral("alice"), Chat::kTypeText, 1, 2).size(), 1);
  // The storage holds every upload: dave's photo is stored and its upload under way, never ended.
  emulator->respond({{"method", "POST"}, {"path", "/"}, {"delayMs", 60000}, {"status", 204}, {"times", -1}});
  auto killed = startPeer(QStringLiteral("MediaPeer.DaveSends"));
  const bool held = testsupport::spinUntil(
      [&] {
        for (const QJsonValue& request : emulator->requests(QStringLiteral("/")))
          if (request.toObject().value("method").toString() == QStringLiteral("POST") &&
              request.toObject().value("path").toString() == QStringLiteral("/"))
            return true;
        return false;
      },
      60000);
  ASSERT_TRUE(held) << "dave's upload reached the storage";
  killed->kill();
  const ChildResult dead = finishPeer(*killed);
  EXPECT_EQ(dead.status, QProcess::CrashExit) << qPrintable(dead.output);
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/send_message/dave")).isEmpty()) << "nothing was published";
  emulator->control(QStringLiteral("clearResponses"));

  // Dave starts again; the reconnect pass uploads and publishes the photo, and alice gets it.
  auto restarted = startPeer(QStringLiteral("MediaPeer.DaveRestarts"));
  const QList<ChatPtr> rows = waitForRows(QStringLiteral("dave"), Chat::kTypeImage, 1, kReceivedPhoto, 90000);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(field(rows.first(), "msg"), QStringLiteral("interrupted"));
  ASSERT_TRUE(share().waitForMark(QStringLiteral("dave-published")));
  expectImageArrives(rows.first(), share().readMark(kManifest), QStringLiteral("resumed photo"));
  share().mark(QStringLiteral("alice-checked"));
  expectPassed(finishPeer(*restarted));
}

TEST(MediaPeer, DaveSends) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the media conversation tests";
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("dave")));
  PersistentIMManager::instance().sendPhoto(picture(800, 600, QColor(120, 20, 160)), QStringLiteral("alice"),
                                            QStringLiteral("interrupted"));
  // The parent kills this process while the upload is held.
  testsupport::spinUntil([] { return false; }, 90000);
  ADD_FAILURE() << "dave was not killed";
}

TEST(MediaPeer, DaveRestarts) {
  const Share share = Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as a child of the media conversation tests";
  ASSERT_TRUE(bringUpMediaChild(share, QStringLiteral("dave")));
  const QString dave = QStringLiteral("dave");
  const QList<ChatPtr> stored = rowsOf(dave, Chat::kTypeImage);
  ASSERT_EQ(stored.size(), 1) << "the row survived the kill";
  EXPECT_LT(stored.first()->sendStatus.value_or(-100), 2) << "its upload had not ended";

  const auto reprocess = LoginManager::reconnectRedoHandlers().reprocessPersistentMessages;
  ASSERT_TRUE(reprocess) << "one-to-one sending registered its reconnect pass";
  reprocess();
  const QList<ChatPtr> sent = waitForRows(dave, Chat::kTypeImage, 1, kSentPhoto);
  ASSERT_EQ(sent.size(), 1);
  share.mark(kManifest, QJsonDocument(imageDigests(sent.first())).toJson());
  share.mark(QStringLiteral("dave-published"));
  EXPECT_TRUE(share.waitForMark(QStringLiteral("alice-checked")));
  conversationtest::bringDown();
}
