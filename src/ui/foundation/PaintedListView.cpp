#include "ui/foundation/PaintedListView.h"

#include <QAbstractListModel>
#include <QMouseEvent>

class PaintedListView::Model : public QAbstractListModel {
 public:
  Model(QObject* parent, RowCount count, RowData data)
      : QAbstractListModel(parent), count_(std::move(count)), data_(std::move(data)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : count_(); }
  QVariant data(const QModelIndex& index, int role) const override { return data_ ? data_(index, role) : QVariant(); }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  }
  void reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  RowCount count_;
  RowData data_;
};

PaintedListView::PaintedListView(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  viewport()->setAttribute(Qt::WA_Hover);
}

PaintedListView::~PaintedListView() = default;

void PaintedListView::setUpRows(RowCount count, RowData data) {
  model_ = new Model(this, std::move(count), std::move(data));
  setModel(model_);
}

void PaintedListView::reloadData() {
  model_->reload();
  // Lay the rows out now, so that what is painted next shows the new rows.
  doItemsLayout();
  viewport()->update();
}

int PaintedListView::numberOfRowsShown() const {
  return model_->rowCount();
}

QRect PaintedListView::rowRect(int row) const {
  return visualRect(model_->index(row, 0));
}

void PaintedListView::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void PaintedListView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
}
