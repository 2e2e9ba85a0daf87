// The sticker grid cell, the tab cell and the backdrop: what the owner hears of the pointer, what
// a reused cell keeps, and which releases count as clicks.
#include <QSignalSpy>
#include <QTest>

#include "TestPictures.h"
#include "TestSupport.h"
#include "core/stickers/Sticker.h"
#include "ui/stickers/StickerBGView.h"
#include "ui/stickers/StickerBottomBarItem.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerContentItem.h"

namespace {

// Drives sticker cells, tab cells and the backdrop with synthetic pointer input and checks what
// comes back. This owner is both the grid's data source and its cells' delegate: the view calls it
// to fill each cell, and the cell calls it back to show or hide a preview, which it merely counts.
// The grid tests share that wiring, while the tab and backdrop tests build their own widgets and
// listen through signal spies.
class Owner : public QObject, public StickerCollectionDataSource, public StickerContentItemDelegate {
 public:
  int count = 8;
  int shows = 0;
  int hides = 0;
  StickerContentItem* lastShown = nullptr;

  int numberOfItemsInCollectionView(StickerCollectionView*) override { return count; }
  void configureItem(StickerCollectionView*, StickerCollectionItem* item, int index) override {
    // The cast is unchecked, so a view using this owner must have a factory that makes
    // StickerContentItem.
    auto* cell = static_cast<StickerContentItem*>(item);
    cell->setDelegate(this);
    cell->sticker = Sticker::initWithName({}, 12, QStringLiteral("s%1").arg(index));
    // Cell 0 alone gets a picture and an animation, so whether the grid animates rests on that
    // cell.
    if (index == 0) {
      cell->imageView.image = QImage(40, 40, QImage::Format_ARGB32);
      cell->animateView = foundation::AnimatedPicture::fromLottieData(testpictures::makeLottie(40, 40, 10, 10));
    }
  }
  void showPreviewViewByDelegate(StickerContentItem* item, const QPoint&) override {
    ++shows;
    lastShown = item;
  }
  void hidePreviewViewByDelegate() override { ++hides; }
  QObject* stickerContentItemDelegateObject() override { return this; }
};

// Members are destroyed in reverse order, so the view goes first, while the owner it points to
// still exists.
struct Grid {
  Owner owner;
  StickerCollectionView view;
  Grid() {
    view.resize(441, 230);
    view.setLayout(QSize(110, 110), 5, 0);
    view.setItemFactory([] { return new StickerContentItem(); });
    view.setDataSource(&owner);
    view.setSelectable(false);
    view.show();
    view.reloadData();
  }
};

TEST(StickerCells, EnteringAndLeavingACellAsksOneShowAndOneHideAndAClickOneShow) {
  Grid grid;
  const QPoint inside = grid.view.itemRect(1).center();
  QTest::mouseMove(grid.view.viewport(), inside);
  grid.view.pointerMoved(inside);
  // Three pixels off the centre is still inside the 110-pixel cell, so this move is no new entry.
  grid.view.pointerMoved(inside + QPoint(3, 3));
  EXPECT_EQ(grid.owner.shows, 1);
  EXPECT_EQ(grid.owner.hides, 0);
  ASSERT_TRUE(grid.owner.lastShown);
  EXPECT_EQ(grid.owner.lastShown->sticker->stickerID(), QStringLiteral("s1"));
  grid.view.pointerMoved(QPoint(-10, -10));
  EXPECT_EQ(grid.owner.shows, 1);
  EXPECT_EQ(grid.owner.hides, 1);

  // A click: one show, nothing else (the pointer was already over the cell).
  grid.view.pointerMoved(grid.view.itemRect(2).center());
  // Read after the pointer has entered cell 2, so the show that entry causes is not counted as the
  // click's.
  const int shows = grid.owner.shows;
  const int hides = grid.owner.hides;
  QTest::mouseClick(grid.view.viewport(), Qt::LeftButton, {}, grid.view.itemRect(2).center());
  EXPECT_EQ(grid.owner.shows, shows + 1);
  EXPECT_EQ(grid.owner.hides, hides);
  // The grid was made unselectable, so a click leaves no selection behind.
  EXPECT_EQ(grid.view.selectedIndex(), -1);
}

TEST(StickerCells, AReusedCellShowsNothingUntilItsOwnerFillsItAgain) {
  Grid grid;
  auto* first = qobject_cast<StickerContentItem*>(grid.view.itemAt(0));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->animateView);
  EXPECT_TRUE(grid.view.isAnimating());
  // Called directly, without a reload, so configureItem does not refill the cell before the
  // checks.
  first->prepareForReuse();
  EXPECT_TRUE(first->imageView.isEmpty());
  EXPECT_FALSE(first->sticker);
  EXPECT_FALSE(first->animateView);
  EXPECT_TRUE(first->hilightViewHidden());
  // A hidden grid keeps no cell and no clock.
  grid.view.hide();
  EXPECT_TRUE(grid.view.visibleItems().isEmpty());
  EXPECT_FALSE(grid.view.isAnimating());
}

TEST(StickerCells, TheTabHighlightIsTranslucentBlackExactlyWhileSelected) {
  Owner owner;
  StickerCollectionView strip;
  strip.resize(200, 40);
  strip.setLayout(QSize(42, 40), 0, 0, StickerCollectionView::Direction::Horizontal);
  strip.setItemFactory([] { return new StickerBottomBarItem(); });
  owner.count = 3;
  // The strip's cells are StickerBottomBarItem, which Owner's cast does not fit, so it has a
  // source that leaves them unfilled.
  struct Tabs : StickerCollectionDataSource {
    int numberOfItemsInCollectionView(StickerCollectionView*) override { return 3; }
    void configureItem(StickerCollectionView*, StickerCollectionItem*, int) override {}
  } tabs;
  strip.setDataSource(&tabs);
  strip.show();
  strip.reloadData();
  QSignalSpy chosen(&strip, &StickerCollectionView::didSelectItem);
  QTest::mouseClick(strip.viewport(), Qt::LeftButton, {}, strip.itemRect(1).center());
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.first().first().toInt(), 1);
  for (int i = 0; i < 3; ++i) {
    auto* tab = qobject_cast<StickerBottomBarItem*>(strip.itemAt(i));
    ASSERT_TRUE(tab);
    // Both colours are black and differ in alpha alone: 0x1A is 26 of 255, about 10%, against 0.
    EXPECT_EQ(tab->hilightColor(), i == 1 ? QColor(0, 0, 0, 0x1A) : QColor(Qt::transparent)) << i;
  }
}

TEST(StickerCells, TheBackdropTakesPressesAndReportsOnlyReleasesInsideIt) {
  QWidget parent;
  parent.resize(300, 300);
  // The parent widget owns the backdrop and deletes it.
  auto* backdrop = new StickerBGView(&parent);
  backdrop->setGeometry(0, 0, 200, 200);
  parent.show();
  QSignalSpy clicks(backdrop, &StickerBGView::userClickStickerBGView);
  QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(clicks.count(), 1);
  // Pressed inside, released outside: no click.
  QTest::mousePress(backdrop, Qt::LeftButton, {}, QPoint(50, 50));
  // Positions are the backdrop's own: it is 200 by 200, so (250, 250) lies outside it though
  // inside the 300-pixel parent. The spy's count is cumulative, so it must stay at the first
  // click's 1.
  QTest::mouseRelease(backdrop, Qt::LeftButton, {}, QPoint(250, 250));
  EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
