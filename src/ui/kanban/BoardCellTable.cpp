/*
 * Shows a column's cards as painted list rows and turns mouse, wheel and drag events into
 * callbacks by row number. It holds no cards: row count, heights and the cells that paint come
 * from the owner's callbacks, which are tested before use and may be unset. A left press remembers
 * its row and point; it then becomes either a click on release or a drag once the pointer has
 * moved far enough, never both. Drops are filtered by payload and reported as an insertion row.
 */
#include "ui/kanban/BoardCellTable.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "ui/kanban/BoardCellTexts.h"
#include "ui/kanban/CardCell.h"

// Joins the view to the row callbacks: a row without a cell stays blank, and without rowHeight
// rows have no height.
class BoardCellTable::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardCellTable* table) : QStyledItemDelegate(table), table_(table) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    CardCell* cell = table_->cellForRow ? table_->cellForRow(index.row()) : nullptr;
    if (!cell) return;
    // Whatever the cell does to the painter is undone, so it cannot leak into the next row.
    painter->save();
    cell->paint(painter, option.rect);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return QSize(table_->viewport()->width(), table_->rowHeight ? table_->rowHeight(index.row()) : 0);
  }

 private:
  BoardCellTable* table_;
};

BoardCellTable::BoardCellTable(QWidget* parent) : PaintedListView(parent) {
  setItemDelegate(new Delegate(this));
  // Wheel and trackpad scroll it; a bar would take the rows' width.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  // A clear base through the palette: a style sheet per table costs each column a style of its own.
  QPalette clear = palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  setPalette(clear);
  // Looks rowCount up on each call, since the owner can only assign it after construction.
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Reports top, bottom and content height: with a viewport of 400 and a maximum of 500, the end
    // of the list gives 500, 900 and 900.
    if (scrolled) scrolled(value, value + viewport()->height(), verticalScrollBar()->maximum() + viewport()->height());
  });
}

BoardCellTable::~BoardCellTable() = default;

int BoardCellTable::rowAt(const QPoint& viewportPoint) const {
  const QModelIndex index = indexAt(viewportPoint);
  return index.isValid() ? index.row() : -1;
}

void BoardCellTable::mousePressEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    if (row >= 0 && rowRightClicked) rowRightClicked(row, event);
    event->accept();
    return;
  }
  // A press outside the rows or with another button stores -1, which rules out both click and
  // drag.
  pressedRow_ = event->button() == Qt::LeftButton ? row : -1;
  pressPoint_ = event->position().toPoint();
  dragging_ = false;
  event->accept();
}

void BoardCellTable::mouseMoveEvent(QMouseEvent* event) {
  if (pressedRow_ >= 0 && !dragging_ && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    const int row = pressedRow_;
    // Cleared before the drag starts, because QDrag::exec runs its own event loop. If dragRow
    // refuses, this press does not become a click either.
    pressedRow_ = -1;
    if (dragRow && dragRow(row)) startCardDrag(row);
    return;
  }
  PaintedListView::mouseMoveEvent(event);
}

void BoardCellTable::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  // The release must be on the pressed row: pressing row 3 and releasing over row 4 does nothing.
  if (event->button() == Qt::LeftButton && !dragging_ && row >= 0 && row == pressedRow_ && rowClicked) rowClicked(row);
  pressedRow_ = -1;
  dragging_ = false;
  event->accept();
}

void BoardCellTable::wheelEvent(QWheelEvent* event) {
  const int row = rowAt(event->position().toPoint());
  CardCell* cell = row >= 0 && cellForRow ? cellForRow(row) : nullptr;
  if (cell) {
    // The cell under the pointer sees the wheel first; only PassToList lets the list itself
    // scroll.
    switch (cell->scrollWheel(event, rowRect(row))) {
      case CardCell::Wheel::PassToList:
        break;
      case CardCell::Wheel::ScrolledStrip:
        viewport()->update(rowRect(row));
        event->accept();
        return;
      case CardCell::Wheel::Sideways:
      case CardCell::Wheel::Dropped:
        event->accept();
        return;
    }
  }
  PaintedListView::wheelEvent(event);
}

void BoardCellTable::startCardDrag(int row) {
  // Without the host's payload it names the row.
  QMimeData* mime = dragData ? dragData(row) : nullptr;
  if (!mime) {
    mime = new QMimeData;
    mime->setData(kanbancolumn::kCardDragType, QByteArray::number(row));
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  if (CardCell* cell = cellForRow ? cellForRow(row) : nullptr) {
    const QRect rect = rowRect(row);
    // Sized in device pixels and then given the ratio, so the picture stays sharp on dense
    // screens: a row of 300 by 80 at ratio 2 needs 600 by 160.
    QPixmap picture(rect.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the picture is handed on.
      QPainter painter(&picture);
      cell->paint(&painter, QRect(QPoint(0, 0), rect.size()));
    }
    drag->setPixmap(picture);
    // Keeps the card under the pointer where it was gripped: a press at y 230 in a row starting at
    // 200 gives 30.
    drag->setHotSpot(pressPoint_ - rect.topLeft());
  }
  if (runDrag)
    runDrag(drag);
  else
    drag->exec(Qt::MoveAction);
}

bool BoardCellTable::accepts(const QMimeData* mime) const {
  // The card type is required first, so acceptsDrop is asked only about card payloads.
  if (!mime || !mime->hasFormat(kanbancolumn::kCardDragType)) return false;
  return !acceptsDrop || acceptsDrop(mime);
}

void BoardCellTable::dragEnterEvent(QDragEnterEvent* event) {
  if (accepts(event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BoardCellTable::dragMoveEvent(QDragMoveEvent* event) {
  if (accepts(event->mimeData())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void BoardCellTable::dropEvent(QDropEvent* event) {
  if (!accepts(event->mimeData())) {
    event->ignore();
    return;
  }
  // The insertion row: before the row under the pointer, after it over its lower half.
  const QPoint point = event->position().toPoint();
  // Over row 2 the upper half gives 2 and the lower half 3. A point on no row, as in an empty
  // list, gives the row count, which means after the last.
  int row = rowAt(point);
  if (row < 0)
    row = numberOfRowsShown();
  else if (point.y() > rowRect(row).center().y())
    ++row;
  // Only one of the two is called; the one that takes the payload comes first.
  if (dropDataAtRow)
    dropDataAtRow(row, event->mimeData());
  else if (dropAtRow)
    dropAtRow(row);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}
