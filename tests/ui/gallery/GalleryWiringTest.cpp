// The gallery as the main window's gallery content and the post windows' gallery pop-up.
#include "GalleryWindowFixture.h"
#include "app/GalleryWiring.h"
#include "core/rooms/ChatRoom.h"
#include "ui/posts/PostWindowHooks.h"

namespace {

using gallerytest::GalleryWindowTest;

class GalleryWiringTest : public GalleryWindowTest {
 protected:
  void TearDown() override {
    // The hooks are shared by the whole process, and app::galleryWindows fills them. Emptied here,
    // they cannot carry one test's gallery functions into the next.
    postwindows::hooks() = {};
    GalleryWindowTest::TearDown();
  }
  // Picture i is 40 by 30 + i, so its size tells which row is shown: row 2 is 40 by 32.
  QList<gallery::RowPtr> photos(int count) {
    QList<gallery::RowPtr> rows;
    for (int i = 0; i < count; ++i) {
      const QString name = QStringLiteral("w%1.png").arg(i);
      writeMedia(name, gallerytest::pngBytes(gallerytest::picture(QSize(40, 30 + i), Qt::gray)));
      rows << photoMessage({{QStringLiteral("image_path"), name}}, QStringLiteral("bob"), 0, 300 + i);
    }
    return rows;
  }
};

TEST_F(GalleryWiringTest, TheMainWindowsRequestsFillOneGalleryPerRoom) {
  MainViewController::FeatureWindows features;
  app::galleryWindows(features);
  ASSERT_TRUE(features.galleryContent);
  auto room = std::make_shared<ChatRoom>();
  room->setID(7);
  const auto rows = photos(3);

  // Opening: a new gallery that comes up on its grid page.
  mainview::FeatureRequest open;
  open.room = chatlist::ChatListRow(room);
  open.photos = rows;
  open.needShowMenuPage = true;
  open.mainImgViewMaxSize = QSize(600, 400);
  // A null second argument asks for a new gallery. The later requests pass the existing one there
  // and must get the same pointer back.
  auto* content = qobject_cast<BVGalleryViewController*>(features.galleryContent(nullptr, nullptr, open));
  ASSERT_TRUE(content);
  // Ownership goes to the test, as the gallery is made without a parent.
  std::unique_ptr<BVGalleryViewController> owned(content);
  EXPECT_EQ(content->mainImgViewMaxSize(), QSize(600, 400));
  EXPECT_EQ(content->chatArray().size(), 3);
  content->resize(900, 640);
  content->show();
  EXPECT_TRUE(content->menuPageShown());

  // A chosen message: the same gallery, on the picture page at that message.
  mainview::FeatureRequest select;
  select.room = open.room;
  select.photos = rows;
  select.needShowMenuPage = false;
  select.selectedIndex = 2;
  EXPECT_EQ(features.galleryContent(nullptr, content, select), content);
  EXPECT_FALSE(content->menuPageShown());
  EXPECT_EQ(content->selectedIndex(), 2);
  // Size 40 by 32 is that of row 2, so the picture has followed the index.
  ASSERT_TRUE(testsupport::spinUntil([&] { return content->mainImageView()->image().size() == QSize(40, 32); }));

  // A reload keeps what is chosen.
  mainview::FeatureRequest reload;
  // Neither a selected index nor a page is set in this request. The list is a new one holding the
  // same three messages, so index 2 remains valid and must be kept.
  reload.room = open.room;
  reload.photos = rows.mid(0, 3);
  EXPECT_EQ(features.galleryContent(nullptr, content, reload), content);
  EXPECT_EQ(content->selectedIndex(), 2);
}

TEST_F(GalleryWiringTest, ThePostWindowsGalleryShowsTheFilesFromTheIndexAndClosesWithEsc) {
  MainViewController::FeatureWindows features;
  app::galleryWindows(features);
  const postwindows::Hooks& hooks = postwindows::hooks();
  ASSERT_TRUE(hooks.makeGallery && hooks.showGallery && hooks.resizeGallery);
  int closes = 0;
  // The hook hands back a plain QWidget that the caller owns; the cast below reaches the gallery
  // behind it.
  std::unique_ptr<QWidget> content(hooks.makeGallery(QSize(500, 300), [&closes] { ++closes; }));
  auto* post = qobject_cast<BVGalleryViewController*>(content.get());
  ASSERT_TRUE(post);
  hooks.showGallery(post,
                    {file(QStringLiteral("h0"), QStringLiteral("h0.jpg"), Qt::gray),
                     file(QStringLiteral("h1"), QStringLiteral("h1.jpg"), Qt::gray)},
                    1);
  EXPECT_EQ(post->postFiles().size(), 2);
  EXPECT_EQ(post->selectedIndex(), 1);
  post->resize(600, 600);
  post->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !post->mainImageView()->image().isNull(); }));
  // Zooms in first, so that the 1 read after resizeGallery is the work of the resize.
  post->zoomInBtnClick();
  hooks.resizeGallery(post);
  EXPECT_EQ(post->magnification(), 1);
  QTest::keyClick(post, Qt::Key_Escape);
  EXPECT_EQ(closes, 1);

  // An album's gallery: its cover choice goes to the album that showed it last, only there.
  ASSERT_TRUE(hooks.showAlbumCover);
  QStringList first, second;
  const posts::PostFilePtr cover = file(QStringLiteral("h0"), QStringLiteral("h0.jpg"), Qt::gray);
  // Two albums use the same gallery one after the other. Registering the second callback has to
  // replace the first, or one choice would set the cover in both albums.
  hooks.showAlbumCover(post, cover, [&first](std::optional<qint64>, const QString& id) { first << id; });
  hooks.showAlbumCover(post, cover, [&second](std::optional<qint64>, const QString& id) { second << id; });
  // Emitted by hand in place of a choice in the gallery. Exactly one id must reach the second
  // list; two would mean that the callback was connected twice.
  Q_EMIT post->onSetNoteCover(5, QStringLiteral("h1"));
  EXPECT_TRUE(first.isEmpty());
  EXPECT_EQ(second, QStringList{QStringLiteral("h1")});
}

}  // namespace
