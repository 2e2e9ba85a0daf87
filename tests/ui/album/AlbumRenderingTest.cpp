// The album windows as people see them, alice signed in against the emulator: the album with its
// tiles (pictures and a video), in browse and select mode, the uploaders list and the
// add-to-album chooser, in English and Japanese.
#include <gtest/gtest.h>

#include "AlbumFixture.h"
#include "ui/album/AlbumAddViewController.h"
#include "ui/album/AlbumUploadUserListViewController.h"
#include "ui/posts/PostListTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using albumtest::AlbumTest;

// Both albums are created once and shown again for each language. The snapshots are only checked
// for a non-empty result from saving; no pixels are compared here.
TEST_F(AlbumTest, Renderings) {
  const QString pair = posts::PostPayload::roomIDForPair(me(), idOf("bob"));
  const QList<QColor> colours{QColor(0x4A, 0x90, 0xE2), QColor(0xF5, 0xA6, 0x23), QColor(0x7E, 0xD3, 0x21),
                              QColor(0xD0, 0x02, 0x1B), QColor(0x9B, 0x59, 0xB6), QColor(0x1A, 0xBC, 0x9C)};
  const qint64 id =
      createAlbum(pair, "Summer trip to the harbour",
                  QJsonArray{item("r1", "alice", {}, colours[0]), item("r2", "bob", "harbour.mp4", colours[1]),
                             item("r3", "carol", {}, colours[2]), item("r4", "alice", {}, colours[3]),
                             item("r5", "bob", {}, colours[4]), item("r6", "alice", {}, colours[5])});
  // A second album gives the chooser two album rows, which the wait on coverOf(1) and coverOf(2)
  // below relies on.
  createAlbum(pair, "Birthday", QJsonArray{item("s1", "alice", {}, colours[4])});

  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    BundleEx::setLanguage(QLatin1String(language));
    // Empties the shared picture cache, so the second language does not start with the pictures
    // the first one loaded.
    postfeed::FeedPictures::shared().clear();
    open(id, pair);
    ASSERT_TRUE(picturesLoaded());
    EXPECT_FALSE(testsupport::saveSnapshot(album.get(), QStringLiteral("album-view-%1").arg(language)).isEmpty());
    album->setSelectMode(true);
    // With no filter set, an index is the position in the album: 1 is the video r2 and 3 is the
    // picture r4.
    album->toggleItem(1);
    album->toggleItem(3);
    EXPECT_TRUE(album->selectBarView()->isVisible());
    EXPECT_TRUE(album->selectModeBottomBar()->isVisible());
    EXPECT_FALSE(
        testsupport::saveSnapshot(album.get(), QStringLiteral("album-view-select-%1").arg(language)).isEmpty());
    album->setSelectMode(false);

    album->onUploadUserMoreButton();
    AlbumUploadUserListViewController* list = album->uploadUserListViewController();
    ASSERT_NE(list, nullptr);
    // Row 0 is "All items", so row 2 is the second uploader. The choice moves the check mark there
    // before the snapshot.
    list->tableViewSelectionDidChange(2);
    CustomTittleWindowController* window = album->uploadUserListWindowController();
    window->resize(360, 420);
    EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("album-uploaders-%1").arg(language)).isEmpty());
    window->closeWindow();

    AlbumAddViewController chooser;
    chooser.roomId = pair;
    chooser.resize(416, 591);
    chooser.show();
    chooser.viewDidLoad();
    ASSERT_TRUE(testsupport::spinUntil([&] { return chooser.pagesAnswered() == 1; }, 20000));
    // Rows 1 and 2 are the albums, below "Create Album" in row 0. Each poll also paints the
    // chooser into a throwaway image, so its rows are drawn without waiting for a paint event.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] {
          QImage sink(chooser.size(), QImage::Format_ARGB32);
          chooser.render(&sink);
          return !chooser.coverOf(1).isNull() && !chooser.coverOf(2).isNull();
        },
        20000));
    EXPECT_FALSE(testsupport::saveSnapshot(&chooser, QStringLiteral("album-add-%1").arg(language)).isEmpty());
    // Ends this pass's album window, with its uploader filter, before the next language opens its
    // own.
    album.reset();
  }
}

}  // namespace
