#pragma once
// The message list of the one-to-one, group and broadcast chat views: a painted, virtualised
// list over a data source (the chat view). It keeps every row's height with running offsets and
// asks again only for rows it is told changed; cells exist only for the rows on screen, taken
// from a pool per reuse identifier and bound by the data source; each cell paints its row and
// receives the mouse and key events that land in it.
//
// Coordinates: "document" positions run from the top of the first row (0) to documentHeight();
// the visible rect is the part of the document the viewport shows. A top content inset is room
// above the first row: scrolled fully up, the visible rect starts that far above 0 and the first
// row sits that far below the viewport's top. GUI thread only.
#include <QAbstractScrollArea>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/cells/IMTableCellView.h"
#include "ui/chat/IMTableRowOffsets.h"

class IMTableView;

// What the list asks of its chat view.
class IMTableViewDataSource {
 public:
  virtual ~IMTableViewDataSource() = default;
  virtual int numberOfRowsInTableView(IMTableView* tableView) = 0;
  // The row's height in points (the cell kind's height rule).
  virtual double tableViewHeightOfRow(IMTableView* tableView, int row) = 0;
  // The cell that shows the row: one taken with makeViewWithIdentifier and bound to the row;
  // null leaves the row blank.
  virtual IMTableCellView* tableViewViewForRow(IMTableView* tableView, int row) = 0;
  // A height that stands for an inserted row's until the row comes within a screen of the
  // visible rect; only then is tableViewHeightOfRow asked. A page of older rows then costs its
  // measurement a few rows at a time, as they come near, rather than all in the frame it lands.
  // None (the default): the row is measured when inserted.
  virtual std::optional<double> tableViewEstimatedHeightOfRow(IMTableView* /*tableView*/, int /*row*/) {
    return std::nullopt;
  }
};

// A range of rows: `length` rows from `location`.
struct IMTableRowRange {
  int location = 0;
  int length = 0;
  bool operator==(const IMTableRowRange&) const = default;
};

// What a change of the data source did to its rows: `removed` in the numbering before it,
// `inserted` and `changed` (rows bound and measured again) in the numbering after it.
struct IMTableRowChanges {
  std::vector<int> removed;
  std::vector<int> inserted;
  std::vector<int> changed;
};

class IMTableView : public QAbstractScrollArea, public IMTableCellHost {
  Q_OBJECT

 public:
  using CellFactory = std::function<std::unique_ptr<IMTableCellView>()>;
  // Cells kept in each pool beyond those on screen.
  static constexpr int kSpareCellsPerKind = 4;
  // Points scrolled by an arrow key.
  static constexpr int kLineStep = 20;
  // Width of the vertical scroller, always there so that the rows' width never changes with it.
  static constexpr int kScrollerWidth = 8;

  explicit IMTableView(QWidget* parent = nullptr);
  ~IMTableView() override;

  // The data source is not owned; it outlives the list or is cleared first.
  void setDataSource(IMTableViewDataSource* dataSource);
  IMTableViewDataSource* dataSource() const { return dataSource_; }

  // How cells of a reuse identifier are made (the kind's interface file).
  void registerCellFactory(const QString& identifier, CellFactory factory);
  // A cell of the kind: a spare one that was reset, or a new one with this list as its host,
  // woken once. Null for an identifier without a factory. The list keeps owning it.
  IMTableCellView* makeViewWithIdentifier(const QString& identifier);

  // ---- Rows ----------------------------------------------------------------------------------
  int numberOfRows() const { return rows_.count(); }
  // Asks the data source again for the number of rows, every height and the cells on screen. A
  // list resting at its end (also one shorter than the view) stays there when the number of rows is
  // unchanged; otherwise the scroll position is kept for the caller to place.
  void reloadData();
  // Binds the rows' cells again (heights unchanged).
  void reloadDataForRowIndexes(const std::vector<int>& rows);
  // A list resting at its end (also one shorter than the view) stays there; otherwise the top
  // row on screen keeps its place.
  void noteHeightOfRowsWithIndexesChanged(const std::vector<int>& rows);
  // Rows given in the numbering after the insert; the data source already has them. Inserted or
  // removed rows above the ones on screen leave the visible content where it is.
  void insertRowsAtIndexes(const std::vector<int>& rows);
  // Rows given in the numbering before the removal; the data source no longer has them.
  void removeRowsAtIndexes(const std::vector<int>& rows);
  // Removes, inserts and redraws rows at once, each row measured at most once; the data source
  // already has the rows after the change. A list resting at its end stays there; otherwise the
  // visible content stays where it is.
  void changeRows(const IMTableRowChanges& changes);
  // How many times the data source was asked a row's height and a row's cell (tests and
  // benchmarks count the work a change costs).
  struct Asks {
    int heights = 0;
    int cells = 0;
  };
  const Asks& asksForTesting() const { return asks_; }

  // ---- Geometry (document coordinates) -------------------------------------------------------
  double documentHeight() const { return rows_.total(); }
  // An empty rect for a row outside the list.
  QRectF rectOfRow(int row) const;
  // -1 when no row is there.
  int rowAtPoint(const QPointF& point) const;
  IMTableRowRange rowsInRect(const QRectF& rect) const;
  QRectF visibleRect() const;
  // The first row in the visible rect; -1 when there is none.
  int topVisibleRow() const;

  // ---- Cells ---------------------------------------------------------------------------------
  // The cell showing the row; with makeIfNecessary, a row without one is bound now (a row off
  // screen keeps its cell until the list next lays out).
  IMTableCellView* viewAtRow(int row, bool makeIfNecessary);
  // -1 for a cell that shows no row.
  int rowForView(const IMTableCellView* cell) const;
  // Cells alive: on screen, spare in the pools and handed out (tests and benchmarks).
  int liveCellCount() const;
  IMTableCellView* firstResponderCell() const { return firstResponder_; }

  // ---- Scrolling -----------------------------------------------------------------------------
  // The least scroll that shows the whole row (its top when it is taller than the view).
  void scrollRowToVisible(int row);
  // Centres the row in the visible area, never past either end; nothing for a row outside the
  // list.
  void scrollRowToVisibleMiddle(qint64 row);
  void scrollToBeginningOfDocument();
  void scrollToEndOfDocument();
  // Moves the visible rect's top to y (clamped to the document).
  void scrollToPoint(double y);
  bool isAtBottom() const;
  // Room above the first row, in points (0 until set); the visible rect's top goes down to minus
  // this much.
  void setTopContentInset(int inset);
  int topContentInset() const { return topInset_; }
  // Room below the last row for a bar laid over the list's foot: the last row can scroll fully
  // above it. A list resting at the bottom stays there when the inset changes.
  void setBottomContentInset(int inset);
  int bottomContentInset() const { return bottomInset_; }
  // A band of this height above the rows, outside the viewport, in the list's own ground: what
  // floats there (the date tip) covers no row.
  void setTopBand(int height);
  int topBand() const { return topBand_; }

  // ---- IMTableCellHost -----------------------------------------------------------------------
  void cellNeedsDisplay(IMTableCellView* cell) override;
  void cellNeedsFrames(IMTableCellView* cell) override;
  void cellBecameFirstResponder(IMTableCellView* cell) override;
  QWidget* cellHostWidget() override;

  // What shows behind and between the rows (white until set).
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& color);

 Q_SIGNALS:
  // The visible rect moved (scrolling, or rows changing under it); the first visible row.
  void boundsChanged(int topRow);
  // The rows on screen changed: [firstRow, lastRow], (-1, -1) when none.
  void visibleRowsChanged(int firstRow, int lastRow);
  // The visible rect arrived at the top or the bottom of the document.
  void reachedTop();
  void reachedBottom();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void styleScroller();
  QColor backgroundColor_ = Qt::white;
  int topInset_ = 0;
  int bottomInset_ = 0;
  int topBand_ = 0;
  QWidget* topBandView_ = nullptr;
  // Where the top of the visible rect stands relative to a row, kept across row changes.
  struct Anchor {
    int row = -1;
    double offset = 0.0;
  };

  // ---- rows (IMTableViewRows.cpp) ----
  double askHeight(int row);
  // The row's height asked again; true when it differs.
  bool remeasure(int row);
  // The bookkeeping of rows going in (new numbering) or out (old numbering); the anchor follows.
  void putIn(const std::vector<int>& sorted, Anchor& anchor);
  void takeOut(const std::vector<int>& sorted, Anchor& anchor);
  // After rows changed: the anchor kept (or the end, `atEnd`) and the cells laid out.
  void settle(const Anchor& anchor, bool atEnd, int oldY);
  // Rows still at their estimated height that lie within a screen of the visible rect are
  // measured, the first measured row on screen keeping its place; true when any was.
  bool measureEstimatedNear();
  // Every row still at its estimated height is measured (before scrolling to a row).
  void measureAllEstimated();
  void measureEstimated(int row);

  // ---- cells and layout (IMTableView.cpp) ----
  int scrollY() const;
  Anchor anchor() const;
  // With `atBottom` the list rests at its bottom again instead: the newest row stays whole.
  void restoreAnchor(const Anchor& anchor, bool atBottom = false);
  // After the viewport's height or the room below the rows changed: the range follows, and a
  // list that rested at its bottom (`atBottom`) rests there again.
  void keepEndAfterResize(int oldY, bool atBottom);
  // Scrolled to the end of rows taller than the page (shorter ones rest at their top).
  bool restsAtBottom() const;
  void updateScrollRange();
  // Recycles the cells of rows off screen and binds the rows that came on; emits the row
  // signals afterwards.
  void layoutCells();
  void bindRow(int row);
  void recycle(IMTableCellView* cell);
  void returnHandedOut();
  void trimPools();
  void afterScroll(int oldY);
  QRectF rowRectInViewport(int row) const;
  void setScrollValue(int y);

  // ---- input and frames (IMTableViewInput.cpp) ----
  void pressAt(QMouseEvent* event, bool platformDoubleClick);
  void sendToCell(IMTableCellView* cell, CellMouseEvent::Type type, const QPointF& viewportPos,
                  const QMouseEvent* source, int clickCount = 1, bool dragging = false);
  void hoverTo(const QPointF& viewportPos, const QMouseEvent* source);
  void leaveHovered();
  // After the rows moved under a still pointer: the hovered cell is the one under it now. Queued
  // (once per turn of the event loop), so that a cell's own hover handling may change the rows.
  void scheduleHoverRefresh();
  void refreshHover();
  bool showToolTip(QEvent* event);
  void forgetCell(IMTableCellView* cell);
  void startFrames();
  void stopFrames();
  void frameTick(qint64 nowMs);
  // The cell's whole row was painted less than half a tick before nowMs, or after it.
  bool drawnThisFrame(const IMTableCellView* cell, qint64 nowMs) const;

  IMTableViewDataSource* dataSource_ = nullptr;
  chatview::IMTableRowOffsets rows_;
  // Per row: its height is still the data source's estimate.
  std::vector<bool> estimated_;
  int estimatedCount_ = 0;
  Asks asks_;
  bool measuredInLayout_ = false;
  std::unordered_map<QString, CellFactory> factories_;
  std::unordered_map<QString, std::vector<IMTableCellView*>> pools_;
  std::map<int, IMTableCellView*> realised_;
  std::vector<IMTableCellView*> handedOut_;
  int firstVisible_ = -1;
  int lastVisible_ = -1;
  bool inLayout_ = false;
  bool hoverRefreshQueued_ = false;
  QPointF lastPointerPos_{-1.0, -1.0};  // in the viewport, from the last pointer move
  bool layoutAgain_ = false;
  bool adjustingScroll_ = false;

  // Input state; each pointer is cleared when its cell stops showing a row.
  IMTableCellView* pressedCell_ = nullptr;
  IMTableCellView* hoveredCell_ = nullptr;
  IMTableCellView* firstResponder_ = nullptr;
  IMTableCellView* lastPressCell_ = nullptr;
  int lastPressRow_ = -1;
  QPointF lastPressPos_;
  quint64 lastPressTime_ = 0;
  int lastClickCount_ = 0;

  // Cells that asked for frames; ticks reach those on screen that still want them.
  std::unordered_set<IMTableCellView*> frameCells_;
  int frameSubscription_ = 0;
  // When each cell's whole row was last painted (the frame clock's time), so that a tick in the
  // same frame as a scroll's paint does not paint the row again.
  std::unordered_map<const IMTableCellView*, qint64> paintedAtMs_;
  // The cell whose advanceFrame is running and whose row this frame already drew.
  const IMTableCellView* drawnTickCell_ = nullptr;
};
