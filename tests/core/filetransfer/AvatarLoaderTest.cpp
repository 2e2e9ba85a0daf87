// Avatars against the emulator's file storage: no-photo keys and initials, the memory cache, the
// profile-photo file, storage downloads (kept on disk for users, not for groups), one load per
// avatar with every request answered once, and the list rows' pictures.
#include "core/filetransfer/AvatarLoader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QThread>
#include <QUuid>

#include "FileTransferTestSupport.h"
#include "core/groups/GroupInfo.h"
#include "core/transfer/DNMRMediaFileManager.h"

using filetransfer::AvatarLoader;
using filetransfertest::CallRecorder;
using filetransfertest::settle;

namespace {

// (image, answered on the GUI thread)
using ImageRecorder = CallRecorder<QImage, bool>;

// The thread is compared when the answer arrives, on the thread that delivers it, and stored with
// the image; onMain only reads that result later. The recorder's callback is captured by value, so
// it can be called after this function has returned.
AvatarLoader::ImageCallback recording(const ImageRecorder& recorder) {
  auto record = recorder.callback();
  return [record](const QImage& image) { record(image, QThread::currentThread() == qApp->thread()); };
}

QImage imageOf(const ImageRecorder& r, int i = 0) {
  return std::get<0>(r.at(i));
}
bool onMain(const ImageRecorder& r, int i = 0) {
  return std::get<1>(r.at(i));
}

// PNG keeps colours exactly, so tests can compare single pixels after a download and decode.
QByteArray pngOf(const QColor& color, int side = 8) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Files on disk outlive a test, and so may the storage log. A fresh key keeps one test's picture
// from answering another's request and lets request counts for its path start at zero.
QString uniqueKey() {
  return QStringLiteral("avatar-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

// Each test gets its own loader, so its row pictures and running loads start empty. The media file
// manager is shared by the whole process, so its memory cache has to be emptied by hand. Tests
// tell the sources apart by putting a picture in only one of them (memory, file or storage) and by
// counting the requests storage saw for that avatar's path.
class AvatarLoaderTest : public filetransfertest::FileTransferTest {
 protected:
  // The base fixture is set up first, and then pictures left in the shared cache by earlier tests
  // are dropped.
  void SetUp() override {
    FileTransferTest::SetUp();
    DNMRMediaFileManager::instance().clearCache();
  }

  // Puts a picture into the emulator's storage. It is then requested under the path "/folder/key",
  // the form that requestsFor expects.
  void putAvatar(const QString& folder, const QString& key, const QByteArray& bytes) {
    emulator->control(QStringLiteral("storage.put"),
                      {{QStringLiteral("key"), key},
                       {QStringLiteral("generation"), QStringLiteral("v1")},
                       {QStringLiteral("folder"), folder},
                       {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
  }
  // Storage requests made for a path so far.
  int requestsFor(const QString& path) {
    // Counts whole-path matches in the log, so requests for other avatars do not disturb the
    // number.
    int n = 0;
    for (const QJsonValue& entry : storageLog())
      if (entry[QStringLiteral("path")].toString() == path) ++n;
    return n;
  }
  int storageRequests() { return static_cast<int>(storageLog().size()); }

  AvatarLoader loader;
};

TEST_F(AvatarLoaderTest, NoPhotoKeysGiveInitialsOrNothingWithoutDiskOrNetwork) {
  const int before = storageRequests();
  // The first two keys are a null and an empty string. "0" counts only as the whole key, since
  // "10" below is a real one, while the longer markers are recognised inside other text.
  for (const QString& key : {QString(), QStringLiteral(""), QStringLiteral("0"), QStringLiteral("abNEED_CHECK_PHOTOcd"),
                             QStringLiteral("x-user_alive_photo_key")}) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(AvatarLoader::isNoPhotoKey(key));

    ImageRecorder user, group, byKey;
    // With no photo the initials picture is both returned and passed to the callback, in the size
    // the view asked for, even when that is not square.
    const QImage userImage =
        loader.getUserAvatarImage(QStringLiteral("alice"), key, QSize(40, 30), QStringLiteral("Zed"), recording(user));
    // Answered at once, before any event loop ran.
    ASSERT_EQ(user.count(), 1);
    EXPECT_EQ(userImage.size(), QSize(40, 30));
    EXPECT_EQ(imageOf(user), userImage);

    // The colour is chosen by group id modulo 7, so id 7 gives 0, the first colour. The corner
    // pixel is read because it shows the background and not the letters.
    const QImage groupImage = loader.getGroupImage(7, key, QSize(20, 20), QStringLiteral("Team"), recording(group));
    ASSERT_EQ(group.count(), 1);
    EXPECT_EQ(groupImage.size(), QSize(20, 20));
    // Group id 7 takes the first avatar colour.
    EXPECT_EQ(groupImage.pixelColor(0, 0), QColor(QStringLiteral("#4286F5")));

    // This call has neither a name nor a size to draw initials from, so its answer is a null
    // image. It may come later, hence the wait.
    loader.getLocalAvatarImageByPhotoKey(key, recording(byKey));
    ASSERT_TRUE(byKey.waitFor());
    settle();
    EXPECT_EQ(byKey.count(), 1);
    EXPECT_TRUE(imageOf(byKey).isNull());

    // The row call signals "no photo" through its null return value alone; its callback must not
    // run.
    EXPECT_TRUE(loader.rowAvatarImage(key, [](const QImage&) { ADD_FAILURE() << "no load for no photo"; }).isNull());
  }
  EXPECT_FALSE(AvatarLoader::isNoPhotoKey(QStringLiteral("10")));
  // The total over all paths is compared, so a request for any of these keys would show up.
  EXPECT_EQ(storageRequests(), before);

  // A view of no size gets an initials image of no size; a nil completion is allowed.
  EXPECT_TRUE(loader.getUserAvatarImage(QStringLiteral("alice"), QStringLiteral("0"), QSize(), QString(), nullptr)
                  .size()
                  .isEmpty());
  // Group id 8 (8 mod 7 = 1) takes the second colour.
  EXPECT_EQ(AvatarLoader::groupInitialsImage(QSize(60, 60), QString(), 8, QFont()).pixelColor(0, 0),
            QColor(QStringLiteral("#E95376")));
}

TEST_F(AvatarLoaderTest, CachedAvatarIsAnsweredAtOnceWithoutFileOrStorage) {
  const QString key = uniqueKey();
  QImage cached(6, 6, QImage::Format_ARGB32);
  cached.fill(Qt::green);
  // A user's picture is cached under the photo key itself, whereas a group's is cached under a
  // name made from the group id.
  DNMRMediaFileManager::instance().storeImage(cached, key);
  const int before = storageRequests();

  ImageRecorder view, byKey;
  EXPECT_EQ(
      loader.getUserAvatarImage(QStringLiteral("bob"), key, QSize(10, 10), QStringLiteral("Bob"), recording(view)),
      cached);
  ASSERT_EQ(view.count(), 1);
  loader.getLocalAvatarImageByPhotoKey(key, recording(byKey));
  // The view call has answered before it returned, but the answer by key is waited for. Settling
  // afterwards leaves time for an unwanted second answer to be counted.
  ASSERT_TRUE(byKey.waitFor());
  settle();
  EXPECT_EQ(byKey.count(), 1);
  EXPECT_EQ(imageOf(byKey), cached);
  // A picture found in memory must not be written out to the profile file as a side effect.
  EXPECT_FALSE(QFile::exists(AvatarLoader::profilePhotoPath(key)));
  EXPECT_EQ(storageRequests(), before);
}

TEST_F(AvatarLoaderTest, ProfileFileIsReadCachedAndAnsweredOnTheMainQueue) {
  const QString key = uniqueKey();
  const QString path = AvatarLoader::profilePhotoPath(key);
  ASSERT_FALSE(path.isEmpty());
  // The picture exists only as a file: it is neither in memory nor in storage, so a blue answer
  // can have come from nowhere else.
  ASSERT_TRUE(DNMRMediaFileManager::instance().saveData(pngOf(Qt::blue), path));

  ImageRecorder view;
  // The return value is null because only the memory cache can answer on the spot. The file's
  // picture follows through the callback.
  EXPECT_TRUE(
      loader.getUserAvatarImage(QStringLiteral("bob"), key, QSize(10, 10), QStringLiteral("Bob"), recording(view))
          .isNull());
  ASSERT_TRUE(view.waitFor());
  settle();
  EXPECT_EQ(view.count(), 1);
  EXPECT_TRUE(onMain(view));
  EXPECT_EQ(imageOf(view).pixelColor(1, 1), QColor(Qt::blue));
  // Reading the file also fills the memory cache, so the next request can be answered at once.
  EXPECT_EQ(DNMRMediaFileManager::instance().imageFromCacheForKey(key).pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(requestsFor(QStringLiteral("/user_photo/") + key), 0);
  QFile::remove(path);
}

TEST_F(AvatarLoaderTest, DownloadedUserAvatarIsKeptInFileAndCache) {
  const QString key = uniqueKey();
  const QByteArray png = pngOf(Qt::red);
  putAvatar(QStringLiteral("user_photo"), key, png);

  ImageRecorder first;
  loader.getLocalAvatarImageByPhotoKey(key, recording(first));
  ASSERT_TRUE(first.waitFor());
  settle();
  ASSERT_EQ(first.count(), 1);
  EXPECT_TRUE(onMain(first));
  EXPECT_EQ(imageOf(first).pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(DNMRMediaFileManager::instance().imageFromCacheForKey(key).pixelColor(2, 2), QColor(Qt::red));
  QFile file(AvatarLoader::profilePhotoPath(key));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file holds the downloaded bytes themselves, not a picture decoded and encoded again.
  EXPECT_EQ(file.readAll(), png);
  file.close();
  EXPECT_EQ(requestsFor(QStringLiteral("/user_photo/") + key), 1);

  // With the memory cache emptied the file answers; storage is not asked again.
  DNMRMediaFileManager::instance().clearCache();
  ImageRecorder second;
  loader.getUserAvatarImage(QStringLiteral("bob"), key, QSize(10, 10), QString(), recording(second));
  ASSERT_TRUE(second.waitFor());
  EXPECT_EQ(imageOf(second).pixelColor(2, 2), QColor(Qt::red));
  // The count is still 1, so the second picture came from the file written by the first load.
  EXPECT_EQ(requestsFor(QStringLiteral("/user_photo/") + key), 1);
  QFile::remove(file.fileName());
}

TEST_F(AvatarLoaderTest, MissingOrUnreadableAvatarsAnswerNothingOnce) {
  // This key is never put into storage, so its download fails. The other key downloads well but
  // its bytes make no image. Both must end in one null answer.
  const QString missing = uniqueKey();
  const QString garbage = uniqueKey();
  putAvatar(QStringLiteral("user_photo"), garbage, "not an image");

  ImageRecorder a, b;
  loader.getLocalAvatarImageByPhotoKey(missing, recording(a));
  loader.getUserAvatarImage(QStringLiteral("bob"), garbage, QSize(10, 10), QString(), recording(b));
  ASSERT_TRUE(a.waitFor());
  ASSERT_TRUE(b.waitFor());
  settle();
  EXPECT_EQ(a.count(), 1);
  EXPECT_TRUE(imageOf(a).isNull());
  EXPECT_TRUE(onMain(a));
  EXPECT_EQ(b.count(), 1);
  EXPECT_TRUE(imageOf(b).isNull());
  // Nothing that makes no image is kept.
  EXPECT_FALSE(QFile::exists(AvatarLoader::profilePhotoPath(garbage)));
  EXPECT_FALSE(QFile::exists(AvatarLoader::profilePhotoPath(missing)));
}

TEST_F(AvatarLoaderTest, RequestsWhileLoadingShareOneDownloadAndEachIsAnsweredOnce) {
  const QString key = uniqueKey();
  putAvatar(QStringLiteral("user_photo"), key, pngOf(Qt::yellow));

  ImageRecorder byKey, view, again;
  // The three requests are made without running the event loop in between, so the later two find
  // the first still loading. They mix both entry points, which must share a single download
  // because the key is the same.
  loader.getLocalAvatarImageByPhotoKey(key, recording(byKey));
  loader.getUserAvatarImage(QStringLiteral("bob"), key, QSize(10, 10), QString(), recording(view));
  loader.getLocalAvatarImageByPhotoKey(key, recording(again));
  ASSERT_TRUE(byKey.waitFor());
  ASSERT_TRUE(view.waitFor());
  ASSERT_TRUE(again.waitFor());
  settle();
  // Pointers are listed so that the loop reads the original recorders, not copies.
  for (const ImageRecorder* r : {&byKey, &view, &again}) {
    EXPECT_EQ(r->count(), 1);
    EXPECT_EQ(imageOf(*r).pixelColor(0, 0), QColor(Qt::yellow));
  }
  EXPECT_EQ(requestsFor(QStringLiteral("/user_photo/") + key), 1);
  QFile::remove(AvatarLoader::profilePhotoPath(key));
}

TEST_F(AvatarLoaderTest, GroupAvatarIsCachedByGroupNotKeptOnDiskAndFailuresStaySilent) {
  const QString key = uniqueKey();
  const qint64 groupId = 4242;
  putAvatar(QStringLiteral("chatroom_photo"), key, pngOf(Qt::cyan));

  ImageRecorder first;
  // Like the user view, the group call returns null when it has to load, and the picture follows
  // in the callback.
  EXPECT_TRUE(loader.getGroupImage(groupId, key, QSize(10, 10), QStringLiteral("G"), recording(first)).isNull());
  ASSERT_TRUE(first.waitFor());
  settle();
  EXPECT_EQ(first.count(), 1);
  EXPECT_TRUE(onMain(first));
  EXPECT_EQ(imageOf(first).pixelColor(0, 0), QColor(Qt::cyan));
  // The cache name is "chatroom#" and the group id, not the photo key.
  EXPECT_EQ(DNMRMediaFileManager::instance().imageFromCacheForKey(QStringLiteral("chatroom#4242")).pixelColor(0, 0),
            QColor(Qt::cyan));
  EXPECT_FALSE(QFile::exists(AvatarLoader::profilePhotoPath(key)));

  // Cached: at once. Emptied cache: downloaded again.
  ImageRecorder cached;
  EXPECT_FALSE(loader.getGroupImage(groupId, key, QSize(10, 10), QString(), recording(cached)).isNull());
  EXPECT_EQ(cached.count(), 1);
  DNMRMediaFileManager::instance().clearCache();
  ImageRecorder second;
  loader.getGroupImage(groupId, key, QSize(10, 10), QString(), recording(second));
  ASSERT_TRUE(second.waitFor());
  // With nothing on disk, emptying the memory cache forces a second download. The same steps for a
  // user avatar leave the count at 1.
  EXPECT_EQ(requestsFor(QStringLiteral("/chatroom_photo/") + key), 2);

  // A failed download leaves the view alone: no completion at all.
  const QString missing = uniqueKey();
  ImageRecorder failed;
  loader.getGroupImage(7, missing, QSize(10, 10), QString(), recording(failed));
  // No callback is expected, so the storage log is the only sign that the download was tried. The
  // settling after it gives a wrong late answer time to arrive.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return requestsFor(QStringLiteral("/chatroom_photo/") + missing) == 1; }, 20000));
  settle();
  EXPECT_EQ(failed.count(), 0);
}

TEST_F(AvatarLoaderTest, AGroupPhotoTheGroupSavedIsReadBackWithoutADownload) {
  const QString key = uniqueKey();
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 4343;
  group->saveProfilePhotoData(pngOf(Qt::magenta), key);
  // An empty synchronous block on the media queue waits for work queued before it, so that the
  // saved photo is in place before the loader looks for it.
  DNMRMediaFileManager::instance().queue()->sync([] {});

  ImageRecorder shown;
  loader.getGroupImage(4343, key, QSize(10, 10), QStringLiteral("G"), recording(shown));
  ASSERT_TRUE(shown.waitFor());
  EXPECT_EQ(imageOf(shown).pixelColor(0, 0), QColor(Qt::magenta));
  // The loader does read a group's photo from the profile file if one is there; it just does not
  // write one after its own download.
  EXPECT_EQ(requestsFor(QStringLiteral("/chatroom_photo/") + key), 0);
  QFile::remove(AvatarLoader::profilePhotoPath(key));
}

TEST_F(AvatarLoaderTest, RowPicturesArriveOnceAndStayAnswerable) {
  const QString key = uniqueKey();
  // The stored picture is 400 pixels square, but the row must receive one with kRowPictureSide on
  // both sides.
  putAvatar(QStringLiteral("user_photo"), key, pngOf(Qt::magenta, 400));

  ImageRecorder arrived;
  EXPECT_TRUE(loader.rowAvatarImage(key, recording(arrived)).isNull());
  ASSERT_TRUE(arrived.waitFor());
  settle();
  ASSERT_EQ(arrived.count(), 1);
  EXPECT_TRUE(onMain(arrived));
  EXPECT_EQ(imageOf(arrived).size(), QSize(AvatarLoader::kRowPictureSide, AvatarLoader::kRowPictureSide));

  // Kept apart from the small shared cache: answered at once even after it was emptied.
  DNMRMediaFileManager::instance().clearCache();
  // The same recorder is passed again on purpose. A kept picture comes back as the return value
  // only, so the count checked at the end must still be 1.
  EXPECT_EQ(loader.rowAvatarImage(key, recording(arrived)).pixelColor(0, 0), QColor(Qt::magenta));

  // A key that could not be had answers null once and is not asked for again on every repaint.
  const QString missing = uniqueKey();
  ImageRecorder none;
  EXPECT_TRUE(loader.rowAvatarImage(missing, recording(none)).isNull());
  ASSERT_TRUE(none.waitFor());
  EXPECT_TRUE(imageOf(none).isNull());
  // The failure is remembered: the second call returns null without calling back and without a new
  // request. A list that repaints often would otherwise ask storage each time.
  EXPECT_TRUE(loader.rowAvatarImage(missing, recording(none)).isNull());
  settle();
  EXPECT_EQ(none.count(), 1);
  EXPECT_EQ(arrived.count(), 1);
  EXPECT_EQ(requestsFor(QStringLiteral("/user_photo/") + missing), 1);
  QFile::remove(AvatarLoader::profilePhotoPath(key));
}

TEST_F(AvatarLoaderTest, SavingAnOwnAvatarReplacesTheCachedPicture) {
  const QString key = uniqueKey();
  QImage old(4, 4, QImage::Format_ARGB32);
  old.fill(Qt::black);
  DNMRMediaFileManager::instance().storeImage(old, key);

  loader.saveUserPhotoImageData(pngOf(Qt::white), key);
  // Saving does not put the new picture in memory; it drops the old entry. Its disappearance is
  // the sign that the save has gone through, so the test waits for that before loading again.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return DNMRMediaFileManager::instance().imageFromCacheForKey(key).isNull(); }, 20000));
  ImageRecorder next;
  loader.getLocalAvatarImageByPhotoKey(key, recording(next));
  ASSERT_TRUE(next.waitFor());
  EXPECT_EQ(imageOf(next).pixelColor(0, 0), QColor(Qt::white));
  // The white picture was never put into storage, and no request was made, so it was read from the
  // file that the save wrote.
  EXPECT_EQ(requestsFor(QStringLiteral("/user_photo/") + key), 0);
  QFile::remove(AvatarLoader::profilePhotoPath(key));
}
