#pragma once
// The sticker-suggestion strip every chat view lays above its input: a grid of 84 x 84
// StickerRecommendItem cells without spacing on a dark translucent ground, fed by its own
// StickerSuggestModel. It keeps its height (0 hidden, one row, or two when the stickers do not fit
// one row), the cell the arrow keys chose (scrolled to the strip's vertical centre) and its place
// just above the widget it follows or the owner's bars shown over it, out of the way of the lists
// it gives way to. The model's answers, the height and the picked stickers go back to the owner.
// GUI thread only.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/stickers/StickerSuggestModel.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerRecommendItem.h"

class StickerSuggestStrip : public QWidget, public StickerCollectionDataSource, public StickerRecommendItemDelegate {
  Q_OBJECT

 public:
  explicit StickerSuggestStrip(QWidget* parent = nullptr);
  ~StickerSuggestStrip() override;

  // The height `count` stickers take at `perRow` a row: 0 for none, one row when they fit it,
  // else two (the strip scrolls beyond that).
  static int heightFor(int count, int perRow);

  // The model's answer to the owner's text (none: hide), a sticker the user clicked, and the
  // strip's height whenever it changes.
  std::function<void(const StickerSuggestModel::Result& stickers)> onSuggestResult;
  std::function<void(const StickerPtr& sticker)> onSelectSticker;
  std::function<void(int height)> onHeightChanged;

  // The input's whole text, on every change.
  void updateText(const QString& text);
  // Shows the list anew at its height (empty: hidden); no cell is chosen.
  void setStickers(const QList<StickerPtr>& stickers);
  const QList<StickerPtr>& stickers() const { return stickers_; }
  // Whole cells across the strip's width.
  int itemNumPerRow() const;
  int stripHeight() const { return height_; }

  // The strip lies over `anchor`'s parent just above it, as wide, and follows its moves.
  void placeAbove(QWidget* anchor);
  // A bar the owner may show just above the anchor (the quote and edit bar, the go-back-to-reply
  // bar; made late, so asked for anew): while one is shown the strip sits on the topmost shown,
  // following their moves. Each call adds one.
  void stackOnBar(std::function<QWidget*()> bar);
  // A list the owner may show over the input (the group's mention list; made late): while it is
  // shown the strip hides, keeping its stickers, and comes back once it hides.
  void giveWayTo(std::function<QWidget*()> view);

  // What the strip covers: the owner's view behind the rows (its wallpaper, made late, so asked for
  // at each paint; none or hidden: the chat's plain background). The strip shows it dimmed, never
  // the rows lying under it.
  void setBackdrop(std::function<QWidget*()> backdrop);

  // The keys' choice: the cell at `index` chosen (and scrolled into view), the one before unmarked;
  // -1 chooses none.
  void setHighlightedIndex(int index);
  int highlightedIndex() const { return highlighted_; }

  StickerCollectionView* collectionView() const { return collectionView_; }
  StickerSuggestModel* model() const { return model_; }

  // ---- StickerCollectionDataSource, StickerRecommendItemDelegate ----
  int numberOfItemsInCollectionView(StickerCollectionView* view) override;
  void configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) override;
  void selectSticker(const StickerPtr& sticker) override;
  QObject* stickerRecommendItemDelegateObject() override { return this; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A widget of the owner's the strip follows: a bar it stands on, or a list it gives way to.
  struct Watched {
    std::function<QWidget*()> source;
    QPointer<QWidget> widget;
    bool givesWay = false;
  };

  void place();
  void watch(std::function<QWidget*()> source, bool givesWay);
  // Asks the sources anew; true when a widget changed.
  bool watchBars();
  bool watches(const QObject* object) const;
  void markCell(int index, bool selected);

  StickerCollectionView* collectionView_ = nullptr;
  StickerSuggestModel* model_ = nullptr;
  QPointer<QWidget> anchor_;
  std::function<QWidget*()> backdrop_;
  // The backdrop's part under the strip, taken when the strip is placed (the wallpaper stands
  // still behind the scrolling rows), and where it lies in the strip.
  QPixmap backdropPart_;
  QPoint backdropAt_;
  bool backdropQueued_ = false;
  void takeBackdrop();
  std::vector<Watched> watched_;
  QList<StickerPtr> stickers_;
  int highlighted_ = -1;
  int height_ = 0;
};
