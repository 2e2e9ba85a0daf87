/*
 * Renders the gallery window in several states and saves a snapshot of each. The tests fill it
 * with chat rows or post files, select an index, show it, and wait for the state they need before
 * saving, because pictures and reactions arrive through the event loop. The checks cover the state
 * reached and that a snapshot was written; image content is sampled at a single pixel. Tests in
 * another language set it first and then build a new window.
 */
#include <QImage>

#include "GalleryWindowFixture.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"

namespace {

using gallerytest::GalleryWindowTest;
using gallerytest::picture;
using gallerytest::pngBytes;

class GalleryRenderingTest : public GalleryWindowTest {
 protected:
  // Four chat pictures, the second with a caption and reactions, shown in a one-to-one room.
  void showChatPhotos() {
    QList<gallery::RowPtr> rows;
    const QList<QColor> colours{QColor(0x2e7d32), QColor(0x1565c0), QColor(0xef6c00), QColor(0x6a1b9a)};
    for (int i = 0; i < colours.size(); ++i) {
      const QString name = QStringLiteral("photo%1.png").arg(i);
      const QString thumb = QStringLiteral("photo%1-thumb.png").arg(i);
      // Picture and thumbnail have the same colour and the same 3:2 shape, with the thumbnail a
      // tenth of the size, so strip and main picture match in the snapshot.
      writeMedia(name, pngBytes(picture(QSize(1200, 800), colours[i])));
      writeMedia(thumb, pngBytes(picture(QSize(120, 80), colours[i])));
      QJsonObject payload{{QStringLiteral("image_path"), name},
                          {QStringLiteral("thumb_path"), thumb},
                          {QStringLiteral("thumb_key"), thumb}};
      if (i == 1) payload.insert(QStringLiteral("msg"), QStringLiteral("Sunrise over the harbour, day two"));
      auto row = photoMessage(payload, QStringLiteral("bob"), 0, 100 + i);
      // Two reaction values, "1" counted three times and "3" once, give the two entries that
      // emojiInfoList() is waited on for below.
      if (i == 1) row->setFeedback_record(QStringLiteral(R"({"feedback_type":1,"feedback_value":{"1":3,"3":1}})"));
      rows << row;
    }
    auto room = std::make_shared<ChatRoom>();
    // The same room id that items made from photoMessage() rows carry.
    room->setID(7);
    gallery->setRoomInfo(chatlist::ChatListRow(room));
    gallery->setChatArray(rows);
    // Index 1 is the row with the caption and reactions. Rows must be set before an index into
    // them is chosen.
    gallery->setSelectedIndex(1);
    gallery->show();
    ASSERT_TRUE(pictureShown());
    gallery->singleClickImg();
    // Reactions are filled in separately from the picture, so a shown picture does not mean they
    // are ready for the snapshot.
    ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->emojiInfoList().size() == 2; }));
    testsupport::drain();
  }
};

TEST_F(GalleryRenderingTest, ThePhotoOfAChatWithItsCaptionReactionsAndStrip) {
  showChatPhotos();
  EXPECT_TRUE(gallery->goToChatroomBtn()->isVisible());
  EXPECT_TRUE(gallery->chatMessageInfoView()->isVisible());
  // Row 3 is the last in the strip and not the selected one. Its thumbnail loads on its own, and
  // saving earlier could catch the strip without it.
  ASSERT_TRUE(testsupport::spinUntil([this] { return !gallery->itemAt(3)->thumbImage.isNull(); }));
  const QString path = testsupport::saveSnapshot(gallery, QStringLiteral("gallery-photo-en"));
  ASSERT_FALSE(path.isNull());
  // The snapshot is read back from disk and sampled at half its width and a third of its height,
  // where 0x03071A must no longer be seen.
  const QImage shot(path);
  // The picture fills the middle; the strip below shows the thumbnails.
  EXPECT_NE(shot.pixelColor(shot.width() / 2, shot.height() / 3), QColor(0x03071A));
}

TEST_F(GalleryRenderingTest, ThePhotoInTraditionalChinese) {
  BundleEx::setLanguage(QStringLiteral("zh-Hant"));
  // The fixture's window was built before the language changed, so it is replaced. The new one
  // needs its size set again, or the snapshot would not have these dimensions.
  delete gallery.data();
  gallery = new BVGalleryViewController;
  gallery->resize(900, 640);
  showChatPhotos();
  // Comparing against the English label shows that a translation is in use without tying the test
  // to its wording.
  EXPECT_NE(gallery->goToChatroomBtn()->text(), QStringLiteral("Go To Chatroom"));
  ASSERT_FALSE(testsupport::saveSnapshot(gallery, QStringLiteral("gallery-photo-zh-Hant")).isNull());
}

TEST_F(GalleryRenderingTest, APostVideoWithItsPlayMark) {
  // The video sits between two pictures and is selected through index 1.
  showFiles({file(QStringLiteral("p0"), QStringLiteral("p0.jpg"), QColor(0x00838f)),
             video(QStringLiteral("v0"), QColor(0x4e342e)),
             file(QStringLiteral("p1"), QStringLiteral("p1.jpg"), QColor(0xad1457))},
            1);
  ASSERT_TRUE(pictureShown());
  testsupport::drain();
  ASSERT_FALSE(testsupport::saveSnapshot(gallery, QStringLiteral("gallery-video-en")).isNull());
}

TEST_F(GalleryRenderingTest, AnExpiredPictureInJapanese) {
  BundleEx::setLanguage(QStringLiteral("ja"));
  delete gallery.data();
  gallery = new BVGalleryViewController;
  gallery->resize(900, 640);
  // At 40 days the message is past the thirty-day limit and its file is not written, so the wait
  // below is for isExpired() rather than for a picture.
  gallery->setChatArray(
      {photoMessage({{QStringLiteral("image_path"), QStringLiteral("gone.jpg")}}, QStringLiteral("bob"), 40)});
  gallery->setSelectedIndex(0);
  gallery->show();
  ASSERT_TRUE(testsupport::spinUntil([this] { return gallery->isExpired(); }));
  testsupport::drain();
  ASSERT_FALSE(testsupport::saveSnapshot(gallery, QStringLiteral("gallery-expired-ja")).isNull());
}

TEST_F(GalleryRenderingTest, TheGridPage) {
  QList<posts::PostFilePtr> files;
  // Hues run in steps of 40 from 0 to 320, which gives nine distinct colours and stays within the
  // 0 to 359 that fromHsv() accepts. The files share a name but differ in their first argument,
  // grid0 to grid8.
  for (int i = 0; i < 9; ++i)
    files << file(QStringLiteral("grid%1").arg(i), QStringLiteral("g.jpg"), QColor::fromHsv(i * 40, 160, 200));
  // Set before the files are shown, so that the gallery opens on the grid instead of a single
  // picture.
  gallery->setNeedShowMenuPage(true);
  showFiles(files);
  ASSERT_TRUE(gallery->menuPageShown());
  testsupport::drain();
  ASSERT_FALSE(testsupport::saveSnapshot(gallery, QStringLiteral("gallery-grid-en")).isNull());
}

}  // namespace
