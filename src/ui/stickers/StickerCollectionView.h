#pragma once
// The collection view of the sticker and GIF pickers: one section of equal items laid out as a
// flow (rows of a vertical grid, or one row for a tab strip), painted by their items. Only the
// items on screen exist: an item scrolled out is prepared for reuse and taken again by the next
// item that scrolls in, so a large set costs the same as a small one. Items report the pointer's
// entry and exit and a release over them; animated items move on the shared frame clock, and only
// while the view is shown. GUI thread only.
#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPropertyAnimation;
class StickerCollectionView;

// One cell of the view. The view owns its items; the data source fills them.
class StickerCollectionItem : public QObject {
  Q_OBJECT

 public:
  explicit StickerCollectionItem(QObject* parent = nullptr);
  ~StickerCollectionItem() override;

  // The cell's place in the view's content (set by the view).
  QRect frame() const { return frame_; }
  // The view showing the cell (null while pooled).
  StickerCollectionView* collectionView() const { return view_; }
  int index() const { return index_; }
  bool isSelected() const { return selected_; }
  // Whether the cell reports the pointer's entry and exit (its tracking area is on).
  bool isTracking() const { return tracking_; }

  // Asks the view to paint the cell again.
  void setNeedsDisplay();
  // The cell's tool tip, shown while the pointer rests on it.
  void setToolTip(const QString& text) { toolTip_ = text; }
  const QString& toolTip() const { return toolTip_; }

  // ---- The view's moments, overridden by the cells ----
  virtual void prepareForReuse();
  virtual void viewWillAppear();
  virtual void viewDidDisappear();
  virtual void setSelected(bool selected);
  // `clockMs` is the frame clock's time for animated pictures.
  virtual void paint(QPainter& painter, const QRect& rect, qint64 clockMs) = 0;
  // True while the cell shows something that moves.
  virtual bool wantsFrames() const { return false; }
  // The cursor over the cell (none: the view's own).
  virtual std::optional<QCursor> cursor() const { return std::nullopt; }
  // `pos` is the pointer in the view's visible frame (origin top-left).
  virtual void mouseEntered(const QPoint& pos) {}
  virtual void mouseExited(const QPoint& pos) {}
  virtual void mouseUp(const QPoint& pos) {}

 private:
  friend class StickerCollectionView;
  QRect frame_;
  StickerCollectionView* view_ = nullptr;
  int index_ = -1;
  bool selected_ = false;
  bool tracking_ = false;
  QString toolTip_;
};

// What fills the view: the item count and each item shown.
class StickerCollectionDataSource {
 public:
  virtual ~StickerCollectionDataSource() = default;
  virtual int numberOfItemsInCollectionView(StickerCollectionView* view) = 0;
  // Fills `item` (new or reused) for `index`.
  virtual void configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) = 0;
};

class StickerCollectionView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  enum class Direction { Vertical, Horizontal };
  using ItemFactory = std::function<StickerCollectionItem*()>;

  explicit StickerCollectionView(QWidget* parent = nullptr);
  ~StickerCollectionView() override;

  // Flow layout: item size, space between rows (lines) and between items of a row; Horizontal
  // lays every item in one row that scrolls sideways.
  void setLayout(QSize itemSize, int lineSpacing, int interItemSpacing, Direction direction = Direction::Vertical);
  QSize itemSize() const { return itemSize_; }
  void setItemFactory(ItemFactory factory) { factory_ = std::move(factory); }
  void setDataSource(StickerCollectionDataSource* source) { source_ = source; }

  // Drops every shown item into the pool and asks the data source again.
  void reloadData();
  int numberOfItems() const { return count_; }
  // The item shown at `index`, null when it is not on screen.
  StickerCollectionItem* itemAt(int index) const { return shown_.value(index); }
  QList<StickerCollectionItem*> visibleItems() const { return shown_.values(); }
  // The rectangle of `index` in the view's visible frame (scrolling applied).
  QRect itemRect(int index) const;
  int indexAt(const QPoint& pos) const;

  // Single selection; -1 none. `scrollToLeft`: the strip scrolls so the item lies at its left edge.
  void selectItem(int index, bool scrollToLeft = false);
  int selectedIndex() const { return selectedIndex_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }

  // The content's width (one row) or height (a grid).
  int documentLength() const;
  // Scrolls a one-row strip to `x` over `durationMs` (0: at once).
  void scrollToX(int x, int durationMs);
  // Items made so far (shown and pooled), for tests of the reuse.
  int itemsMade() const { return made_; }
  bool isAnimating() const { return frameSubscription_ != 0; }
  // The pointer is at `pos` in the viewport, also while a view laid over the grid (a preview)
  // has it: items enter and exit by where the pointer is, as tracking areas do.
  void pointerMoved(const QPoint& pos);
  // Subscribes to the frame clock while shown items move, and leaves it once none does.
  void refreshAnimating();

 Q_SIGNALS:
  // The user selected an item (not emitted by selectItem).
  void didSelectItem(int index);
  // The visible part moved (scrolling).
  void boundsDidChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  int columns() const;
  QRect contentRect(int index) const;
  QPoint offset() const;
  void updateScrollBars();
  void layoutVisibleItems();
  void recycle(StickerCollectionItem* item);
  StickerCollectionItem* dequeue();
  void setHovered(int index, const QPoint& pos);
  void updateCursor();

  QSize itemSize_{110, 110};
  int lineSpacing_ = 0;
  int interItemSpacing_ = 0;
  Direction direction_ = Direction::Vertical;
  ItemFactory factory_;
  StickerCollectionDataSource* source_ = nullptr;
  int count_ = 0;
  QMap<int, StickerCollectionItem*> shown_;
  QList<StickerCollectionItem*> pool_;
  int made_ = 0;
  int hovered_ = -1;
  int selectedIndex_ = -1;
  bool selectable_ = true;
  int frameSubscription_ = 0;
  QPointer<QPropertyAnimation> scrollAnimation_;
};
