// Pictures, videos and files to a broadcast list: the files written into the media folder, the
// records' payloads, the per-file rules of the file panel and of drops with their alerts, and what
// happens when files cannot be written or read.
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>

#include "BroadcastSendTestSupport.h"
#include "TestClips.h"
#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/BoardCursorButton.h"

using namespace broadcastsendtest;

namespace {

// GIF89a, one white pixel (Qt writes no GIFs).
const QByteArray kOnePixelGif =
    QByteArray::fromHex("4749463839610100010080000000000000ffffff21f90401000000002c00000000010001000002024401003b");

// Sends pictures, videos and files through the view's sending object, the drop overlay and the
// file panel, then compares the recorded sends with their payloads, the files on disk and the
// alerts. Source files are written to the fixture's temporary folder, while stored copies are
// looked up in the account's media folder. Sending runs over queues, so a test waits with
// waitForSends, spinUntil or drain before it checks counts. A test may replace the media folder by
// a plain file, and TearDown then removes that file.
class BroadcastSendMedia : public BroadcastSendTest {
 protected:
  // Wants exactly 64 lower-case hex digits. A missing payload entry reads as an empty string and
  // so fails too.
  static bool isZipPassword(const QJsonValue& value) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(value.toString()).hasMatch();
  }
  // The payload holds a file name, which mediaPath turns into a path. Only the image's size is
  // asked for; a missing or unreadable file gives an invalid size, which fails the comparison.
  QSize storedImageSize(const QJsonObject& payload, const char* key) {
    return QImageReader(mediaPath(payload.value(QLatin1String(key)).toString())).size();
  }
  // The account's media folder replaced by a plain file: nothing can be written into it.
  void breakMediaFolder() {
    // The "probe" file need not exist; its path only serves to find the folder. The folder is
    // remembered before anything is removed, so TearDown can clear up even if a later step fails.
    mediaFolder = QFileInfo(mediaPath(QStringLiteral("probe"))).absolutePath();
    // The folder must be gone before a file can take its name. A failing ASSERT leaves only this
    // helper, and the calling test runs on.
    ASSERT_TRUE(QDir(mediaFolder).removeRecursively());
    QFile blocker(mediaFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  void TearDown() override {
    // The blocking file goes first, so that the path is free again for a folder in later tests. An
    // empty name means the folder was never replaced.
    if (!mediaFolder.isEmpty()) QFile::remove(mediaFolder);
    BroadcastSendTest::TearDown();
  }
  // Empty until breakMediaFolder has run; TearDown goes by that.
  QString mediaFolder;
};

TEST_F(BroadcastSendMedia, AnImageIsStoredAsPictureAndThumbnailAndSentWithItsPayload) {
  BroadcastIMViewController& input = shownInput();
  int galleryReloads = 0;
  // Registered before the send so that no reload is missed. Reloads for another list, or without a
  // tag as their object, are not counted.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kReloadGalleryNotification, {}, nullptr, [&](const platform::Notification& n) {
        if (n.object.value<TagPtr>() && n.object.value<TagPtr>()->tag_id == broadcasttest::kTagId) ++galleryReloads;
      });
  // Larger than what gets stored: the long side of 3000 comes down to 2560 for the picture and 640
  // for the thumbnail. The short side of 1500 follows to 1280 and 320, keeping the 2:1 shape.
  QImage picture(3000, 1500, QImage::Format_RGB32);
  picture.fill(Qt::red);
  input.sending().sendImageMessageWithImage(picture);
  ASSERT_TRUE(waitForSends(1));
  // The observer refers to the local counter, so it has to be gone before the test returns.
  // waitForSends has drained the queues by now, which gives the reload time to arrive.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  const BroadcastChatPtr record = sentAt(0);
  EXPECT_EQ(record->messageType, 2);
  EXPECT_EQ(record->sendStatus, 0);
  const QJsonObject payload = payloadOf(record);
  QStringList keys = payload.keys();
  keys.sort();
  EXPECT_EQ(keys, QStringList({"image_height", "image_key", "image_path", "image_width", "thumb_key", "thumb_path",
                               "zip_password"}));
  // Compared as a JSON value and not as a string: a missing entry also reads as "" through
  // toString(), but here the key has to be present and empty.
  EXPECT_EQ(payload.value("thumb_key"), QJsonValue(""));
  EXPECT_EQ(payload.value("image_key"), QJsonValue(""));
  EXPECT_TRUE(isZipPassword(payload.value("zip_password")));
  EXPECT_TRUE(payload.value("image_path").toString().endsWith(".jpg"));
  EXPECT_NE(payload.value("image_path"), payload.value("thumb_path"));
  EXPECT_EQ(storedImageSize(payload, "image_path"), QSize(2560, 1280));
  EXPECT_EQ(storedImageSize(payload, "thumb_path"), QSize(640, 320));
  // Pins only the proportion of the size in the payload, not its scale.
  EXPECT_EQ(payload.value("image_width").toDouble() / payload.value("image_height").toDouble(), 2.0);
  EXPECT_EQ(galleryReloads, 1);
  EXPECT_EQ(input.messages.size(), 1);
  EXPECT_TRUE(alertsSeen().isEmpty());
}

TEST_F(BroadcastSendMedia, AnImageOrVideoWhoseFilesCannotBeWrittenStopsWithANotice) {
  BroadcastIMViewController& input = shownInput();
  const QUrl clip = QUrl::fromLocalFile(files.filePath("clip.mp4"));
  // Written while the folders are whole, and into the temporary folder, so the clip itself is
  // readable and only storing its thumbnail can fail.
  ASSERT_TRUE(testclips::writeClip(clip.toLocalFile(), {.width = 64, .height = 48, .seconds = 1, .withAudio = false}));
  breakMediaFolder();
  QImage picture(100, 80, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  input.sending().sendImageMessageWithImage(picture);
  input.sending().sendVideoMessageWithData(clip);
  // One notice for the picture and one for the video. The drain that follows gives a wrongly made
  // record time to show up before the counts are checked for zero.
  ASSERT_TRUE(testsupport::spinUntil([&] { return alertsSeen().size() == 2; }));
  drain();
  const QString notice = foundation::localized(broadcastsend::kMediaNotPreparedKey);
  // If the text were missing and the key came back instead, both sides of the next comparison
  // would hold the key and it would still pass.
  EXPECT_NE(notice, broadcastsend::kMediaNotPreparedKey) << "the notice has its text";
  EXPECT_EQ(alertsSeen(), QStringList({notice, notice}));
  EXPECT_EQ(recorded->count(), 0u);
  EXPECT_EQ(storedMessages(), 0) << "no message that could never be sent";
  EXPECT_TRUE(input.messages.isEmpty());
}

TEST_F(BroadcastSendMedia, AVideoIsSentFromItsFileWithItsThumbnailAndAMissingOneIsNot) {
  BroadcastIMViewController& input = shownInput();
  const QString path = files.filePath("clip.mp4");
  ASSERT_TRUE(testclips::writeClip(path, {.width = 64, .height = 48, .seconds = 1, .withAudio = false}));
  // The two unusable addresses go first. waitForSends(1) then shows both that they made no send
  // and that they did not hold up the good clip behind them.
  input.sending().sendVideoMessageWithData(QUrl());
  input.sending().sendVideoMessageWithData(QUrl::fromLocalFile(files.filePath("gone.mp4")));
  input.sending().sendVideoMessageWithData(QUrl::fromLocalFile(path));
  ASSERT_TRUE(waitForSends(1));
  const QJsonObject payload = payloadOf(sentAt(0));
  EXPECT_EQ(sentAt(0)->messageType, 6);
  EXPECT_EQ(sentAt(0)->sendStatus, 0);
  // The record points at the original clip by absolute path, while video_path stays empty: at this
  // stage no copy has been made.
  EXPECT_EQ(payload.value("oriPath").toString(), QFileInfo(path).absoluteFilePath());
  for (const char* empty : {"thumb_key", "video_key", "video_path"}) EXPECT_EQ(payload.value(empty), QJsonValue(""));
  EXPECT_EQ(payload.value("video_size"), QJsonValue(0));
  EXPECT_EQ(payload.value("video_duration"), QJsonValue(0));
  EXPECT_TRUE(isZipPassword(payload.value("zip_password")));
  EXPECT_EQ(payload.value("image_width"), QJsonValue(64));
  EXPECT_EQ(payload.value("image_height"), QJsonValue(48));
  // A clip smaller than the thumbnail limit keeps its 64 by 48 and is not enlarged.
  EXPECT_EQ(storedImageSize(payload, "thumb_path"), QSize(64, 48));
  // The missing file is told; the one without a path only logged.
  EXPECT_EQ(alertsSeen(), QStringList{foundation::localized(broadcastsend::kMediaNotPreparedKey)});
  EXPECT_EQ(storedMessages(), 1);
}

TEST_F(BroadcastSendMedia, AFileIsCopiedIntoTheMediaFolderAndSentWithItsNameAndSize) {
  BroadcastIMViewController& input = shownInput();
  const QByteArray bytes("minutes of the meeting\n");
  const QUrl url = writeFile(QStringLiteral("notes.txt"), bytes);
  // Same order as for videos, bad addresses before the good one, so a single send proves that both
  // were skipped.
  input.sending().sendFileMessageWithURL(QUrl());
  input.sending().sendFileMessageWithURL(QUrl::fromLocalFile(files.filePath("gone.txt")));
  input.sending().sendFileMessageWithURL(url);
  ASSERT_TRUE(waitForSends(1));
  const QJsonObject payload = payloadOf(sentAt(0));
  EXPECT_EQ(sentAt(0)->messageType, 8);
  EXPECT_EQ(sentAt(0)->sendStatus, 0);
  EXPECT_EQ(payload.value("file_key"), QJsonValue(""));
  EXPECT_EQ(payload.value("file_name"), QJsonValue("notes.txt"));
  EXPECT_EQ(payload.value("file_size").toInteger(), bytes.size());
  EXPECT_EQ(payload.value("ori_path").toString(), QFileInfo(url.toLocalFile()).absoluteFilePath());
  EXPECT_TRUE(isZipPassword(payload.value("zip_password")));
  // file_path is a name in the media folder, not a path. The bytes are compared as well, since a
  // copy that was only created, or cut short, would still exist.
  QFile copy(mediaPath(payload.value("file_path").toString()));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), bytes);
  EXPECT_EQ(storedMessages(), 1);
  EXPECT_TRUE(alertsSeen().isEmpty()) << "a missing file is only logged";
}

TEST_F(BroadcastSendMedia, TheFileRulesSortByTypeLengthAndSize) {
  const QUrl longest = QUrl::fromLocalFile(files.filePath("300.mp4"));
  const QUrl tooLong = QUrl::fromLocalFile(files.filePath("301.mp4"));
  // The limit is inclusive: 300 seconds pass and 301 do not. Frames of 16 by 16 keep such long
  // clips cheap to write.
  ASSERT_TRUE(
      testclips::writeClip(longest.toLocalFile(), {.width = 16, .height = 16, .seconds = 300, .withAudio = false}));
  ASSERT_TRUE(
      testclips::writeClip(tooLong.toLocalFile(), {.width = 16, .height = 16, .seconds = 301, .withAudio = false}));
  // Sets the file's length without writing its content. The limit is 300 × 1024 × 1024 =
  // 314,572,800 bytes, and one byte more is refused.
  const auto sized = [&](const QString& name, qint64 size) {
    QFile file(files.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    return QUrl::fromLocalFile(file.fileName());
  };
  using Kind = broadcastsend::FileItem::Kind;
  struct Case {
    const char* name;
    QUrl url;
    std::optional<Kind> kind;  // nullopt: unsupported
  };
  // Type is judged before the general file rule. A GIF goes as a plain file although it is a
  // picture, while a PNG that cannot be decoded is refused and not sent as a file instead.
  const Case cases[] = {
      {"a 300 s video", longest, Kind::Video},
      {"a 301 s video", tooLong, std::nullopt},
      {"a JPEG", writeImage("a.jpg", {40, 30}, "JPG"), Kind::Image},
      {"a PNG", writeImage("a.png", {40, 30}, "PNG"), Kind::Image},
      {"a GIF goes as a file", writeFile("a.gif", kOnePixelGif), Kind::File},
      {"a PNG that does not read", writeFile("broken.png", QByteArray("\x89PNG\r\n\x1a\n not really", 20)),
       std::nullopt},
      {"a file of 300 MiB", sized("max.bin", 314'572'800), Kind::File},
      {"one byte more", sized("over.bin", 314'572'801), std::nullopt},
      {"no file there", QUrl::fromLocalFile(files.filePath("gone.bin")), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Planned one at a time, so a plan holds either one item or one unsupported file and the two
    // branches below cover both outcomes.
    const broadcastsend::FilePlan plan = broadcastsend::planFiles({c.url});
    if (c.kind) {
      ASSERT_EQ(plan.items.size(), 1);
      EXPECT_EQ(plan.items[0].kind, *c.kind);
      EXPECT_EQ(plan.unsupported, 0);
    } else {
      EXPECT_TRUE(plan.items.isEmpty());
      EXPECT_EQ(plan.unsupported, 1);
    }
  }
}

TEST_F(BroadcastSendMedia, UnsupportedFilesAreCountedIntoOneAlertAndTheOthersSentAllTheSame) {
  BroadcastIMViewController& input = shownInput();
  const QUrl image = writeImage("photo.png", {50, 40}, "PNG");
  const QUrl gone1 = QUrl::fromLocalFile(files.filePath("gone1"));
  const QUrl gone2 = QUrl::fromLocalFile(files.filePath("gone2"));
  const QUrl broken = writeFile(QStringLiteral("broken.jpg"), QByteArray("not a picture"));
  // Three of the four are unusable: two are missing and one is no picture despite its .jpg name.
  // The good one stands between them, so the plan has to go on past a bad file.
  input.sending().sendFileURLs({gone1, image, gone2, broken});
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(sentAt(0)->messageType, 2);
  EXPECT_EQ(alertsSeen(), QStringList{platform::stringWithFormat(
                              foundation::localized(QStringLiteral("msg_not_support_file_tip_2")), 3)});
  // Rules out that the alert is just the bare key, which the comparison above would accept if the
  // text were missing.
  EXPECT_NE(alertsSeen().value(0), QStringLiteral("msg_not_support_file_tip_2"));

  input.sending().sendFileURLs({gone1});
  // The alerts add up over the whole test, so the second call is waited for as a total of two. A
  // single file gets its own text, without a number.
  ASSERT_TRUE(testsupport::spinUntil([&] { return alertsSeen().size() == 2; }));
  EXPECT_EQ(alertsSeen().value(1), foundation::localized(QStringLiteral("msg_not_support_file_tip_1")));
  EXPECT_EQ(recorded->count(), 1u);
}

TEST_F(BroadcastSendMedia, DroppedFilesShowTheOverlayAndGoTheFilePanelsWay) {
  BroadcastIMViewController& input = shownInput();
  input.onGlobalDragStart();
  EXPECT_TRUE(input.dragView->isVisible());
  EXPECT_EQ(input.dragView->geometry(), input.rect());
  const QUrl file = writeFile(QStringLiteral("dropped.txt"), QByteArray("dropped"));
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(Qt::green);
  // The drop is played by emitting the overlay's signal with a file, a picture and a text. Only
  // two sends are expected, so the text makes no record.
  Q_EMIT input.dragView->dragView(input.dragView, QVariantList{QVariant(file), QVariant(picture), QVariant("text")});
  EXPECT_FALSE(input.dragView->isVisible()) << "a drop hides the overlay at once";
  ASSERT_TRUE(waitForSends(2));
  EXPECT_EQ(sentAt(0)->messageType, 8);
  EXPECT_EQ(payloadOf(sentAt(0)).value("file_name"), QJsonValue("dropped.txt"));
  EXPECT_EQ(sentAt(1)->messageType, 2) << "the dropped picture follows the files";

  input.onGlobalDragStart();
  input.onGlobalDragEnd();
  // A drag that ends without a drop leaves the overlay up for a while, unlike the drop above, so
  // its going has to be waited for.
  EXPECT_TRUE(input.dragView->isVisible());
  EXPECT_TRUE(testsupport::spinUntil([&] { return !input.dragView->isVisible(); }));
}

TEST_F(BroadcastSendMedia, TheFileButtonsPanelSendsWhatIsChosen) {
  BroadcastIMViewController& input = shownInput();
  QTest::mouseClick(input.fileButton, Qt::LeftButton);
  // Must follow the click, which is what opens the panel.
  QFileDialog* panel = input.sending().openPanelForTesting();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(panel->labelText(QFileDialog::Accept), foundation::localized(QStringLiteral("btn_send")));
  const QUrl file = writeFile(QStringLiteral("picked.txt"), QByteArray("picked"));
  // Stands for the user's choice: emitting the panel's own signal runs the same handler without
  // operating the dialog.
  Q_EMIT panel->filesSelected({file.toLocalFile()});
  ASSERT_TRUE(waitForSends(1));
  EXPECT_EQ(payloadOf(sentAt(0)).value("file_name"), QJsonValue("picked.txt"));
  // The panel is still open after the emitted signal, so it is closed here and not left to the
  // teardown.
  panel->close();
}

TEST_F(BroadcastSendMedia, TheCaptureArrowOffersToHideTheWindow) {
  BroadcastIMViewController& input = shownInput();
  QTest::mouseClick(input.captureMoreButton, Qt::LeftButton);
  // Found by object name among the view's children, so renaming the menu breaks this test.
  auto* menu = input.findChild<QMenu*>(QStringLiteral("captureMoreMenu"));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), foundation::localized(QStringLiteral("Hide the window during screenshot.")));
  // Compared with the current setting and not with a fixed value, so the test holds whichever way
  // the setting stands.
  EXPECT_EQ(menu->actions()[0]->isChecked(), input.screenCapture().screenShotHideWindow());
  menu->close();
}

}  // namespace
