// The suggestion strip's cell in a strip of its own: the picture at rest, grown and opaque under
// the pointer or while chosen, back at rest when the pointer leaves (chosen or not), its still
// loaded the shared way, and a release handing its sticker to the owner.
#include <QTest>

#include "PickerFixture.h"
#include "core/stickers/Sticker.h"
#include "ui/stickers/StickerRecommendItem.h"

namespace pickertest {
namespace {

// A strip owner: fills the cells from its list and keeps what was picked.
class Strip : public QObject, public StickerCollectionDataSource, public StickerRecommendItemDelegate {
 public:
  Strip() {
    view.setLayout(QSize(StickerRecommendItem::kItemSide, StickerRecommendItem::kItemSide), 0, 0);
    view.setSelectable(false);
    view.setItemFactory([] { return new StickerRecommendItem(); });
    view.setDataSource(this);
    view.resize(4 * StickerRecommendItem::kItemSide, StickerRecommendItem::kItemSide);
  }
  int numberOfItemsInCollectionView(StickerCollectionView*) override { return static_cast<int>(stickers.size()); }
  void configureItem(StickerCollectionView*, StickerCollectionItem* item, int index) override {
    auto* cell = qobject_cast<StickerRecommendItem*>(item);
    cell->setDelegate(this);
    cell->showSticker(stickers.value(index), this);
  }
  void selectSticker(const StickerPtr& sticker) override { picked.append(sticker); }
  QObject* stickerRecommendItemDelegateObject() override { return this; }

  StickerRecommendItem* cell(int index) const { return qobject_cast<StickerRecommendItem*>(view.itemAt(index)); }
  void moveTo(const QPoint& pos) {
    QMouseEvent move(QEvent::MouseMove, pos, view.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
  }

  StickerCollectionView view;
  QList<StickerPtr> stickers;
  QList<StickerPtr> picked;
};

using Sizes = std::pair<int, double>;
Sizes sizes(const StickerRecommendItem* cell) {
  return {cell->imageSide(), cell->imageOpacity()};
}
const Sizes kRest{64, 0.6};
const Sizes kActive{84, 1.0};

TEST_F(PickerTest, ASuggestionGrowsUnderThePointerAndRestsWhenItLeavesEvenWhenChosen) {
  saveLocal(face(QColor("#4A90E2")), kStillSet, QStringLiteral("s1"));
  saveLocal(face(QColor("#F5A623")), kStillSet, QStringLiteral("s2"));
  Strip strip;
  strip.stickers = {Sticker::initWithName({}, kStillSet, "s1"), Sticker::initWithName({}, kStillSet, "s2")};
  strip.view.show();
  strip.view.reloadData();
  ASSERT_TRUE(strip.cell(0) && strip.cell(1));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !strip.cell(0)->image.isNull() && !strip.cell(1)->image.isNull(); }))
      << "the stills load from their local files";
  EXPECT_EQ(sizes(strip.cell(0)), kRest);

  const QPoint first = strip.view.itemRect(0).center();
  const QPoint second = strip.view.itemRect(1).center();
  strip.moveTo(first);
  EXPECT_EQ(sizes(strip.cell(0)), kActive);
  EXPECT_EQ(strip.view.viewport()->cursor().shape(), Qt::PointingHandCursor);
  strip.moveTo(second);
  EXPECT_EQ(sizes(strip.cell(0)), kRest);
  EXPECT_EQ(sizes(strip.cell(1)), kActive);

  // The keys' choice grows the cell; the pointer leaving rests it all the same.
  strip.cell(0)->setIsSelected(true);
  EXPECT_EQ(sizes(strip.cell(0)), kActive);
  strip.moveTo(first);
  strip.moveTo(second);
  EXPECT_EQ(sizes(strip.cell(0)), kRest);
  EXPECT_TRUE(strip.cell(0)->isSelectedSuggestion());
  strip.cell(1)->setIsSelected(false);
  EXPECT_EQ(sizes(strip.cell(1)), kRest);

  // Reused for the next list: at rest, the old sticker forgotten.
  strip.stickers = {Sticker::initWithName({}, kStillSet, "s2")};
  strip.view.reloadData();
  ASSERT_TRUE(strip.cell(0));
  EXPECT_EQ(sizes(strip.cell(0)), kRest);
  EXPECT_FALSE(strip.cell(0)->isSelectedSuggestion());
  EXPECT_EQ(strip.cell(0)->sticker->stickerID(), QStringLiteral("s2"));
}

TEST_F(PickerTest, AReleaseOverASuggestionHandsItsStickerToTheOwnerAndAnEmptyCellNothing) {
  Strip strip;
  strip.stickers = {Sticker::initWithName({}, kStillSet, "s1"), nullptr};
  strip.view.show();
  strip.view.reloadData();
  QTest::mouseClick(strip.view.viewport(), Qt::LeftButton, {}, strip.view.itemRect(1).center());
  EXPECT_TRUE(strip.picked.isEmpty()) << "a cell without a sticker picks nothing";
  QTest::mouseClick(strip.view.viewport(), Qt::LeftButton, {}, strip.view.itemRect(0).center());
  ASSERT_EQ(strip.picked.size(), 1);
  EXPECT_EQ(strip.picked.first()->stickerID(), QStringLiteral("s1"));
}

}  // namespace
}  // namespace pickertest
