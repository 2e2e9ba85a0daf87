// The file list and gallery pop-ups of a post window: the windows around the contents the later
// windows make, the hooks' calls with the files and index, reuse and closing.
#include <QGuiApplication>
#include <QScreen>

#include "PostWindowsFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

using postwindowstest::PostWindowsTest;

namespace {

QList<posts::PostFilePtr> namedFiles(const QStringList& names) {
  QList<posts::PostFilePtr> made;
  for (const QString& name : names) {
    auto file = std::make_shared<posts::PostFile>();
    file->fileName = name;
    file->objectID = name;
    made << file;
  }
  return made;
}

}  // namespace

TEST_F(PostWindowsTest, WithoutTheLaterWindowsNothingOpens) {
  window->openFileList(namedFiles({"a.txt"}), nullptr, QStringLiteral("Files"));
  window->openPhotosVCFromArray(namedFiles({"a.jpg"}), 0);
  EXPECT_FALSE(window->editFileListWindowController());
  EXPECT_FALSE(window->postGalleryWindowController());
}

TEST_F(PostWindowsTest, FileListIsMadeOnceRunsModallyAndTakesTheTitle) {
  installHooks();
  const QList<posts::PostFilePtr> first = namedFiles({"a.txt", "b.pdf"});
  window->openFileList(first, nullptr, QStringLiteral("3 files"));
  CustomTittleWindowController* list = window->editFileListWindowController();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(list->titleStr(), QStringLiteral("3 files"));
  EXPECT_GE(list->minimumWidth(), 501);
  EXPECT_GE(list->minimumHeight(), 420);
  EXPECT_EQ(list->contentViewController(), window->editFileListViewController());
  ASSERT_EQ(hookLog->fileListsShown.size(), 1);
  EXPECT_EQ(hookLog->fileListsShown.first(), first);

  // Closed and asked again: the same window and list, the new files, a nil title shown empty.
  list->closeWindow();
  EXPECT_EQ(window->editFileListWindowController(), list);
  const QList<posts::PostFilePtr> second = namedFiles({"c.zip"});
  window->openFileList(second, nullptr, QString());
  EXPECT_EQ(window->editFileListWindowController(), list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_TRUE(list->titleStr().isEmpty());
  EXPECT_EQ(hookLog->fileListsMade, 1);
  ASSERT_EQ(hookLog->fileListsShown.size(), 2);
  EXPECT_EQ(hookLog->fileListsShown.last(), second);
  list->closeWindow();
}

TEST_F(PostWindowsTest, GalleryShowsTheFilesFromTheIndexAndKeepsItsWindowWhenAskedAgain) {
  installHooks();
  const QList<posts::PostFilePtr> first = namedFiles({"a.jpg", "b.mp4", "c.png"});
  window->openPhotosVCFromArray(first, 2);
  ResizableCustomTittleWindowController* gallery = window->postGalleryWindowController();
  ASSERT_TRUE(gallery);
  EXPECT_TRUE(gallery->isVisible());
  EXPECT_EQ(gallery->titleStr(), MiscUtil::getAppName());
  EXPECT_EQ(gallery->size(), QSize(600, 600));
  EXPECT_EQ(gallery->contentViewController(), window->postGalleryViewController());
  const QRect visible = window->screen()->availableGeometry();
  EXPECT_EQ(hookLog->galleryMaxSize, QSize(int(visible.width() * 0.6), int(visible.height() * 0.6)));
  ASSERT_EQ(hookLog->galleriesShown.size(), 1);
  EXPECT_EQ(hookLog->galleriesShown.first().first, first);
  EXPECT_EQ(hookLog->galleriesShown.first().second, 2u);

  // The user's size stays; the gallery fits itself to it; the files and index are replaced.
  gallery->resize(720, 640);
  ASSERT_TRUE(testsupport::spinUntil([&] { return hookLog->galleryResizes > 0; }));
  const QList<posts::PostFilePtr> second = namedFiles({"d.jpg"});
  window->openPhotosVCFromArray(second, 0);
  EXPECT_EQ(window->postGalleryWindowController(), gallery);
  EXPECT_EQ(gallery->size(), QSize(720, 640));
  EXPECT_EQ(hookLog->galleriesMade, 1);
  ASSERT_EQ(hookLog->galleriesShown.size(), 2);
  EXPECT_EQ(hookLog->galleriesShown.last().first, second);
  EXPECT_EQ(hookLog->galleriesShown.last().second, 0u);

  // The gallery's own close forgets the window; the next request makes a new one.
  hookLog->closeGallery();
  EXPECT_FALSE(window->postGalleryWindowController());
  EXPECT_FALSE(window->postGalleryViewController());
  window->openPhotosVCFromArray(second, 0);
  EXPECT_EQ(hookLog->galleriesMade, 2);
  EXPECT_EQ(window->postGalleryWindowController()->size(), QSize(600, 600));
}
