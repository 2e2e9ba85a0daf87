// The full image of image messages, album photos and broadcast photos against the emulator's
// storage: fetched, unpacked, saved and written in the row's own table on demand, and fetches
// that cannot give an image answering once with their state.
#include "PhotoTransferTestSupport.h"

namespace {

using namespace phototransfertest;

// The payload names a full image that is already in the media folder, so the call takes the local
// road: the path, state 1 and no storage request.
TEST_F(PhotoTransferTest, APresentFullImageIsAnsweredAtOnce) {
  const QJsonObject payload = photoPayload("t", "already here");
  const ChatPtr row = chatRow(payload);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  // Answered on the caller's thread before the call returned.
  ASSERT_EQ(done.count(), 1);
  EXPECT_EQ(std::get<0>(done.at(0)),
            DNMRMediaFileManager::getFilePathByFileName(payload.value("image_path").toString(), kAccount));
  EXPECT_EQ(std::get<1>(done.at(0)), 1);
  // The message tells the two successful roads apart: a local file gives this text, a finished
  // download gives "Completed".
  EXPECT_EQ(std::get<2>(done.at(0)), "get from image_key");
  // The wait gives a late second answer or a stray storage request time to show up; without it the
  // two checks below could pass too early.
  settle();
  EXPECT_EQ(done.count(), 1);
  EXPECT_TRUE(storageLog().isEmpty());
}

// Covers the whole road of an encrypted image: the stored object is a password-protected archive,
// and the row carries the password that opens it.
TEST_F(PhotoTransferTest, AFullImageIsDownloadedUnpackedSavedAndWritten) {
  // The 16-byte text repeated 500 times gives 8000 bytes, compared in full with the saved file
  // further down.
  const QByteArray image = QByteArray("full-resolution-").repeated(500);
  const QString source = testsupport::writeFreshFile("photo", "image.jpg", image);
  const std::optional<QByteArray> archive = filetransfer::ZipPacking::zipFileToUploadData(source, kPassword);
  ASSERT_TRUE(archive);
  // The object's name and the row's key differ on purpose: "received-image@v2" in the payload is
  // looked up as "file/received-image", with the folder added and the version suffix dropped.
  putObject("file/received-image", *archive);
  // An empty image_path means there is no local copy to answer with, so the key has to be fetched.
  const ChatPtr row = chatRow({{"thumb_path", "t.jpg"},
                               {"image_path", ""},
                               {"thumb_key", "t@v2"},
                               {"image_key", "received-image@v2"},
                               {"zip_password", kPassword}},
                              3);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  settle();
  ASSERT_EQ(done.count(), 1);
  const auto [path, state, message] = done.at(0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(message, "Completed");
  // The payload keeps the bare file name, while the callback receives the full path built from
  // that name and the account.
  const QString name = storedPayload(row).value("image_path").toString();
  EXPECT_TRUE(name.endsWith(".jpg"));
  EXPECT_EQ(path, DNMRMediaFileManager::getFilePathByFileName(name, kAccount));
  EXPECT_EQ(readMedia(name), image);
  // The row object the caller passed in is updated as well, not just its stored copy, so a view
  // holding it sees the new path.
  EXPECT_EQ(row->txtDict().value_or(QJsonObject()).value("image_path").toString(), name);
  // Writing the path must leave the other payload fields in place; the password stands for them
  // here.
  EXPECT_EQ(storedPayload(row).value("zip_password").toString(), kPassword);
}

TEST_F(PhotoTransferTest, AnAlbumPhotoGetsItsFullImageWrittenInItsTable) {
  putObject("file/album-image", "plain image bytes");
  // This row has no image_path at all, which leads to a download just as the empty one in the chat
  // test does.
  const AlbumMediaPtr row = albumRow({{"thumb_path", "t.jpg"}, {"image_key", "album-image@v2"}}, true);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  EXPECT_EQ(std::get<1>(done.at(0)), 1);
  const QString name = storedPayload(row).value("image_path").toString();
  EXPECT_EQ(readMedia(name), "plain image bytes");  // no password: saved as it came
}

// A broadcast message is a group message of its own table: its full image is written there,
// and the group message that happens to have the same row id keeps its payload.
TEST_F(PhotoTransferTest, ABroadcastPhotoGetsItsFullImageWrittenInItsOwnTable) {
  putObject("file/broadcast-image", "broadcast image bytes");
  const QJsonObject groupPayload{{"thumb_path", "g.jpg"}, {"image_key", "g@v2"}};
  const GroupChatPtr group = photo<GroupChat>(kGroupId, groupPayload, 3, now()).build();
  const BroadcastChatPtr broadcast =
      photo<BroadcastChat>(21, {{"thumb_path", "b.jpg"}, {"image_key", "broadcast-image@v2"}}, 3, now()).build();
  // Both rows are inserted so that their ids can coincide, which is what makes a write to the
  // wrong table visible.
  db()->inDatabase([&](database::Connection& c) {
    EXPECT_TRUE(group->createWithDB(c));
    EXPECT_TRUE(broadcast->createWithDB(c));
  });
  // The first row of either table.
  ASSERT_EQ(group->chatId(), broadcast->chatId());
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(broadcast, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  ASSERT_EQ(std::get<1>(done.at(0)), 1);
  BroadcastChatPtr storedBroadcast;
  GroupChatPtr storedGroup;
  // Both rows are read again from their tables, so the checks see what was written and not the
  // objects held by the test.
  db()->inDatabase([&](database::Connection& c) {
    storedBroadcast = BroadcastChat::readEvenHide(broadcast->chatId(), c);
    storedGroup = GroupChat::readEvenHide(group->chatId(), c);
  });
  ASSERT_TRUE(storedBroadcast && storedGroup);
  const QString name = storedBroadcast->txtDict().value_or(QJsonObject()).value("image_path").toString();
  EXPECT_EQ(readMedia(name), "broadcast image bytes");
  // With equal ids, an update sent to the group table would have added an image_path here;
  // comparing the whole payload catches that.
  EXPECT_EQ(storedGroup->txtDict().value_or(QJsonObject()), groupPayload);
}

// Fetches that cannot give an image answer once with their state and message.
TEST_F(PhotoTransferTest, FullImageFailuresAnswerOnceWithTheirState) {
  const QString source = testsupport::writeFreshFile("photo", "wrong.jpg", "image");
  // The archive is packed with "another" while its row carries kPassword, so the download succeeds
  // and the unpacking fails.
  putObject("file/wrong-password", filetransfer::ZipPacking::zipFileToUploadData(source, "another").value());
  // The object exists under the path used by the foreign URL below, so that case fails because of
  // its host and not because of a missing file.
  putObject("file/plain-url", "from a url");
  // The content is one byte longer than the image cap, the smallest size that goes beyond it.
  const QString bomb = testsupport::writeFreshFile("photo", "bomb.jpg",
                                                   QByteArray(qsizetype(filetransfer::archivecaps::kImage + 1), '\0'));
  putObject("file/beyond-cap", filetransfer::ZipPacking::zipFileToUploadData(bomb, kPassword).value());
  // A loopback address that is no storage host.
  const QString foreignUrl = QStringLiteral("https://%1:%2/file/plain-url")
                                 .arg(testsupport::ServiceEmulator::deadHost())
                                 .arg(emulator->port());
  const struct {
    const char* name;
    int kind;
    QString text;
    // The state is 0 when the row, its payload or the unpacking is at fault; a failed fetch passes
    // on its own code, such as 404 for an object that was never stored.
    qint64 state;
    const char* message;
  } cases[] = {
      {"another kind", 6, json({{"image_key", "k@v2"}}), 0, "message typeError"},
      {"unreadable payload", 2, "not json", 0, "download thumb photo error, image info error"},
      {"empty key", 2, json({{"image_key", ""}}), 0, "image_key not found"},
      {"neither key nor url", 2, json({{"thumb_key", "t@v2"}}), 0, "image_key not found"},
      {"nothing stored", 2, json({{"image_key", "never-stored@v2"}}), 404, "account get file fail"},
      {"wrong password", 2, json({{"image_key", "wrong-password@v2"}, {"zip_password", kPassword}}), 0,
       "download photo save fail"},
      {"archive beyond the photo cap", 2, json({{"image_key", "beyond-cap@v2"}, {"zip_password", kPassword}}), 0,
       "download photo save fail"},
      {"url of no storage host", 2, json({{"original_image_url", foreignUrl}}),
       filetransfer::StorageDownload::kRefusedCode, "account get file fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is built in memory and never inserted, since these cases end before anything is
    // written. A new row and recorder in each round keep the count of one tied to its own case.
    auto row = std::make_shared<Chat>();
    row->messageType = c.kind;
    row->setText(c.text);
    PhotoRecorder done;
    hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
    ASSERT_TRUE(done.waitFor());
    // waitFor returns at the first answer, so the pause is needed to notice a second one.
    settle();
    ASSERT_EQ(done.count(), 1);
    // A failure gives a null path, which is stricter than an empty one.
    EXPECT_TRUE(std::get<0>(done.at(0)).isNull());
    EXPECT_EQ(std::get<1>(done.at(0)), c.state);
    EXPECT_EQ(std::get<2>(done.at(0)), c.message);
  }
}

// Without an image_key the payload's URL is fetched directly, here from the emulator's second
// host.
TEST_F(PhotoTransferTest, AnOriginalImageUrlOfTheStorageIsFetchedWithoutDomainSwitch) {
  putObject("file/by-url", "image by url");
  const QString domainBefore = api::DomainConfig::instance().awsS3ServerV2Domain();
  const ChatPtr row =
      chatRow({{"thumb_path", "t.jpg"}, {"original_image_url", emulator->baseUrl(1) + "/file/by-url"}}, 3);
  PhotoRecorder done;
  hub->downLoadPhotoByMessageModel(row, nullptr, done.callback());
  ASSERT_TRUE(done.waitFor());
  EXPECT_EQ(std::get<1>(done.at(0)), 1);
  EXPECT_EQ(readMedia(storedPayload(row).value("image_path").toString()), "image by url");

  // A failing fetch by URL leaves the domains where they were.
  const ChatPtr missing = chatRow({{"original_image_url", emulator->baseUrl(1) + "/file/absent"}}, 3);
  PhotoRecorder failed;
  // The host is made to answer 500 because a plain 404 would prove little: in the upload tests a
  // 404 leaves the domain alone, while a 503 moves it on.
  failHost(emulator->hosts().at(1), 500);
  hub->downLoadPhotoByMessageModel(missing, nullptr, failed.callback());
  ASSERT_TRUE(failed.waitFor());
  EXPECT_EQ(std::get<1>(failed.at(0)), 500);
  // The domain was noted before the first fetch, so this one check covers both the successful and
  // the failing one.
  EXPECT_EQ(api::DomainConfig::instance().awsS3ServerV2Domain(), domainBefore);
  restoreHost(emulator->hosts().at(1));
}

}  // namespace
