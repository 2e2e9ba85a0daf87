/*
 * Exercises GalleryItemModel items built from chat, group and album records: the fields they take
 * over, the file paths they resolve and the pictures their two loaders hand back. Loader answers
 * may arrive through the event loop, so callbacks write into locals and the tests spin until those
 * locals change. Files a test wants found are written beforehand, and hooks in gallery::services()
 * are replaced where a download has to be supplied or held back. The counters thumbDownloads and
 * photoDownloads tell a picture found locally from one that was requested.
 */
#include <QFileInfo>

#include "GalleryTestSupport.h"
#include "core/rooms/AlbumMedia.h"

namespace {

using gallerytest::GalleryTest;
using gallerytest::picture;
using gallerytest::pngBytes;

// The item's paths, resolved off the GUI thread and answered on it.
GalleryItemModel::Ptr resolved(const GalleryItemModel::Ptr& item) {
  // Pass a fresh item only: one whose paths are already resolved fails here. resolvePaths() just
  // starts the work, so the spin below is what makes fileURL ready for the caller to read.
  EXPECT_FALSE(item->pathsResolved()) << "making an item resolves no path on the GUI thread";
  item->resolvePaths();
  EXPECT_TRUE(testsupport::spinUntil([&] { return item->pathsResolved(); }));
  return item;
}

TEST_F(GalleryTest, ItemsTakeTheirFieldsFromOneToOneGroupAndAlbumRecords) {
  const QJsonObject payload{{QStringLiteral("image_path"), QStringLiteral("still.jpg")},
                            {QStringLiteral("thumb_key"), QStringLiteral("tk1")},
                            {QStringLiteral("msg"), QStringLiteral("At the lake")}};
  // The last two arguments are the message's age in days and its id, so 11 comes back as globalID.
  // The room id 7 expected below is not set by this test.
  const auto chat = photoMessage<Chat>(payload, QStringLiteral("bob"), 0, 11);
  const auto one = resolved(GalleryItemModel::initWithChat(chat));
  EXPECT_FALSE(one->isGroup);
  EXPECT_EQ(one->globalID, 11);
  EXPECT_EQ(one->chatroomID, 7);
  EXPECT_EQ(one->feedbackMsgOwner, QStringLiteral("bob"));
  EXPECT_EQ(one->reuseKey, QStringLiteral("tk1"));
  EXPECT_EQ(one->caption, QStringLiteral("At the lake"));
  EXPECT_EQ(one->feedback_record, QStringLiteral(""));
  // Only the file name is compared, because the payload holds a bare name and the directory is
  // added during resolving.
  EXPECT_EQ(QFileInfo(one->fileURL.toLocalFile()).fileName(), QStringLiteral("still.jpg"));

  // This item is left unresolved: the fields checked here are already filled by initWithChat() and
  // depend on no path.
  const auto group = GalleryItemModel::initWithChat(photoMessage<GroupChat>(payload, QStringLiteral("carol"), 0, 12));
  EXPECT_TRUE(group->isGroup);
  EXPECT_EQ(group->chatroomID, 7);
  EXPECT_EQ(group->feedbackMsgOwner, QStringLiteral("carol"));

  auto media = std::make_shared<AlbumMedia>();
  media->global_id = 13;
  // Album media gets its payload as JSON text rather than as an object, yet the same keys must end
  // up in the same item fields.
  media->setText(QStringLiteral(R"({"image_path":"a.jpg","thumb_key":"tk3","msg":"one"})"));
  const auto album = resolved(GalleryItemModel::initWithChat(media));
  EXPECT_EQ(album->caption, QStringLiteral("one"));
  EXPECT_EQ(album->reuseKey, QStringLiteral("tk3"));
  EXPECT_FALSE(album->fileURL.isEmpty());
  // The record has id 13, but an album item carries no message id, room or owner. Code that
  // handles items from both sources must cope with these being unset; the owner is a null string,
  // not merely an empty one.
  EXPECT_FALSE(album->globalID);
  EXPECT_FALSE(album->chatroomID);
  EXPECT_TRUE(album->feedbackMsgOwner.isNull());
  EXPECT_FALSE(album->isGroup);
}

TEST_F(GalleryTest, AGifTakesItsFileFromGifPathUnlessThatIsEmpty) {
  const auto gif = resolved(
      GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("gif_path"), QStringLiteral("moving.gif")},
                                                   {QStringLiteral("image_path"), QStringLiteral("still.jpg")}})));
  // Both keys are present, so this shows that gif_path wins over image_path.
  EXPECT_EQ(QFileInfo(gif->fileURL.toLocalFile()).fileName(), QStringLiteral("moving.gif"));
  EXPECT_TRUE(gif->isGif);
  const auto empty = resolved(
      GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("gif_path"), QStringLiteral("")},
                                                   {QStringLiteral("image_path"), QStringLiteral("still.jpg")}})));
  EXPECT_EQ(QFileInfo(empty->fileURL.toLocalFile()).fileName(), QStringLiteral("still.jpg"));
  // The full picture looks under "gif_path" and finds no name: it goes to the download.
  bool called = false;
  // The flag is needed because the answer is a null image: without it, an answer with no picture
  // would look the same as no answer at all.
  empty->loadLargeImageCompletion([&called](const QImage& image) {
    called = true;
    EXPECT_TRUE(image.isNull());
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return called; }));
  EXPECT_EQ(photoDownloads, 1);
}

TEST_F(GalleryTest, PicturesComeFromDiskDecodedThenFromTheCache) {
  // The picture and its thumbnail share a colour but differ in size, 80x60 against 20x15, so the
  // size checks show which file was read.
  const QImage full = picture(QSize(80, 60), Qt::darkCyan);
  writeMedia(QStringLiteral("full.png"), pngBytes(full));
  writeMedia(QStringLiteral("thumb.png"), pngBytes(picture(QSize(20, 15), Qt::darkCyan)));
  const auto item =
      GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("image_path"), QStringLiteral("full.png")},
                                                   {QStringLiteral("thumb_path"), QStringLiteral("thumb.png")}}));
  QImage large;
  // The paths were not resolved beforehand; the loader has to manage that itself before it can
  // read the file.
  item->loadLargeImageCompletion([&large](const QImage& image) { large = image; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !large.isNull(); }));
  EXPECT_EQ(large.size(), full.size());
  QImage thumb;
  item->loadThumbImageCompletion([&thumb](const QImage& image) { thumb = image; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !thumb.isNull(); }));

  // Gone from disk, the second request is answered from the cache at once.
  QFile::remove(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("thumb.png")));
  QImage again;
  item->loadThumbImageCompletion([&again](const QImage& image) { again = image; });
  // There is no spin before this check, so the callback must have run inside the call. A later
  // answer would leave the image null and its size 0x0.
  EXPECT_EQ(again.size(), QSize(20, 15));
  EXPECT_EQ(thumbDownloads, 0);
}

TEST_F(GalleryTest, AnExpiredPayloadGivesNoThumbnailButAStoredPictureStillShows) {
  // One existing file serves as both thumbnail and picture, so the different results come from the
  // loaders' handling of the expired mark and not from a missing file.
  writeMedia(QStringLiteral("kept.png"), pngBytes(picture(QSize(40, 40), Qt::red)));
  const auto item =
      GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("expired"), 1},
                                                   {QStringLiteral("image_path"), QStringLiteral("kept.png")},
                                                   {QStringLiteral("thumb_path"), QStringLiteral("kept.png")}}));
  bool thumbCalled = false;
  item->loadThumbImageCompletion([&thumbCalled](const QImage& image) {
    thumbCalled = true;
    EXPECT_TRUE(image.isNull());
  });
  // Checked without spinning: for a payload already marked expired, the null thumbnail is answered
  // before the call returns.
  EXPECT_TRUE(thumbCalled);
  QImage large;
  item->loadLargeImageCompletion([&large](const QImage& image) { large = image; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !large.isNull(); }));
}

TEST_F(GalleryTest, AMessagePastThirtyDaysIsMarkedExpiredWithoutADownload) {
  int stored = 0;
  // Counts how often the expired message is handed over for storing. Two loaders run on the same
  // message below, and one store is expected.
  gallery::services().storeExpired = [&stored](const gallery::RowPtr&) { ++stored; };
  // Neither file is written and the message is 31 days old, one day past the limit, so both
  // loaders must answer null instead of turning to a download.
  const auto chat = photoMessage({{QStringLiteral("image_path"), QStringLiteral("gone.jpg")},
                                  {QStringLiteral("thumb_path"), QStringLiteral("gone-thumb.jpg")}},
                                 QStringLiteral("bob"), 31);
  const auto item = GalleryItemModel::initWithChat(chat);
  int answers = 0;
  item->loadThumbImageCompletion([&answers](const QImage& image) {
    ++answers;
    EXPECT_TRUE(image.isNull());
  });
  item->loadLargeImageCompletion([&answers](const QImage& image) {
    ++answers;
    EXPECT_TRUE(image.isNull());
  });
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers == 2; }));
  EXPECT_EQ(thumbDownloads + photoDownloads, 0);
  // The mark goes into the message's own payload, under the same key the previous test sets by
  // hand. An item built from this message later would therefore start out as expired.
  EXPECT_EQ(chat->txtDict()->value(QStringLiteral("expired")).toInt(), 1);
  // Storing is waited for separately, since it may come after both answers.
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored == 1; }));
}

TEST_F(GalleryTest, AnswersForAnItemThatIsGoneRunNothing) {
  std::function<void(const QString&, qint64, const QString&)> pending;
  // Keeps the completion instead of calling it, which lets the test answer the download after the
  // item is gone.
  gallery::services().downloadPhoto = [&pending](const gallery::RowPtr&, auto done) { pending = done; };
  auto item =
      GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("image_path"), QStringLiteral("later.png")}}));
  bool called = false;
  item->loadLargeImageCompletion([&called](const QImage&) { called = true; });
  // The item may be dropped only once the download has been requested; before that there would be
  // no pending completion to call.
  ASSERT_TRUE(testsupport::spinUntil([&] { return bool(pending); }));
  item.reset();
  // A real, readable picture is delivered, so the callback staying silent can only be due to the
  // missing item.
  const QString path = writeMedia(QStringLiteral("later.png"), pngBytes(picture(QSize(10, 10), Qt::blue)));
  pending(path, 1, QString());
  // Gives queued work a chance to run; without it the check below could pass just because an
  // answer was still waiting.
  testsupport::drain();
  EXPECT_FALSE(called);
}

TEST_F(GalleryTest, ADownloadedPictureBecomesTheItemsFile) {
  const QString path = writeMedia(QStringLiteral("fetched.png"), pngBytes(picture(QSize(30, 20), Qt::green)));
  // This hook answers at once, inside the request. The path is captured by value because the hook
  // is stored in the services and called later.
  gallery::services().downloadPhoto = [path](const gallery::RowPtr&, auto done) { done(path, 1, QString()); };
  const auto item =
      GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("image_path"), QStringLiteral("x.png")}}));
  QImage large;
  item->loadLargeImageCompletion([&large](const QImage& image) { large = image; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !large.isNull(); }));
  // The payload names x.png, which is not written here. After the download, fileURL must point at
  // the fetched file instead.
  EXPECT_EQ(item->fileURL.toLocalFile(), path);
}

TEST_F(GalleryTest, AnItemGoneWhileItsPathsResolveAnswersNothing) {
  auto item = GalleryItemModel::initWithChat(photoMessage({{QStringLiteral("image_path"), QStringLiteral("any.png")}}));
  bool called = false;
  // Both requests start on an unresolved item, and the event loop is not run before the reset.
  // Their answers therefore find the item gone, and the loader must not go on to a download
  // either.
  item->loadLargeImageCompletion([&called](const QImage&) { called = true; });
  item->resolvePaths([&called](GalleryItemModel&) { called = true; });
  item.reset();
  testsupport::drain();
  EXPECT_FALSE(called);
  EXPECT_EQ(photoDownloads, 0);
}

}  // namespace
