/*
 * Turns the data source's row heights into running tops, then keeps cells only for the rows that
 * cross the viewport. Reloading, resizing and scrolling all end in layoutRows, which hands cells
 * that left the view to the spare list and asks the data source for those that came in. New
 * heights or rows take effect only through reloadData.
 */
#include "ui/readinfo/MessageInfoTableView.h"

#include <QScrollBar>
#include <algorithm>

#include "ui/readinfo/MessageInfoCellView.h"

MessageInfoTableView::MessageInfoTableView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(20);
}

MessageInfoTableView::~MessageInfoTableView() = default;

void MessageInfoTableView::registerNib(const QString& identifier, std::function<MessageInfoCellView*()> make) {
  factories_.insert(identifier, std::move(make));
}

MessageInfoCellView* MessageInfoTableView::makeViewWithIdentifier(const QString& identifier) {
  if (!spare_.isEmpty()) return spare_.takeLast();
  const auto make = factories_.value(identifier);
  if (!make) return nullptr;
  MessageInfoCellView* cell = make();
  // Cells live in the viewport, which clips them. Changing the parent hides a widget, so
  // layoutRows has to show it afterwards.
  cell->setParent(viewport());
  return cell;
}

QList<int> MessageInfoTableView::visibleRows() const {
  QList<int> rows = visible_.keys();
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Taking the cell out of the visible map first keeps it in just one of the two collections. A row
// without a cell is ignored.
void MessageInfoTableView::recycle(int row) {
  MessageInfoCellView* cell = visible_.take(row);
  if (!cell) return;
  cell->hide();
  cell->prepareForReuse();
  spare_.append(cell);
}

void MessageInfoTableView::reloadData() {
  for (int row : visible_.keys()) recycle(row);
  // Three rows of 60 give 0, 60, 120, 180: one entry more than there are rows. In a viewport 100
  // high the scroll bar then runs from 0 to 80.
  rowTops_ = {0};
  const int count = dataSource_ ? std::max(0, dataSource_->numberOfRowsInTableView(*this)) : 0;
  for (int row = 0; row < count; ++row)
    rowTops_.append(rowTops_.last() + dataSource_->tableViewHeightOfRow(*this, row));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, rowTops_.last() - viewport()->height()));
  // Called directly because changing the range scrolls only if the value has to move.
  layoutRows();
}

void MessageInfoTableView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, (rowTops_.isEmpty() ? 0 : rowTops_.last()) - viewport()->height()));
  layoutRows();
}

void MessageInfoTableView::scrollContentsBy(int, int) {
  layoutRows();
}

void MessageInfoTableView::layoutRows() {
  const int rows = numberOfRows();
  const int top = verticalScrollBar()->value();
  const int bottom = top + viewport()->height();
  // First row whose bottom is below the top edge, then every row that starts above the bottom edge.
  const auto first = std::upper_bound(rowTops_.begin() + 1, rowTops_.end(), top);
  const int firstRow = static_cast<int>(first - rowTops_.begin()) - 1;
  int lastRow = firstRow;
  while (lastRow + 1 < rows && rowTops_[lastRow + 1] < bottom) ++lastRow;
  // Recycling comes before filling, so the rows coming in can use the cells just released. keys()
  // is a copy, which lets recycle change the map during the loop.
  for (int row : visible_.keys()) {
    if (row < firstRow || row > lastRow || row >= rows) recycle(row);
  }
  if (!dataSource_ || rows == 0) return;
  for (int row = firstRow; row <= lastRow && row < rows; ++row) {
    MessageInfoCellView* cell = visible_.value(row);
    if (!cell) {
      cell = dataSource_->tableView(*this, row);
      // A row the data source gives no cell for stays blank and is asked for again at the next
      // layout.
      if (!cell) continue;
      visible_.insert(row, cell);
    }
    cell->setGeometry(0, rowTops_[row] - top, viewport()->width(), rowTops_[row + 1] - rowTops_[row]);
    cell->show();
  }
}
