/*
 * Paints the chooser's rows and turns mouse events into a hovered row and a rowClicked signal. The
 * table holds no row data: for each row painted, the delegate creates a temporary cell, has the
 * owner fill it through bindCell, and paints it. Changed data therefore shows after a reload or
 * repaint, with no cell to update.
 */
#include "ui/kanban/BoardSelectCellView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

void BoardSelectCellView::setTitle(const QString& title, bool selected) {
  title_ = title;
  selected_ = selected;
}

void BoardSelectCellView::paint(QPainter* painter, const QRect& rowRect, bool hovered) const {
  painter->save();
  ContactNSTableRowView row;
  row.backgroundColor = Qt::transparent;
  row.customBgColor = Qt::transparent;
  row.setMouseInside(hovered);
  row.drawBackgroundInRect(painter, rowRect);
  QFont font;
  font.setPixelSize(15);
  painter->setFont(font);
  painter->setPen(palette::mainText());
  // QRect::right() is the last pixel inside, so a row 360 wide at 0 has right() 359, and the text
  // spans 287 pixels from 20. The check mark's room is reserved in unselected rows too.
  const int right = rowRect.right() - kInset - kCheckSide - 12;
  const QRect text(rowRect.left() + kInset, rowRect.top(), right - rowRect.left() - kInset, rowRect.height());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(title_, Qt::ElideRight, text.width()));
  if (selected_) {
    static const QPixmap check = StyleUtil::getPixmapByName(QStringLiteral("check"), kCheckSide);
    // The +1 terms make up for the inclusive right() and the rounded-down centre. In a 360 by 64
    // row at the origin the mark covers x 320 to 339 and y 22 to 41, leaving 20 pixels on the
    // right and 22 above and below.
    const QRect mark(rowRect.right() - kInset - kCheckSide + 1, rowRect.center().y() - kCheckSide / 2 + 1, kCheckSide,
                     kCheckSide);
    painter->drawPixmap(mark, check);
  }
  painter->restore();
}

class BoardSelectTableView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(BoardSelectTableView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), BoardSelectCellView::kRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Without bindCell the row is painted with an empty title and no mark.
    BoardSelectCellView cell;
    if (view_->bindCell) view_->bindCell(cell, index.row());
    cell.paint(painter, option.rect, index.row() == view_->hoveredRow());
  }

 private:
  BoardSelectTableView* view_;
};

BoardSelectTableView::BoardSelectTableView(QWidget* parent) : PaintedListView(parent) {
  // The owner's rowCount is looked up at each call, so it may be set after construction; until
  // then the table has no rows.
  setUpRows([this] { return rowCount ? rowCount() : 0; });
  setItemDelegate(new Delegate(this));
  // Lets the view measure one row and reuse the result, which holds because each row has the same
  // fixed height.
  setUniformItemSizes(true);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("background: transparent;"));
}

BoardSelectTableView::~BoardSelectTableView() = default;

// Repaints just the row left and the row entered; -1 stands for no row and is skipped.
void BoardSelectTableView::setHovered(int row) {
  if (row == hovered_) return;
  const int old = hovered_;
  hovered_ = row;
  for (const int r : {old, row})
    if (r >= 0) viewport()->update(rowRect(r));
}

void BoardSelectTableView::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  setHovered(index.isValid() ? index.row() : -1);
  PaintedListView::mouseMoveEvent(event);
}

void BoardSelectTableView::leaveEvent(QEvent* event) {
  setHovered(-1);
  PaintedListView::leaveEvent(event);
}

void BoardSelectTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // A release below the last row gives an invalid index and reports nothing.
  if (index.isValid() && index.row() < numberOfRowsShown()) Q_EMIT rowClicked(index.row());
}
