// The album factories of the main window's post windows: registering them keeps the other
// factories, the album opens loaded (in select mode for a chat's post list), and the chooser is
// loaded with what the main window gives it.
#include <gtest/gtest.h>

#include "AlbumFixture.h"
#include "app/AlbumWindowWiring.h"
#include "ui/album/AlbumAddViewController.h"
#include "ui/main/MainPostWindows.h"

namespace {

using albumtest::AlbumTest;

TEST_F(AlbumTest, WiringFillsTheAlbumFactoriesAndKeepsTheOthers) {
  const mainview::PostWindows before = mainview::postWindows();
  mainview::PostWindows windows = before;
  int singlePosts = 0;
  // Ignores its arguments and only counts, so the call below can pass nulls and still show that
  // this factory survived: the count goes from 0 to 1.
  windows.makeSinglePost = [&](MainViewController*, const posts::PostPtr&, std::optional<qint64>,
                               std::optional<qint64>) -> QWidget* {
    ++singlePosts;
    return nullptr;
  };
  mainview::setPostWindows(windows);
  app::albumWindowContent();
  const mainview::PostWindows now = mainview::postWindows();
  ASSERT_TRUE(now.makeAlbum);
  ASSERT_TRUE(now.makeAlbumAdd);
  ASSERT_TRUE(now.makeSinglePost);
  now.makeSinglePost(nullptr, nullptr, std::nullopt, std::nullopt);
  EXPECT_EQ(singlePosts, 1);

  const qint64 id = createAlbum("album-room", "Trip", QJsonArray{item("a1", "alice")});
  auto note = postOf(id, "album-room", "alice");
  note->type = "album";
  // The factory gets no main controller here, and the unique_ptr deletes the returned widget.
  std::unique_ptr<QWidget> plain(now.makeAlbum(nullptr, note, std::nullopt));
  auto* opened = qobject_cast<AlbumViewController*>(plain.get());
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(opened->selectMode());
  // Same post as above; only the last argument differs, 1 instead of nullopt, and that alone turns
  // select mode on.
  std::unique_ptr<QWidget> choosing(now.makeAlbum(nullptr, note, 1));
  auto* chosen = qobject_cast<AlbumViewController*>(choosing.get());
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->selectMode());
  // The post arrives some time after the factory returns, so the test polls for it.
  EXPECT_TRUE(testsupport::spinUntil([&] { return chosen->viewModel()->post != nullptr; }, 20000));
  // A null post yields no widget at all.
  EXPECT_EQ(now.makeAlbum(nullptr, nullptr, std::nullopt), nullptr);

  const QString room = posts::PostPayload::roomIDForPair(me(), idOf("bob"));
  std::unique_ptr<QWidget> chooserWidget(
      now.makeAlbumAdd(nullptr, mainview::AlbumAddSetup{room, nullptr, QVariant(), QVariantList{QStringLiteral("m")}}));
  auto* chooser = qobject_cast<AlbumAddViewController*>(chooserWidget.get());
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->roomId, room);
  EXPECT_EQ(chooser->presetMedias.size(), 1);
  EXPECT_TRUE(testsupport::spinUntil([&] { return chooser->pagesAnswered() == 1; }, 20000));
  // Puts the saved table back, because the counting lambda refers to a local of this test.
  mainview::setPostWindows(before);
}

}  // namespace
