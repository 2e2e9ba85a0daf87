// Decoded pictures of rows stay within a budget: the rows shown longest ago let theirs go (those
// that cannot read them again keep them), and a photo let go reads its picture again at the same
// size when it is shown next, telling its chat view nothing.
#include "PhotoItemFixture.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/cells/PictureBudget.h"

namespace {

using phototest::PhotoTest;
using phototest::picture;
using phototest::png;

struct FakeHolder : cells::PictureBudget::Holder {
  explicit FakeHolder(qint64 b, bool canRelease = true) : bytes(b), canRelease(canRelease) {}
  ~FakeHolder() override = default;
  qint64 heldPictureBytes() const override { return bytes; }
  bool releasePictures() override {
    if (!canRelease) return false;
    bytes = 0;
    ++releases;
    return true;
  }
  qint64 bytes;
  bool canRelease;
  int releases = 0;
};

TEST(PictureBudgetTest, TheOldestShownLetGoUntilTheRestFits) {
  cells::PictureBudget budget(100);
  FakeHolder a(40), keeps(40, false), b(40), c(40);
  budget.touch(&a);
  budget.touch(&keeps);
  EXPECT_EQ(budget.heldBytes(), 80);
  budget.touch(&b);
  // Over by 20: the oldest lets go.
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(budget.heldBytes(), 80);
  budget.touch(&c);
  // The next oldest cannot read its picture again: the one after it lets go instead.
  EXPECT_EQ(b.releases, 1);
  EXPECT_EQ(c.releases, 0);
  EXPECT_EQ(budget.heldBytes(), 80);
  // Shown again, a picture counts again; the one shown last never lets go.
  a.bytes = 90;
  budget.touch(&a);
  EXPECT_EQ(a.releases, 1);
  EXPECT_EQ(c.releases, 1);
  budget.remove(&a);
  budget.remove(&keeps);
  budget.remove(&b);
  budget.remove(&c);
  EXPECT_EQ(budget.heldBytes(), 0);
}

class PhotoBudgetTest : public PhotoTest {
 protected:
  void TearDown() override {
    cells::PictureBudget::shared().setLimit(limit_);
    PhotoTest::TearDown();
  }
  std::shared_ptr<IMMessagePhotoItem> photo(const QString& thumb) {
    auto it = std::make_shared<IMMessagePhotoItem>();
    it->mediaInfo = QJsonObject{{QStringLiteral("thumb_path"), thumb}};
    it->messageData = celltest::record<Chat>(2, QStringLiteral("peer"));
    it->messageDate = phototest::daysAgo(1);
    it->setImageSize(QSizeF(300, 200));
    it->imageLoadDone = [this](const QImage&, bool) { ++loadsDone; };
    return it;
  }
  qint64 limit_ = cells::PictureBudget::shared().limit();
  int loadsDone = 0;
};

TEST_F(PhotoBudgetTest, APhotoLetGoReadsItsPictureAgainAtTheSameSize) {
  storeMediaFile(QStringLiteral("budget_a.png"), png(picture(QSize(300, 200), Qt::darkBlue)));
  storeMediaFile(QStringLiteral("budget_b.png"), png(picture(QSize(300, 200), Qt::darkRed)));
  // Room for one picture.
  cells::PictureBudget::shared().setLimit(300 * 200 * 4 + 1000);
  auto first = photo(QStringLiteral("budget_a.png"));
  first->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first->image().isNull(); }));
  const QSizeF size = first->mediaViewDisplaySize();
  EXPECT_EQ(loadsDone, 1);

  auto second = photo(QStringLiteral("budget_b.png"));
  second->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !second->image().isNull(); }));
  // The first let its picture go but still has one, at the size its row was laid out with.
  EXPECT_TRUE(first->image().isNull());
  EXPECT_TRUE(first->hasPicture());
  EXPECT_EQ(first->mediaViewDisplaySize(), size);
  EXPECT_TRUE(first->builtView()->picture.image.isNull());
  EXPECT_LE(cells::PictureBudget::shared().heldBytes(), cells::PictureBudget::shared().limit());

  // Shown again: the picture is read again, the chat view is not told of a new load, and now the
  // second lets go.
  DNMRMediaFileManager::instance().clearCache();
  first->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first->image().isNull(); }));
  EXPECT_EQ(first->image().pixelColor(10, 10), QColor(Qt::darkBlue));
  EXPECT_EQ(first->mediaViewDisplaySize(), size);
  EXPECT_FALSE(first->builtView()->picture.image.isNull());
  EXPECT_EQ(loadsDone, 2);
  EXPECT_TRUE(second->image().isNull());
  EXPECT_TRUE(second->hasPicture());
  EXPECT_TRUE(thumbs.isEmpty());

  // The expired artwork is no file's picture: it is kept.
  auto expired = photo(QStringLiteral("budget_missing.png"));
  expired->messageDate = phototest::daysAgo(40);
  expired->mediaView();
  first->mediaView();
  EXPECT_FALSE(expired->image().isNull());
}

// Rows are made with the thumbnail the media cache already holds. That picture can be read again
// like one the photo read itself, so the budget lets it go too: every row of a long chat of
// photos kept its thumbnail for as long as the chat was open. The cache and the rows share one
// decoded copy.
TEST_F(PhotoBudgetTest, AThumbnailFromTheCacheIsLetGoAndReadAgain) {
  storeMediaFile(QStringLiteral("budget_e.png"), png(picture(QSize(300, 200), Qt::darkMagenta)));
  storeMediaFile(QStringLiteral("budget_f.png"), png(picture(QSize(300, 200), Qt::darkYellow)));
  cells::PictureBudget::shared().setLimit(300 * 200 * 4 + 1000);
  DNMRMediaFileManager& media = DNMRMediaFileManager::instance();
  media.storeImage(picture(QSize(300, 200), Qt::darkMagenta), QStringLiteral("budget_e.png"));
  const QImage cached = media.imageFromCacheForKey(QStringLiteral("budget_e.png"));
  EXPECT_EQ(cached.constBits(), media.imageFromCacheForKey(QStringLiteral("budget_e.png")).constBits());

  auto first = photo(QStringLiteral("budget_e.png"));
  first->setCachedThumbnail(cached);
  first->mediaView();
  const QSizeF size = first->mediaViewDisplaySize();
  EXPECT_EQ(first->image().constBits(), cached.constBits());

  auto second = photo(QStringLiteral("budget_f.png"));
  second->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !second->image().isNull(); }));
  EXPECT_TRUE(first->image().isNull());
  EXPECT_EQ(first->mediaViewDisplaySize(), size);

  media.clearCache();
  first->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first->image().isNull(); }));
  EXPECT_EQ(first->image().pixelColor(10, 10), QColor(Qt::darkMagenta));
  EXPECT_EQ(first->mediaViewDisplaySize(), size);
}

// Asking a cell whether it moves plans frames; it must not read a let-go picture again. The
// read would let the other shown photo's picture go and ask for frames, whose planning asked that
// cell again: two photos on screen over the budget took turns without end.
TEST_F(PhotoBudgetTest, AskingACellWhetherItMovesReadsNoPictureAgain) {
  storeMediaFile(QStringLiteral("budget_c.png"), png(picture(QSize(300, 200), Qt::darkGreen)));
  storeMediaFile(QStringLiteral("budget_d.png"), png(picture(QSize(300, 200), Qt::darkCyan)));
  cells::PictureBudget::shared().setLimit(300 * 200 * 4 + 1000);
  auto first = photo(QStringLiteral("budget_c.png"));
  auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QStringLiteral("Peer"), 1'700'000'000.0);
  row->msgType = 2;
  row->tag = first->messageData;
  row->item = first;
  auto cell = makeCell(cells::CellKind::CustomIncoming);
  cell->setData(row, 0, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first->image().isNull(); }));
  ASSERT_NE(first->builtMediaView(), nullptr);

  auto second = photo(QStringLiteral("budget_d.png"));
  second->mediaView();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !second->image().isNull(); }));
  ASSERT_TRUE(first->image().isNull());

  DNMRMediaFileManager::instance().clearCache();
  EXPECT_FALSE(cell->needsFrames());
  testsupport::drain();
  EXPECT_TRUE(first->image().isNull());
  EXPECT_FALSE(second->image().isNull());
}

}  // namespace
