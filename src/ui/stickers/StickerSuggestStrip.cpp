#include "ui/stickers/StickerSuggestStrip.h"

#include <QScrollBar>

StickerSuggestStrip::StickerSuggestStrip(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  collectionView_ = new StickerCollectionView(this);
  collectionView_->setLayout(QSize(StickerRecommendItem::kItemSide, StickerRecommendItem::kItemSide), 0, 0);
  // The keys choose, not the view's own selection.
  collectionView_->setSelectable(false);
  collectionView_->setItemFactory([] { return new StickerRecommendItem(); });
  collectionView_->setDataSource(this);
  model_ = new StickerSuggestModel(this);
  QPointer<StickerSuggestStrip> weak(this);
  model_->setSuggestResult([weak](const StickerSuggestModel::Result& stickers) {
    if (weak && weak->onSuggestResult) weak->onSuggestResult(stickers);
  });
}

StickerSuggestStrip::~StickerSuggestStrip() = default;

void StickerSuggestStrip::updateText(const QString& text) {
  model_->updateText(text);
}

void StickerSuggestStrip::setStickers(const QList<StickerPtr>& stickers) {
  stickers_ = stickers;
  highlighted_ = -1;
  collectionView_->reloadData();
  collectionView_->verticalScrollBar()->setValue(0);
}

int StickerSuggestStrip::itemNumPerRow() const {
  return width() / StickerRecommendItem::kItemSide;
}

void StickerSuggestStrip::setItemSelected(int index, bool selected) {
  if (index < 0 || index >= stickers_.size()) return;
  if (selected) {
    highlighted_ = index;
    // Centred vertically, as far as the strip scrolls.
    const int perRow = std::max(1, itemNumPerRow());
    const int side = StickerRecommendItem::kItemSide;
    const int rowTop = (index / perRow) * side;
    QScrollBar* bar = collectionView_->verticalScrollBar();
    bar->setValue(
        qBound(bar->minimum(), rowTop + side / 2 - collectionView_->viewport()->height() / 2, bar->maximum()));
  } else if (highlighted_ == index) {
    highlighted_ = -1;
  }
  if (auto* cell = qobject_cast<StickerRecommendItem*>(collectionView_->itemAt(index))) cell->setIsSelected(selected);
}

void StickerSuggestStrip::clearSelection() {
  highlighted_ = -1;
  for (StickerCollectionItem* item : collectionView_->visibleItems())
    if (auto* cell = qobject_cast<StickerRecommendItem*>(item)) cell->setIsSelected(false);
}

int StickerSuggestStrip::numberOfItemsInCollectionView(StickerCollectionView* /*view*/) {
  return static_cast<int>(stickers_.size());
}

void StickerSuggestStrip::configureItem(StickerCollectionView* /*view*/, StickerCollectionItem* item, int index) {
  auto* cell = qobject_cast<StickerRecommendItem*>(item);
  if (!cell) return;
  cell->setDelegate(this);
  cell->showSticker(stickers_.value(index), this);
  // A cell scrolled in keeps the keys' choice.
  if (index == highlighted_) cell->setIsSelected(true);
}

void StickerSuggestStrip::selectSticker(const StickerPtr& sticker) {
  if (onSelectSticker) onSelectSticker(sticker);
}

void StickerSuggestStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  collectionView_->setGeometry(rect());
}
