#pragma once
// The sticker-suggestion strip every chat view lays above its input: a grid of 84 x 84
// StickerRecommendItem cells without spacing, fed by its own StickerSuggestModel. The strip shows
// what its owner hands it and marks the one the arrow keys chose (scrolled to the strip's vertical
// centre); the model's answers and the picked stickers go back to the owner, which keeps the
// list, the highlight and the height (0, one row or two). GUI thread only.
#include <QWidget>
#include <functional>

#include "core/stickers/StickerSuggestModel.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerRecommendItem.h"

class StickerSuggestStrip : public QWidget, public StickerCollectionDataSource, public StickerRecommendItemDelegate {
  Q_OBJECT

 public:
  explicit StickerSuggestStrip(QWidget* parent = nullptr);
  ~StickerSuggestStrip() override;

  // The model's answer to the owner's text (none: hide), and a sticker the user clicked.
  std::function<void(const StickerSuggestModel::Result& stickers)> onSuggestResult;
  std::function<void(const StickerPtr& sticker)> onSelectSticker;

  // The input's whole text, on every change.
  void updateText(const QString& text);
  // Shows the list anew; no cell is chosen.
  void setStickers(const QList<StickerPtr>& stickers);
  const QList<StickerPtr>& stickers() const { return stickers_; }
  // Whole cells across the strip's width.
  int itemNumPerRow() const;
  // The keys' choice: the cell at `index` chosen (and scrolled into view) or not.
  void setItemSelected(int index, bool selected);
  void clearSelection();
  int highlightedIndex() const { return highlighted_; }

  StickerCollectionView* collectionView() const { return collectionView_; }
  StickerSuggestModel* model() const { return model_; }

  // ---- StickerCollectionDataSource, StickerRecommendItemDelegate ----
  int numberOfItemsInCollectionView(StickerCollectionView* view) override;
  void configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) override;
  void selectSticker(const StickerPtr& sticker) override;
  QObject* stickerRecommendItemDelegateObject() override { return this; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  StickerCollectionView* collectionView_ = nullptr;
  StickerSuggestModel* model_ = nullptr;
  QList<StickerPtr> stickers_;
  int highlighted_ = -1;
};
