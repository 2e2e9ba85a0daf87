// The editor's attachment views: the photo mosaic's tiles, removal from the mosaic and the file
// list window (server items on the delete list, the added-items line), the file list window's
// editable and read-only forms, and renderings of the editor and the file list.
#include "PostEditorFixture.h"
#include "app/PostEditWindowWiring.h"
#include "core/groups/GroupInfo.h"
#include "ui/foundation/PaintedListView.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/postedit/BVEditPhotoTableCellView.h"
#include "ui/postedit/PostEditorHooks.h"
#include "ui/posts/PostWindowHooks.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace posteditortest {
namespace {

using Grid = BVPostEditPhotoGridView;

// The mosaic for 1 to 6 photos over a 400-wide grid: tiles per line, heights, widths, the photo
// each shows, and the "+n" tile.
TEST(PostEditPhotoGridTest, MosaicOfEveryCount) {
  struct Case {
    int n;
    QList<int> photos;
    QList<double> heights;
    QList<double> widths;
  };
  const QList<Case> cases{
      {0, {}, {}, {}},
      {1, {0}, {280}, {400}},
      {2, {0, 1}, {280, 280}, {196, 196}},
      {3, {0, 1, 2}, {136, 144, 144}, {400, 196, 196}},
      {4, {0, 1, 2, 3}, {136, 144, 144, 144}, {400, 128, 128, 128}},
      {5, {0, 1, 2, 3, 4}, {136, 136, 144, 144, 144}, {196, 196, 128, 128, 128}},
      {6, {0, 1, 2, 3, 4}, {136, 136, 144, 144, 144}, {196, 196, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const QList<Grid::Tile> tiles = Grid::tilesFor(c.n, 400);
    ASSERT_EQ(tiles.size(), c.photos.size());
    for (int i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i].photoIndex, c.photos[i]);
      EXPECT_EQ(tiles[i].frame.height(), c.heights[i]);
      EXPECT_DOUBLE_EQ(tiles[i].frame.width(), c.widths[i]);
      const bool fifth = c.n > 5 && i == 4;
      EXPECT_EQ(tiles[i].showMore, fifth);
      EXPECT_EQ(tiles[i].showRemove, !fifth);
    }
  }
  // The second line starts 8 below the first; "+1" for six photos, no title for five.
  EXPECT_EQ(Grid::tilesFor(3, 400)[1].frame.top(), 144);
  EXPECT_EQ(Grid::tilesFor(6, 400)[4].moreTitle, "+1");
  EXPECT_TRUE(Grid::tilesFor(5, 400)[4].moreTitle.isEmpty());
  EXPECT_EQ(Grid::photoIndexOf(1, 0, 4), 1);
  EXPECT_EQ(Grid::photoIndexOf(1, 0, 6), 2);
  EXPECT_EQ(Grid::photoIndexOf(0, 1, 3), -1);
}

class PostEditAttachmentsTest : public PostEditorTest {
 protected:
  static PostFilePtr serverPhoto(const QString& objectId) {
    auto file = std::make_shared<PostFile>();
    file->objectID = objectId;
    file->fileName = objectId + ".jpg";
    file->creatorID = 1;
    return file;
  }
  PostPtr albumOf(int photos) {
    PostPtr album = postOf(77, "65");
    album->type = "album";
    for (int i = 0; i < photos; ++i) album->files << serverPhoto(QStringLiteral("photo%1").arg(i));
    return album;
  }
  void clickTile(const Grid::Tile& tile, const QRectF& area) {
    QTest::mouseClick(editor->photoCollectionView(), Qt::LeftButton, {}, area.center().toPoint());
  }
};

// An edited album of four photos with two picked: the line counts 2 of 6; removing one of the
// album's own photos puts it on the delete list (2 of 5), removing a picked one does not.
TEST_F(PostEditAttachmentsTest, RemovingPhotosAndTheAddedItemsLine) {
  const GroupInfoPtr group = storeGroup({.id = 65});
  const PostPtr album = albumOf(4);
  open({.usage = posts::PostUsageTypeGroupAlbum, .room = group, .editPost = album});
  EXPECT_EQ(editor->tempPostPhotos.size(), 4);
  pick({pictureFile("n1.png", 20, 20), pictureFile("n2.png", 20, 20)});
  EXPECT_EQ(editor->addedInfoLabel()->text(), "2 items have been added. Total of 6 items");
  editor->photoCollectionView()->resize(384, Grid::kAreaHeight);

  // The fifth tile of six photos is the "+1" tile: it opens the photo list window.
  const Grid::Tile fifth = editor->photoCollectionView()->tiles().at(4);
  ASSERT_TRUE(fifth.showMore);
  clickTile(fifth, Grid::moreRect(fifth.frame));
  ASSERT_TRUE(editor->editFileListWindow());
  EXPECT_TRUE(editor->editFileListWindow()->isVisible());
  EXPECT_EQ(editor->editFileListVC()->postFiles().size(), 6);
  editor->editFileListWindow()->close();

  const Grid::Tile first = editor->photoCollectionView()->tiles().first();
  clickTile(first, Grid::removeRect(first.frame));
  EXPECT_EQ(editor->tempDeletePostFile, QList<PostFilePtr>{album->files[0]});
  EXPECT_EQ(editor->addedInfoLabel()->text(), "2 items have been added. Total of 5 items");
  EXPECT_FALSE(editor->originalPostFileList.contains(album->files[0]));

  // In the list window a picked photo is forgotten, a server photo goes on the delete list.
  editor->onEditPhotoButton();
  BVEditFileListViewController* list = editor->editFileListVC();
  ASSERT_EQ(list->postFiles().size(), 5);
  ASSERT_TRUE(list->postFiles().last()->isLocalFile());
  list->editFileTableView_tapCloseButton(4);
  EXPECT_EQ(editor->tempDeletePostFile.size(), 1);
  EXPECT_EQ(editor->tempPostPhotos.size(), 4);
  EXPECT_EQ(editor->addedInfoLabel()->text(), "1 item has been added. Total of 4 items");
  list->editFileTableView_tapCloseButton(0);
  EXPECT_EQ(editor->tempDeletePostFile, (QList<PostFilePtr>{album->files[0], album->files[1]}));
  // Done hands the list back in its order.
  list->onFinishButton();
  EXPECT_EQ(editor->tempPostPhotos, list->postFiles());
  EXPECT_EQ(editor->tempPostPhotos.size(), 3);
  EXPECT_FALSE(editor->editFileListWindow()->isVisible());
}

// Each count of the line takes its own plural form: one picked photo of a new post is one item.
TEST_F(PostEditAttachmentsTest, TheAddedItemsLineCountsInEachLanguagesPlurals) {
  const GroupInfoPtr group = storeGroup({.id = 66});
  open({.usage = posts::PostUsageTypeGroupRoom, .room = group});
  pick({pictureFile("one.png", 20, 20)});
  EXPECT_EQ(editor->addedInfoLabel()->text(), "1 item has been added. Total of 1 item");
  BundleEx::setLanguage("zh-Hans");
  editor->setupAddInfoLabel();
  EXPECT_EQ(editor->addedInfoLabel()->text(), QStringLiteral("已添加 1 项，共 1 项"));
  BundleEx::setLanguage("vi");
  editor->setupAddInfoLabel();
  EXPECT_EQ(editor->addedInfoLabel()->text(), QStringLiteral("Đã thêm 1 mục. Tổng cộng 1 mục"));
  BundleEx::setLanguage("en");
}

// The read-only list: no removal, a file row offers to save its file; the editable list: the
// full-size press does nothing, a removal tells the index it had, and Done after removing the
// only file hands back an empty list. A picked picture's edit goes through the picture editor.
TEST_F(PostEditAttachmentsTest, FileListWindowEditableAndReadOnly) {
  BVEditFileListViewController list;
  list.resize(501, 600);
  auto doc = std::make_shared<PostFile>();
  doc->objectID = "doc1";
  doc->fileName = "report.pdf";
  doc->size = 1500;
  doc->creatorID = 1;
  list.setPostFiles({doc});
  EXPECT_EQ(BVEditFileListViewController::rowHeightFor(*doc), 64);
  QList<int> removed;
  QList<QList<PostFilePtr>> handed;
  QObject::connect(&list, &BVEditFileListViewController::editFileListVC_deleteFile, &list,
                   [&](auto*, const PostFilePtr&, int index) { removed << index; });
  QObject::connect(&list, &BVEditFileListViewController::editFileListVC_replaceFiles, &list,
                   [&](auto*, const QList<PostFilePtr>& files) { handed << files; });
  list.editFileTableView_tapCloseButton(0);
  EXPECT_TRUE(removed.isEmpty());
  EXPECT_EQ(list.postFiles().size(), 1);
  QStringList proposals;
  PostBaseViewController::setSavePanelForTesting(
      [&](QWidget*, const QString& proposed, std::function<void(const QString&)>) { proposals << proposed; });
  list.editFileTableView_tapFullButton(0);
  EXPECT_EQ(proposals, QStringList{"report"});

  list.canEdit = true;
  const PostFilePtr photo = PostFile::initWithLocalImage(picture(40, 30));
  list.setPostFiles({photo, doc});
  EXPECT_EQ(BVEditFileListViewController::rowHeightFor(*photo), BVEditPhotoTableCellView::kRowHeight);
  list.editFileTableView_tapFullButton(1);
  EXPECT_EQ(proposals.size(), 1);
  EXPECT_FALSE(list.showsEditButton(0));  // no picture editor yet: no edit button
  const QImage edited = picture(40, 30, Qt::magenta);
  posteditor::hooks().editPicture = [&](QWidget*, const QImage& image, std::function<void(const QImage&)> done) {
    EXPECT_EQ(image, photo->localImage);
    done(edited);
  };
  EXPECT_TRUE(list.showsEditButton(0));
  EXPECT_FALSE(list.showsEditButton(1));
  list.onEditPhotoButton(0);
  EXPECT_EQ(photo->localImage, edited);
  posteditor::hooks() = {};
  list.editFileTableView_tapCloseButton(1);
  list.editFileTableView_tapCloseButton(0);
  EXPECT_EQ(removed, (QList<int>{1, 0}));
  list.onFinishButton();
  ASSERT_EQ(handed.size(), 1);
  EXPECT_TRUE(handed.first().isEmpty());
  PostBaseViewController::setSavePanelForTesting({});
}

// The editor with photos, a video and files, in English and Japanese, and the file list window.
TEST_F(PostEditAttachmentsTest, Renderings) {
  for (const QString language : {"en", "ja"}) {
    SCOPED_TRACE(language.toStdString());
    BundleEx::setLanguage(language);
    open({.medias = {QVariant::fromValue(presetVideo("clip.mp4"))}});
    pick({pictureFile("a.png", 400, 300, QColor("#4a90d9")), pictureFile("b.png", 300, 400, QColor("#e2725b")),
          pictureFile("c.png", 300, 300, QColor("#7bb662")), plainFile("minutes.pdf", QByteArray(2048, 'p')),
          plainFile("budget.xlsx", QByteArray(150000, 'x'))});
    type(language == "ja" ? QString::fromUtf8("週末の写真です") : QStringLiteral("Photos from the weekend"));
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(editor->doneButton()->isEnabled());
    EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("post-editor-%1").arg(language)).isEmpty());
    editor->onEditPhotoButton();
    ASSERT_TRUE(editor->editFileListWindow());
    editor->editFileListWindow()->resize(501, 700);
    ASSERT_TRUE(testsupport::drain());
    EXPECT_FALSE(
        testsupport::saveSnapshot(editor->editFileListWindow(), QStringLiteral("post-editor-photos-%1").arg(language))
            .isEmpty());
    editor->editFileListWindow()->close();
    editor->postFileContentView_didTapMore(editor->postFileContentView());
    ASSERT_TRUE(testsupport::drain());
    EXPECT_FALSE(
        testsupport::saveSnapshot(editor->editFileListWindow(), QStringLiteral("post-editor-files-%1").arg(language))
            .isEmpty());
    editor->editFileListWindow()->close();
    editor->skipAskDraft = true;
  }
  BundleEx::setLanguage("en");
}

}  // namespace
}  // namespace posteditortest

namespace posteditortest {
namespace {

// The application's wiring: the main window's editor content is a loaded editor for the setup,
// and a post window's file list is this read-only list showing the files.
TEST_F(PostEditAttachmentsTest, WiringFillsTheEditorAndTheReadOnlyFileList) {
  const mainview::PostWindows before = mainview::postWindows();
  app::installPostEditWindow();
  const GroupInfoPtr group = storeGroup({.id = 66});
  mainview::PostEditSetup setup;
  setup.roomInfo = QVariant::fromValue(group);
  setup.usageType = mainview::kPostUsageGroupPost;
  setup.isMoment = false;
  setup.preSetText = "from a chat";
  std::unique_ptr<QWidget> made(mainview::postWindows().makePostEdit(nullptr, setup));
  auto* made_editor = qobject_cast<BVPostEditViewController*>(made.get());
  ASSERT_TRUE(made_editor);
  EXPECT_EQ(made_editor->usageType, mainview::kPostUsageGroupPost);
  EXPECT_EQ(made_editor->createRoomIDString(), "66");
  EXPECT_EQ(made_editor->payloadTextView()->toPlainText(), "from a chat");
  EXPECT_EQ(made_editor->payloadTextView()->placeholderText(), "Type your post here");
  made_editor->skipAskDraft = true;

  PostBaseViewController host;
  host.resize(300, 200);
  host.show();
  auto doc = std::make_shared<PostFile>();
  doc->objectID = "doc2";
  doc->fileName = "plan.txt";
  doc->size = 1024;
  host.openFileList({doc}, nullptr, "Files");
  auto* list = qobject_cast<BVEditFileListViewController*>(host.editFileListViewController());
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->canEdit);
  EXPECT_EQ(list->postFiles(), QList<PostFilePtr>{doc});
  host.editFileListWindowController()->resize(501, 420);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(testsupport::saveSnapshot(host.editFileListWindowController(), "post-file-list-readonly").isEmpty());
  list->onFinishButton();
  EXPECT_FALSE(host.editFileListWindowController()->isVisible());
  postwindows::hooks() = {};
  mainview::setPostWindows(before);
}

}  // namespace
}  // namespace posteditortest

namespace posteditortest {
namespace {

// Through the main window: its post windows open the wired editor with the starting text, and the
// editor's report closes and forgets it.
TEST_F(PostEditAttachmentsTest, MainWindowOpensTheWiredEditorAndItsReportClosesIt) {
  const mainview::PostWindows before = mainview::postWindows();
  app::installPostEditWindow();
  QPointer<MainViewController> view = new MainViewController;
  view->show();
  view->postWindows()->showPostCreate(nullptr, QVariant(), mainview::kPostUsageMoment, nullptr, "from the main window",
                                      {}, {});
  auto* opened = qobject_cast<BVPostEditViewController*>(view->postWindows()->postCreateViewController());
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->isMoment);
  EXPECT_EQ(opened->payloadTextView()->toPlainText(), "from the main window");
  ASSERT_TRUE(view->postWindows()->postCreateWindowViewController());
  Q_EMIT opened->postDidEdit(nullptr);
  EXPECT_FALSE(view->postWindows()->postCreateViewController());
  EXPECT_FALSE(view->postWindows()->postCreateWindowViewController());
  postwindows::hooks() = {};
  mainview::setPostWindows(before);
  delete view.data();
  testsupport::drain();
}

}  // namespace
}  // namespace posteditortest
