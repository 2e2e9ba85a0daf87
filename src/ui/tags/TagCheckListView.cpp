/*
 * Keeps the rows in a small list model and paints each through a temporary GroupTagCellView.
 * setRows replaces the whole list with a model reset. A click arrives as a selection change, is
 * reported by row number through rowClicked and leaves no row selected; a tick changes only when
 * the owner passes new rows.
 */
#include "ui/tags/TagCheckListView.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/tags/GroupTagCellView.h"

class TagCheckListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows.size(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.row() < rows.size()) return rows.at(index.row()).title;
    return {};
  }
  // The reset clears the selection without a selection signal, so refilling the list is not
  // reported as a click.
  void reload(const QList<TagCheckListView::Row>& next) {
    beginResetModel();
    rows = next;
    endResetModel();
  }
  QList<TagCheckListView::Row> rows;
};

class TagCheckListDelegate : public QStyledItemDelegate {
 public:
  TagCheckListDelegate(TagCheckListView* view, int rowHeight)
      : QStyledItemDelegate(view), view_(view), height_(rowHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), height_};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& rows = view_->model_->rows;
    if (index.row() >= rows.size()) return;
    const TagCheckListView::Row& row = rows.at(index.row());
    GroupTagCellView cell;
    cell.data = row.tag;
    cell.iconTint = view_->iconTint_;
    cell.setupTagName();
    // A title takes the place of the tag's current name. It goes into a copy of the Tag, because
    // writing through row.tag would rename the object for its other holders too.
    if (!row.title.isNull()) {
      // The title as read at load time.
      cell.data = std::make_shared<Tag>(*row.tag);
      cell.data->tag_name = row.title;
      cell.setupTagName();
    }
    if (row.ticked) {
      cell.isSelectedTag = true;
      cell.updateCheckImage();
    }
    cell.paint(painter, option.rect);
  }

 private:
  TagCheckListView* view_;
  int height_;
};

TagCheckListView::TagCheckListView(int rowHeight, QWidget* parent) : QListView(parent) {
  model_ = new TagCheckListModel(this);
  setModel(model_);
  setItemDelegate(new TagCheckListDelegate(this, rowHeight));
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  viewport()->setAutoFillBackground(false);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // The row number is taken before the selection is cleared. Clearing it fires this handler
    // again, and that inner call finds nothing selected and returns.
    const int row = selected.first().row();
    // Cleared so that the same row can be clicked again.
    selectionModel()->clearSelection();
    if (rowClicked) rowClicked(row);
  });
}

void TagCheckListView::setRows(const QList<Row>& rows) {
  model_->reload(rows);
}

const QList<TagCheckListView::Row>& TagCheckListView::rows() const {
  return model_->rows;
}
