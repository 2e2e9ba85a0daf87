/*
 * Draws the store's rows through one delegate and turns mouse and drag events into the owner's
 * callbacks. Painting, hit tests and the drag picture all go through bindCell(), so the button
 * areas tested are those of the row as painted. A press records row and position; from there it
 * becomes either a click on release or, in a reorderable list, a drag. A drag comes back through
 * the drop handlers, which check it with draggedRowOf() and report the move as a row and a gap;
 * the list itself moves nothing.
 */
#include "ui/stickers/StickerStoreTableView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

// Paints the rows with one shared cell, bound anew just before each painting, which is why it is
// mutable in the const paint(). A picture that arrives late repaints the whole viewport, since the
// cell may by then stand for another row; the weak pointer covers a list gone in the meantime.
class StickerStoreTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(StickerStoreTableView* list) : QStyledItemDelegate(list), list_(list) {
    QPointer<StickerStoreTableView> weak(list);
    cell_.pictureArrived = [weak] {
      if (weak) weak->viewport()->update();
    };
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    list_->bindCell(cell_, index.row());
    cell_.paint(painter, option.rect, index.row() == list_->pressedRow());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(std::max(1, option.rect.width()), StickerTableCellView::kRowHeight);
  }

 private:
  StickerStoreTableView* list_;
  mutable StickerTableCellView cell_;
};

StickerStoreTableView::StickerStoreTableView(QWidget* parent) : PaintedListView(parent), delegate_(new Delegate(this)) {
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
}

StickerStoreTableView::~StickerStoreTableView() = default;

void StickerStoreTableView::setReorderable(bool reorderable) {
  reorderable_ = reorderable;
  setAcceptDrops(reorderable);
  viewport()->setAcceptDrops(reorderable);
}

void StickerStoreTableView::bindCell(StickerTableCellView& cell, int row) const {
  cell.prepareForReuse();
  if (bindRow && row >= 0 && row < numberOfRowsShown()) bindRow(cell, row);
}

int StickerStoreTableView::dropRowAt(const QPoint& position) const {
  const int count = numberOfRowsShown();
  const QModelIndex index = indexAt(position);
  // Below the last row, or in an empty list, the gap is the row count; over row 2 the upper half
  // gives 2 and the lower half 3.
  if (!index.isValid()) return position.y() < 0 ? 0 : count;
  const QRect rect = rowRect(index.row());
  return position.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void StickerStoreTableView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  pressedRow_ = index.isValid() ? index.row() : -1;
  pressPosition_ = event->position().toPoint();
  pressOnButton_ = false;
  if (pressedRow_ >= 0) {
    StickerTableCellView cell;
    bindCell(cell, pressedRow_);
    const QRect rect = rowRect(pressedRow_);
    // Remembered only to keep a drag from starting on a button; the release tests the buttons
    // again.
    pressOnButton_ =
        cell.downloadButtonRect(rect).contains(pressPosition_) || cell.deleteButtonRect(rect).contains(pressPosition_);
  }
  viewport()->update();
}

void StickerStoreTableView::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!reorderable_ || pressedRow_ < 0 || pressOnButton_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) return;
  const int row = pressedRow_;
  // Cleared before the drag so that the row loses its shade and a later release finds no press to
  // count as a click.
  pressedRow_ = -1;
  viewport()->update();
  startRowDrag(row);
}

void StickerStoreTableView::startRowDrag(int row) {
  auto* mime = new QMimeData;
  mime->setData(dragType(), QByteArray::number(row));
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  StickerTableCellView cell;
  bindCell(cell, row);
  const QRect rect = rowRect(row);
  const qreal ratio = devicePixelRatioF();
  QPixmap picture(rect.size() * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(palette::stickerCoverVeil());
  {
    QPainter painter(&picture);
    cell.paint(&painter, QRect(QPoint(), rect.size()), false);
  }
  drag->setPixmap(picture);
  drag->setHotSpot(pressPosition_ - rect.topLeft());
  // exec() runs until the drag is over, so the drop handlers and rowMoved run inside this call;
  // nothing of the list is used after it.
  drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// The release position alone picks the action, and a release off the pressed row cancels it. The
// callbacks must leave the list alive, as the viewport is used after them.
void StickerStoreTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const int row = pressedRow_;
  pressedRow_ = -1;
  if (event->button() != Qt::LeftButton || row < 0) {
    viewport()->update();
    return;
  }
  const QPoint position = event->position().toPoint();
  const QModelIndex index = indexAt(position);
  if (!index.isValid() || index.row() != row) {
    viewport()->update();
    return;
  }
  StickerTableCellView cell;
  bindCell(cell, row);
  const QRect rect = rowRect(row);
  if (cell.downloadButtonRect(rect).contains(position)) {
    if (downloadClicked) downloadClicked(row);
  } else if (cell.deleteButtonRect(rect).contains(position)) {
    if (deleteClicked) deleteClicked(row);
  } else if (rowClicked) {
    rowClicked(row);
  }
  viewport()->update();
}

int StickerStoreTableView::draggedRowOf(const QDropEvent* event) const {
  // A drag from elsewhere has another source, or null. The range below is checked against the
  // present count, as rows may have gone since the drag began.
  if (!reorderable_ || event->source() != this) return -1;
  const QMimeData* mime = event->mimeData();
  if (!mime || !mime->hasFormat(dragType())) return -1;
  bool ok = false;
  const int row = mime->data(dragType()).toInt(&ok);
  return ok && row >= 0 && row < numberOfRowsShown() ? row : -1;
}

void StickerStoreTableView::dragEnterEvent(QDragEnterEvent* event) {
  if (draggedRowOf(event) < 0) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void StickerStoreTableView::dragMoveEvent(QDragMoveEvent* event) {
  if (draggedRowOf(event) < 0) {
    event->ignore();
    return;
  }
  dropIndicatorRow_ = dropRowAt(event->position().toPoint());
  event->setDropAction(Qt::MoveAction);
  event->accept();
  viewport()->update();
}

void StickerStoreTableView::dragLeaveEvent(QDragLeaveEvent* event) {
  dropIndicatorRow_ = -1;
  viewport()->update();
  event->accept();
}

void StickerStoreTableView::dropEvent(QDropEvent* event) {
  // Cleared first, so the line also goes when the drop is refused.
  dropIndicatorRow_ = -1;
  viewport()->update();
  const int from = draggedRowOf(event);
  if (from < 0) {
    event->ignore();
    return;
  }
  const int to = dropRowAt(event->position().toPoint());
  event->setDropAction(Qt::MoveAction);
  event->accept();
  if (rowMoved) rowMoved(from, to);
}

void StickerStoreTableView::paintEvent(QPaintEvent* event) {
  PaintedListView::paintEvent(event);
  if (dropIndicatorRow_ < 0) return;
  const int count = numberOfRowsShown();
  int y = 0;
  if (count > 0) {
    // bottom() is the last pixel inside the row, hence the added 1 for the end gap. With a row top
    // at 60 the line covers 59 and 60.
    y = dropIndicatorRow_ < count ? rowRect(dropIndicatorRow_).top() : rowRect(count - 1).bottom() + 1;
  }
  QPainter painter(viewport());
  painter.fillRect(QRect(0, std::max(0, y - 1), viewport()->width(), 2), palette::accent());
}
