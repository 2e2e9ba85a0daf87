// Picked media batches to one peer: when photos and GIFs go singly and when as albums of at most
// ten items, the album row and its items, the shared password, the uploads of the items, videos
// always alone, and an album abandoned when a file cannot be written.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include "MediaSendTestSupport.h"
#include "TestClips.h"
#include "core/filetransfer/MediaUploadObject.h"

namespace {

using filetransfer::MediaUploadObject;
using filetransfer::MediaUploadObjectPtr;
using mediasendtest::jsonOf;

// Each test sends a batch, calls drain before it looks at rows and items, and then waits with
// waitPublished, because uploads end later than the rows are written. Counts of rows and published
// ids add up over a test, so a test that sends twice must expect totals.
class AlbumSendTest : public mediasendtest::MediaSendTest {
 protected:
  // Photo i is 80 + i pixels wide, so a stored image_width tells which pick it came from: 83 is
  // the fourth. The null text leaves the photos without a caption.
  static QList<MediaUploadObjectPtr> photos(int n) {
    QList<MediaUploadObjectPtr> out;
    for (int i = 0; i < n; ++i)
      out << MediaUploadObject::createPhotoObject(picture(80 + i, 60, QColor(i * 20 % 255, 90, 160)), QString());
    return out;
  }
  // The clip is written into tempDir under the given name, so each video of one test needs a name
  // of its own.
  MediaUploadObjectPtr video(const QString& name) {
    const QString path = tempDir.filePath(name);
    EXPECT_TRUE(testclips::writeClip(path, testclips::Clip{}));
    return MediaUploadObject::createVideoObject("video bytes", QUrl::fromLocalFile(path));
  }
  // Counts everything published under that name since the test began and accepts more than n. It
  // returns false when the limit runs out, so callers assert the result.
  bool waitPublished(const QString& what, int n) {
    return testsupport::spinUntil([&] { return published->idsOf(what).size() >= n; }, 60000);
  }
  // An item without an id becomes -1, so that a missing id shows as a mismatch in the comparison.
  static QList<qint64> idsOf(const QList<AlbumMediaPtr>& items) {
    QList<qint64> ids;
    for (const auto& item : items) ids << item->albumMediaId.value_or(-1);
    return ids;
  }
  // Through the room the manager finds, whose contact may be a cached one.
  static void setBurnAfterReading(qint64 seconds) {
    const ChatRoomPtr room = manager().getChatroomFromCacheOrDBByName(kPeer);
    // A failed ASSERT leaves only this helper, not the calling test. It keeps the lines below from
    // going through a null room or contact.
    ASSERT_TRUE(room && room->ownContact);
    room->ownContact->burnMsgSwitch = true;
    room->ownContact->readToDeleteTime = seconds;
    room->ownContact->update();
  }
};

TEST_F(AlbumSendTest, ThreePhotosFormOneAlbumRowAndThreeItemsSharingOnePassword) {
  const auto picked = photos(3);
  manager().sendMediaObjects(picked, kPeer, false);
  drain();

  EXPECT_TRUE(rowsOfKind(Chat::kTypeImage).isEmpty());
  const QList<ChatPtr> albums = rowsOfKind(Chat::kTypeAlbum);
  ASSERT_EQ(albums.size(), 1);
  const ChatPtr album = albums[0];
  EXPECT_EQ(album->sendStatus, 3);
  EXPECT_EQ(album->readToDeleteTime, 0);
  // The album row carries no media details itself; paths, sizes and the password are in the texts
  // of its items.
  EXPECT_EQ(jsonOf(album->text()), QJsonObject());
  // The id is the sender's name, an upper-case UUID and a number of thirteen digits with an
  // optional fraction, joined by underscores.
  static const QRegularExpression idForm(
      QStringLiteral("^alice_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}_\\d{13}(\\.\\d+)?$"));
  EXPECT_TRUE(idForm.match(album->unique_id).hasMatch()) << album->unique_id.toStdString();

  const QList<AlbumMediaPtr> items = allAlbumItems();
  ASSERT_EQ(items.size(), 3);
  // The first item's password is the reference that the loop holds the other items to.
  const QString password = jsonOf(items[0]->text()).value("zip_password").toString();
  EXPECT_TRUE(isZipPassword(password));
  for (int i = 0; i < 3; ++i) {
    const AlbumMediaPtr& item = items[i];
    // Items are tied to their album by its unique_id, not by its row id.
    EXPECT_EQ(item->album_id, album->unique_id) << i;
    EXPECT_EQ(item->album_index, i) << i;
    EXPECT_EQ(item->messageType, 2) << i;
    EXPECT_EQ(item->show, 1) << i;
    EXPECT_EQ(item->readCount, 1) << i;
    EXPECT_FALSE(item->isGroup()) << i;
    EXPECT_EQ(item->chatroomId, album->chatroomId) << i;
    EXPECT_EQ(item->sender, QStringLiteral("alice")) << i;
    const QJsonObject info = jsonOf(item->text());
    EXPECT_EQ(info.value("zip_password"), QJsonValue(password)) << i;
    EXPECT_FALSE(info.contains("msg")) << i;
    EXPECT_FALSE(info.contains("gif_path")) << i;
    EXPECT_EQ(info.value("image_width"), QJsonValue(double(80 + i))) << i;
    // The size is read from the written file itself, so the stored width and the real picture are
    // checked separately.
    EXPECT_EQ(jpegSize(info.value("image_path").toString()), QSize(80 + i, 60)) << i;
    EXPECT_TRUE(isRandomName(info.value("thumb_path").toString(), ".jpg")) << i;
  }

  // Shown once as the album; the room's last message; every item uploaded and published.
  const auto shown = posts->posts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, album->chatId().value_or(-1));
  EXPECT_EQ(shown[0].kind, Chat::kTypeAlbum);
  EXPECT_EQ(shown[0].type, 0);
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, album->chatId().value_or(-2));
  ASSERT_TRUE(waitPublished("album", 3));
  QList<qint64> publishedIds = published->idsOf("album");
  // Uploads may end in any order, so the ids are sorted before they are compared with the items'
  // ids in album order.
  std::sort(publishedIds.begin(), publishedIds.end());
  EXPECT_EQ(publishedIds, idsOf(items));
  // The item is read again because the copy in items was loaded before the wait and may lack the
  // image_key that the upload writes.
  const AlbumMediaPtr uploaded = AlbumMedia::read(items[1]->albumMediaId.value_or(-1));
  ASSERT_TRUE(uploaded);
  const QJsonObject keys = jsonOf(uploaded->text());
  // The uploaded bytes, opened with the album's password, must equal the local file, which proves
  // that the shared password is the one really used.
  EXPECT_EQ(uploadedContent(keys.value("image_key").toString(), password),
            mediaContent(keys.value("image_path").toString()));
}

TEST_F(AlbumSendTest, PhotosGoSinglyForOnePhotoACaptionTheFlagOrBurnAfterReading) {
  struct Case {
    const char* name;
    int count;
    bool captioned;
    bool unGroupSend;
    bool burn;
  };
  // Each row has exactly one reason to send singly; the last three use three photos, which would
  // otherwise form an album.
  const Case cases[] = {{"one photo", 1, false, false, false},
                        {"one caption", 3, true, false, false},
                        {"send-singly flag", 3, false, true, false},
                        {"read-to-delete peer", 3, false, false, true}};
  // Rows of earlier cases stay in the database, so this is a running total: 1, 4, 7, 10.
  int expected = 0;
  for (const Case& c : cases) {
    // This setting is never undone, so its case must stay last; any case after it would go singly
    // because of it.
    if (c.burn) setBurnAfterReading(30);
    auto picked = photos(c.count);
    if (c.captioned) picked[1]->msg = QStringLiteral("the middle one");
    manager().sendMediaObjects(picked, kPeer, c.unGroupSend);
    drain();
    expected += c.count;
    const QList<ChatPtr> singles = rowsOfKind(Chat::kTypeImage);
    ASSERT_EQ(singles.size(), expected) << c.name;
    EXPECT_TRUE(rowsOfKind(Chat::kTypeAlbum).isEmpty()) << c.name;
    EXPECT_TRUE(allAlbumItems().isEmpty()) << c.name;
    // In the picked order, each with its own caption.
    for (int i = 0; i < c.count; ++i) {
      // Skips the rows of earlier cases: in the second case expected is 4 and count is 3, so rows
      // 1 to 3 are read.
      const QJsonObject info = jsonOf(singles[expected - c.count + i]->text());
      EXPECT_EQ(info.value("image_width"), QJsonValue(double(80 + i))) << c.name << i;
      EXPECT_EQ(info.contains("msg"), c.captioned && i == 1) << c.name << i;
    }
  }
  ASSERT_TRUE(waitPublished("photo", expected));
}

TEST_F(AlbumSendTest, TwelvePhotosMakeAnAlbumOfTenThenOneOfTwo) {
  manager().sendMediaObjects(photos(12), kPeer, false);
  drain();
  const QList<ChatPtr> albums = rowsOfKind(Chat::kTypeAlbum);
  ASSERT_EQ(albums.size(), 2);
  EXPECT_NE(albums[0]->unique_id, albums[1]->unique_id);
  const QList<AlbumMediaPtr> items = allAlbumItems();
  ASSERT_EQ(items.size(), 12);
  for (int i = 0; i < 12; ++i) {
    // Items 0 to 9 fill the first album. Items 10 and 11 open the second, where album_index starts
    // again at 0.
    const int album = i < 10 ? 0 : 1;
    EXPECT_EQ(items[i]->album_id, albums[album]->unique_id) << i;
    EXPECT_EQ(items[i]->album_index, album == 0 ? i : i - 10) << i;
    EXPECT_EQ(jsonOf(items[i]->text()).value("image_width"), QJsonValue(double(80 + i))) << i;
  }
  // One password per album.
  EXPECT_EQ(jsonOf(items[9]->text()).value("zip_password"), jsonOf(items[0]->text()).value("zip_password"));
  EXPECT_EQ(jsonOf(items[11]->text()).value("zip_password"), jsonOf(items[10]->text()).value("zip_password"));
  EXPECT_NE(jsonOf(items[10]->text()).value("zip_password"), jsonOf(items[0]->text()).value("zip_password"));
  EXPECT_TRUE(rowsOfKind(Chat::kTypeImage).isEmpty());
  // The album sent last is the room's last message, not the fuller first one.
  EXPECT_EQ(peerRoom(kPeer)->lastReceiveMessageId, albums[1]->chatId().value_or(-2));
  ASSERT_TRUE(waitPublished("album", 12));
}

TEST_F(AlbumSendTest, VideosAlwaysGoAloneAndTheRestFormsAnAlbum) {
  QList<MediaUploadObjectPtr> picked = photos(2);
  // After both inserts the order is first.mp4, photo 0, second.mp4, photo 1. The photos are not
  // neighbours, yet they must still end up in one album.
  picked.insert(0, video(QStringLiteral("first.mp4")));
  picked.insert(2, video(QStringLiteral("second.mp4")));
  manager().sendMediaObjects(picked, kPeer, false);
  drain();
  ASSERT_EQ(rowsOfKind(Chat::kTypeVideo).size(), 2);
  ASSERT_EQ(rowsOfKind(Chat::kTypeAlbum).size(), 1);
  ASSERT_EQ(allAlbumItems().size(), 2);

  // Videos only: no album row.
  manager().sendMediaObjects(
      {video(QStringLiteral("a.mp4")), video(QStringLiteral("b.mp4")), video(QStringLiteral("c.mp4"))}, kPeer, false);
  drain();
  // Two videos from the first batch and three from the second; the album count stays at the one
  // made before.
  EXPECT_EQ(rowsOfKind(Chat::kTypeVideo).size(), 5);
  EXPECT_EQ(rowsOfKind(Chat::kTypeAlbum).size(), 1);
  EXPECT_TRUE(rowsOfKind(Chat::kTypeImage).isEmpty());
  ASSERT_TRUE(waitPublished("video", 5));
  ASSERT_TRUE(waitPublished("album", 2));
}

TEST_F(AlbumSendTest, AGifItemKeepsItsDataOnlyBelowTheLimit) {
  const QByteArray small("GIF89a small animation");
  // Exactly as long as the limit, which shows that the limit itself is already too long: this item
  // is kept as a still picture without its animation.
  const QByteArray atLimit(PersistentIMManager::kMaxGifDataLength, 'g');
  manager().sendMediaObjects({MediaUploadObject::createGIFPhotoObject(picture(50, 40), small, QString()),
                              MediaUploadObject::createGIFPhotoObject(picture(60, 40), atLimit, QString())},
                             kPeer, false);
  drain();
  const QList<AlbumMediaPtr> items = allAlbumItems();
  ASSERT_EQ(items.size(), 2);
  const QJsonObject gif = jsonOf(items[0]->text());
  EXPECT_TRUE(isRandomName(gif.value("gif_path").toString(), ".gif"));
  // Empty as written; its upload, which may have ended already, fills it in.
  EXPECT_TRUE(gif.value("gif_key").isString());
  EXPECT_EQ(mediaContent(gif.value("gif_path").toString()), small);
  const QJsonObject still = jsonOf(items[1]->text());
  EXPECT_FALSE(still.contains("gif_path"));
  EXPECT_FALSE(still.contains("gif_key"));
  // The width of 60 confirms that this is the second pick, so the missing gif fields belong to the
  // item at the limit.
  EXPECT_EQ(still.value("image_width"), QJsonValue(60.0));
  ASSERT_TRUE(waitPublished("album", 2));
  // Read again after the wait, since only a finished upload is sure to have filled in the key.
  EXPECT_FALSE(jsonOf(allAlbumItems().at(0)->text()).value("gif_key").toString().isEmpty());
}

TEST_F(AlbumSendTest, AnItemWhoseFilesCannotBeMadeAbandonsTheAlbum) {
  QList<MediaUploadObjectPtr> picked = photos(3);
  picked[1]->image = QImage();  // nothing to encode: its files cannot be written
  manager().sendMediaObjects(picked, kPeer, false);
  drain();
  EXPECT_TRUE(rowsOfKind(Chat::kTypeAlbum).isEmpty());
  EXPECT_TRUE(posts->posts().empty());
  // The item made before the failure stays; nothing is uploaded.
  EXPECT_EQ(allAlbumItems().size(), 1);
  // An empty job run synchronously waits behind work already on the hub's queue, so the checks for
  // no uploads are not made too early.
  hub->internalQueue()->sync([] {});
  EXPECT_EQ(presignRequests(), 0);
  EXPECT_TRUE(published->idsOf("album").isEmpty());
}

}  // namespace
