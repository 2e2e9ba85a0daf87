// The attachment tile and the editor's file row: what a picture, a video and a file tile show,
// captions, the cover frame, the remove button, clicks and right clicks, late pictures, reuse;
// the file row's texts and buttons; and both as people see them, in English and Japanese.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "SinglePostFixture.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVEditFileTableCellView.h"
#include "ui/posts/PostAttachCollectionViewItem.h"

namespace {

struct Recorder : PostAttachCollectionViewItemDelegate {
  int clicks = 0, removes = 0, rightClicks = 0;
  void onPostAttachItemRemove(PostAttachCollectionViewItem&) override { ++removes; }
  void onPostAttachItemClick(PostAttachCollectionViewItem&) override { ++clicks; }
  void onPostAttachItemRightClick(PostAttachCollectionViewItem&) override { ++rightClicks; }
};

struct FileRowRecorder : BVEditFileTableCellViewDelegate {
  int closes = 0, opens = 0;
  void editFileTableView_tapCloseButton(BVEditFileTableCellView&) override { ++closes; }
  void editFileTableView_tapFullButton(BVEditFileTableCellView&) override { ++opens; }
};

QImage picture(int w, int h, const QColor& colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

posts::PostCreateAttachItem localItem(const QString& name, std::optional<qint64> size, const QImage& image = {}) {
  posts::PostCreateAttachItem item;
  item.fileName = name;
  item.size = size;
  item.image = image;
  return item;
}

class PostAttachItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tile = std::make_unique<PostAttachCollectionViewItem>();
    tile->resize(100, 100);
    tile->setDelegate(&recorder);
  }
  void TearDown() override {
    postattach::hooks() = {};
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  bool waitForThumbnail() {
    return testsupport::spinUntil([&] { return !tile->thumbnail().isNull(); });
  }
  std::unique_ptr<PostAttachCollectionViewItem> tile;
  Recorder recorder;
};

TEST_F(PostAttachItemTest, PictureFileAndEmptyNameTiles) {
  // A picked picture: cropped off the GUI thread to the tile, captioned, under the film.
  tile->setData(localItem("beach.jpg", 2048, picture(400, 200, Qt::red)));
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::Picture);
  EXPECT_TRUE(tile->thumbnail().isNull()) << "the crop is not made on the GUI thread";
  ASSERT_TRUE(waitForThumbnail());
  EXPECT_EQ(tile->thumbnail().size(), QSize(100, 100) * tile->devicePixelRatioF());
  EXPECT_EQ(tile->thumbnail().pixelColor(50, 50), QColor(Qt::red));
  EXPECT_EQ(tile->fileNameText(), "beach.jpg");
  EXPECT_EQ(tile->fileSizeText(), MiscUtil::fileLenghtToSizeString(2048));
  EXPECT_TRUE(tile->isNameShown());
  EXPECT_TRUE(tile->isFilmShown());

  // A file: its type icon by name, name and size, no film, no thumbnail.
  tile->setData(localItem("report.pdf", 10));
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::File);
  EXPECT_TRUE(tile->isFileIconShown());
  EXPECT_EQ(tile->fileIcon(), StyleUtil::getFileIcon2FromFileName("report.pdf"));
  EXPECT_FALSE(tile->isFilmShown());
  EXPECT_TRUE(tile->thumbnail().isNull());
  EXPECT_EQ(tile->fileSizeText(), MiscUtil::fileLenghtToSizeString(10));

  // No name and no picture: a file tile without icon.
  tile->setData(localItem("", std::nullopt));
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::File);
  EXPECT_FALSE(tile->isFileIconShown());

  // Names hidden: neither kind shows them.
  tile->setHideName(true);
  tile->setData(localItem("beach.jpg", 2048, picture(50, 50, Qt::blue)));
  EXPECT_FALSE(tile->isNameShown());
  tile->setData(localItem("report.pdf", 10));
  EXPECT_FALSE(tile->isNameShown());
}

TEST_F(PostAttachItemTest, CardFilesThroughTheHook) {
  int asked = 0;
  postattach::hooks().cardFileInfo = [&](const std::shared_ptr<void>& data) -> std::optional<postattach::CardFileInfo> {
    ++asked;
    return *std::static_pointer_cast<postattach::CardFileInfo>(data);
  };
  // A card's video is a file tile with the video icon; the card's name and size win.
  posts::PostCreateAttachItem item = localItem("ignored.txt", 1);
  item.cardFileData = std::make_shared<postattach::CardFileInfo>(
      postattach::CardFileInfo{"clip.mp4", 3 * 1024 * 1024, false, "obj/1", 7});
  tile->setData(item);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::File);
  EXPECT_EQ(tile->fileIcon(), StyleUtil::getFileIcon2FromFileName("clip.mp4"));
  EXPECT_EQ(tile->fileNameText(), "clip.mp4");
  EXPECT_EQ(tile->fileSizeText(), MiscUtil::fileLenghtToSizeString(3 * 1024 * 1024));

  // A card picture that cannot be had (nobody signed in: no download servicer) keeps its picture
  // tile and name; the hook unset shows the attachment from its own fields.
  item.cardFileData =
      std::make_shared<postattach::CardFileInfo>(postattach::CardFileInfo{"cover.png", 10, true, "obj/2", 7});
  tile->setData(item);
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::Picture);
  EXPECT_EQ(tile->fileNameText(), "cover.png");
  EXPECT_TRUE(tile->isFileIconShown()) << "a picture that cannot be had shows its icon, not a blank";
  EXPECT_EQ(tile->fileIcon(), StyleUtil::getFileIcon2FromFileName("cover.png"));
  postattach::hooks() = {};
  tile->setData(item);
  EXPECT_EQ(tile->fileNameText(), "ignored.txt");
}

TEST_F(PostAttachItemTest, ALatePictureForAnEarlierAttachmentIsNotShown) {
  // Many crops in flight; only the last attachment's picture may land.
  for (int i = 0; i < 8; ++i) tile->setData(localItem("a.jpg", 1, picture(2000, 2000, Qt::red)));
  tile->setData(localItem("b.jpg", 1, picture(20, 20, Qt::green)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return tile->picturesAnswered() == 9; }));
  EXPECT_EQ(tile->thumbnail().pixelColor(10, 10), QColor(Qt::green));
  // A picture replaced by a file: no late picture turns it back.
  tile->setData(localItem("c.jpg", 1, picture(2000, 2000, Qt::red)));
  tile->setData(localItem("notes.txt", 1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return tile->picturesAnswered() == 10; }));
  EXPECT_TRUE(tile->thumbnail().isNull());
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::File);
}

TEST_F(PostAttachItemTest, ClicksRemoveRightClickCoverAndReuse) {
  tile->show();
  tile->setData(localItem("a.jpg", 1, picture(50, 50, Qt::red)));
  // Clicks are off: nothing reported, the arrow shows; right click and remove still report.
  QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(recorder.clicks, 0);
  EXPECT_EQ(tile->cursor().shape(), Qt::ArrowCursor);
  QTest::mousePress(tile.get(), Qt::RightButton, {}, QPoint(50, 50));
  QTest::mouseRelease(tile.get(), Qt::RightButton, {}, QPoint(50, 50));
  EXPECT_EQ(recorder.rightClicks, 1);
  EXPECT_EQ(recorder.clicks, 0);
  EXPECT_FALSE(tile->smallCloseButton()->isVisible());
  tile->setShowSmallRemove(true);
  ASSERT_TRUE(tile->smallCloseButton()->isVisible());
  EXPECT_TRUE(tile->rect().contains(tile->smallCloseButton()->geometry()));
  QTest::mouseClick(tile->smallCloseButton(), Qt::LeftButton);
  EXPECT_EQ(recorder.removes, 1);
  EXPECT_EQ(recorder.clicks, 0) << "the remove button's click is not the tile's";

  tile->setEnabelClick(true);
  EXPECT_EQ(tile->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(30, 60));
  EXPECT_EQ(recorder.clicks, 1);

  // The cover frame: the thumbnail 2 inside the gradient, cropped again to the smaller size.
  tile->setIsCurrentCover(true);
  EXPECT_EQ(tile->thumbnailRect(), QRect(2, 2, 96, 96));
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return tile->thumbnail().size() == QSize(96, 96) * tile->devicePixelRatioF(); }));

  // Reuse: cover and remove button gone; the click switch and delegate stay.
  tile->prepareForReuse();
  EXPECT_FALSE(tile->isCurrentCover());
  EXPECT_EQ(tile->thumbnailRect(), tile->rect());
  EXPECT_FALSE(tile->smallCloseButton()->isVisible());
  EXPECT_EQ(tile->type(), PostAttachCollectionViewItem::Empty);
  EXPECT_TRUE(tile->enabelClick());
  EXPECT_EQ(tile->delegate(), &recorder);

  // With no delegate nothing is sent (and nothing breaks).
  tile->setDelegate(nullptr);
  QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(30, 60));
  EXPECT_EQ(recorder.clicks, 1);
}

TEST_F(PostAttachItemTest, TheFilmFollowsThePointerOnlyWithRemoveHover) {
  tile->setData(localItem("notes.txt", 1));
  QEvent leave(QEvent::Leave);
  QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
  QCoreApplication::sendEvent(tile.get(), &enter);
  EXPECT_FALSE(tile->isFilmShown());
  tile->setEnabelRemove(true);
  QCoreApplication::sendEvent(tile.get(), &enter);
  EXPECT_TRUE(tile->isFilmShown());
  QCoreApplication::sendEvent(tile.get(), &leave);
  EXPECT_FALSE(tile->isFilmShown());
}

TEST(EditFileRowTest, TextsButtonsAndDelegate) {
  BVEditFileTableCellView row;
  row.resize(380, BVEditFileTableCellView::cellNeedHeight());
  row.show();
  const QString longName = QString("quarterly-report-of-the-north-east-region-final-version-3") + ".xlsx";
  row.setFile(longName, 5 * 1024 * 1024);
  EXPECT_EQ(row.fileIcon(), StyleUtil::getFileIcon2FromFileName(longName));
  EXPECT_EQ(row.fileSizeText(), StyleUtil::getfileSizeString(5 * 1024 * 1024));
  // Elided in the middle: the extension stays and the name ends before the remove button.
  const QString shown = row.shownFileName();
  EXPECT_NE(shown, longName);
  EXPECT_TRUE(shown.endsWith(".xlsx")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));

  // No delegate, or one that answers neither: the clicks are ignored.
  QTest::mouseClick(row.closeButton(), Qt::LeftButton);
  BVEditFileTableCellViewDelegate silent;
  row.delegate = &silent;
  QTest::mouseClick(row.fullButton(), Qt::LeftButton);

  FileRowRecorder recorder;
  row.delegate = &recorder;
  QTest::mouseClick(row.closeButton(), Qt::LeftButton);
  EXPECT_EQ(recorder.closes, 1);
  EXPECT_EQ(recorder.opens, 0) << "the remove button lies above the full-row button";
  QTest::mouseClick(row.fullButton(), Qt::LeftButton, {}, QPoint(60, 30));
  EXPECT_EQ(recorder.opens, 1);
  // A post that cannot be edited hides the remove button; the row still opens the file.
  row.closeButton()->hide();
  QTest::mouseClick(row.fullButton(), Qt::LeftButton, {}, row.closeButton()->geometry().center());
  EXPECT_EQ(recorder.opens, 2);
  EXPECT_EQ(recorder.closes, 1);
}

TEST_F(PostAttachItemTest, Renderings) {
  for (const QString language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    BundleEx::setLanguage(language);
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette colours = sheet.palette();
    colours.setColor(QPalette::Window, Qt::white);
    sheet.setPalette(colours);
    sheet.resize(560, 260);
    std::vector<PostAttachCollectionViewItem*> tiles;
    const auto add = [&](int x, const posts::PostCreateAttachItem& data) {
      auto* t = new PostAttachCollectionViewItem(&sheet);
      t->setGeometry(16 + x * 108, 16, 100, 100);
      t->setData(data);
      tiles.push_back(t);
      return t;
    };
    QImage photo(300, 200, QImage::Format_RGB32);
    {
      QPainter p(&photo);
      QLinearGradient g(0, 0, 300, 200);
      g.setColorAt(0, QColor(0x3D, 0x8B, 0xD9));
      g.setColorAt(1, QColor(0xF2, 0xB1, 0x4A));
      p.fillRect(photo.rect(), g);
    }
    add(0, localItem("seaside-holiday-photo.jpg", 734003, photo));
    add(1, localItem("seaside.jpg", 734003, photo))->setShowSmallRemove(true);
    PostAttachCollectionViewItem* cover = add(2, localItem("cover.jpg", 1, photo));
    cover->setHideName(true);
    cover->setIsCurrentCover(true);
    add(3, localItem("minutes-of-the-annual-meeting-2026.docx", 48211))->setShowSmallRemove(true);
    add(4, localItem("clip.mp4", 12582912));
    auto* row = new BVEditFileTableCellView(&sheet);
    row->setGeometry(16, 132, 380, BVEditFileTableCellView::cellNeedHeight());
    row->setFile("quarterly-report-of-the-north-east-region-final-version-3.xlsx", 5 * 1024 * 1024);
    auto* second = new BVEditFileTableCellView(&sheet);
    second->setGeometry(16, 132 + 64, 380, BVEditFileTableCellView::cellNeedHeight());
    second->setFile("notes.txt", 812);
    second->closeButton()->hide();
    sheet.show();
    ASSERT_TRUE(testsupport::spinUntil([&] {
      int ready = 0;
      for (auto* t : tiles) ready += (t->type() != PostAttachCollectionViewItem::Picture || !t->thumbnail().isNull());
      return ready == static_cast<int>(tiles.size());
    }));
    EXPECT_FALSE(testsupport::saveSnapshot(&sheet, QStringLiteral("post-attach-tiles-%1").arg(language)).isEmpty());
  }
}

}  // namespace

namespace {

// Card pictures through the signed-in account's download servicer against the emulator's store.
class PostAttachCardTest : public singleposttest::SinglePostTest {
 protected:
  void SetUp() override {
    // As the application does: alice's engine then runs her download servicer.
    filetransfer::DNMRIMDownloadFileServicer::install();
    SinglePostTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(QStringLiteral("alice")));
    const auto controller = api::DomainConfig::instance().s3V2DomainController();
    const QStringList hosts = emulator->hosts();
    ASSERT_TRUE(testsupport::spinUntil([&] { return controller->validDomains().size() == hosts.size(); }, 20000));
    controller->setValidDomains(hosts);
    postattach::hooks().cardFileInfo =
        [](const std::shared_ptr<void>& data) -> std::optional<postattach::CardFileInfo> {
      return *std::static_pointer_cast<postattach::CardFileInfo>(data);
    };
  }
  void TearDown() override {
    postattach::hooks() = {};
    SinglePostTest::TearDown();
  }
  void putObject(const QString& key, const QByteArray& bytes) {
    emulator->control(QStringLiteral("storage.put"),
                      {{QStringLiteral("key"), key},
                       {QStringLiteral("generation"), QStringLiteral("v2")},
                       {QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}});
  }
  static posts::PostCreateAttachItem cardItem(const QString& name, const QString& key) {
    posts::PostCreateAttachItem item;
    item.cardFileData =
        std::make_shared<postattach::CardFileInfo>(postattach::CardFileInfo{name, 2048, true, key, 1001});
    return item;
  }
};

TEST_F(PostAttachCardTest, ACardPictureIsDownloadedAndCroppedOffTheGuiThread) {
  QImage wide(800, 400, QImage::Format_RGB32);
  wide.fill(Qt::magenta);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  wide.save(&buffer, "PNG");
  putObject("kanban/1001/cover-9.png", png);

  PostAttachCollectionViewItem tile;
  tile.resize(100, 100);
  tile.setData(cardItem("cover-9.png", "kanban/1001/cover-9.png"));
  EXPECT_TRUE(tile.imageReuseKey().startsWith("CARD_FILE_CACHE_"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !tile.thumbnail().isNull(); }, 20000));
  EXPECT_EQ(tile.thumbnail().size(), QSize(100, 100) * tile.devicePixelRatioF());
  EXPECT_EQ(tile.thumbnail().pixelColor(50, 50), QColor(Qt::magenta));
  EXPECT_FALSE(tile.isFileIconShown());

  // A picture the store does not hold shows its type's icon once the answer came.
  tile.setData(cardItem("gone.png", "kanban/1001/gone.png"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return tile.isFileIconShown(); }, 20000));
  EXPECT_TRUE(tile.thumbnail().isNull());
  EXPECT_EQ(tile.fileNameText(), "gone.png");
}

}  // namespace
