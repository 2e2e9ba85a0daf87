/*
 * Turns two string arrays into a list of cells and reports the index of the row that gets
 * selected. Both array setters end in reloadData(), which rebuilds the model from the titles and
 * then lays a cell widget over each model row. The model items hold only flags and a height; what
 * the user sees comes from the cells. A change of selection leads to
 * tableViewSelectionDidChange(), which emits the signal.
 */
#include "ui/foundation/BVSelectMenuViewController.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QVBoxLayout>

#include "ui/foundation/BVSelectMenuTableViewCell.h"
#include "ui/foundation/StyleUtil.h"

BVSelectMenuViewController::BVSelectMenuViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BVSelectMenuViewController::~BVSelectMenuViewController() = default;

void BVSelectMenuViewController::setupUi() {
  // A list view puts its spacing on every side of a row; the down spacing is split there, and the
  // rest of the across spacing comes from this margin.
  constexpr int listSpacing = kIntercellSpacingDown / 2;
  // With 8 down and 16 across, listSpacing is 4 and this margin is 8 - 4 = 4, so a row has 4 + 4 =
  // 8 free on its left and right.
  constexpr int sideMargin = kIntercellSpacingAcross / 2 - listSpacing;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(sideMargin, 0, sideMargin, 0);

  tableView_ = new QListView(this);
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setSpacing(listSpacing);
  tableView_->setUniformItemSizes(true);
  tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
  tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Clear background, no selection highlight: the rows draw themselves.
  QPalette palette = tableView_->palette();
  // Both colour groups are set, so the highlight does not come back when the window loses focus.
  for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Highlight}) {
    palette.setColor(QPalette::Active, role, Qt::transparent);
    palette.setColor(QPalette::Inactive, role, Qt::transparent);
  }
  tableView_->setPalette(palette);
  tableView_->viewport()->setAutoFillBackground(false);
  tableView_->setModel(&model_);
  // Must follow setModel(), which gives the view the selection model that is connected here.
  connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &BVSelectMenuViewController::tableViewSelectionDidChange);
  layout->addWidget(tableView_);

  reloadData();
}

void BVSelectMenuViewController::setIconArray(const QStringList& icons) {
  iconArray_ = icons;
  reloadData();
}

void BVSelectMenuViewController::setTitleArray(const QStringList& titles) {
  titleArray_ = titles;
  reloadData();
}

int BVSelectMenuViewController::heightOfRow(int) const {
  return kRowHeight;
}

void BVSelectMenuViewController::reloadData() {
  // The reset drops the old cells and the selection without a selectionChanged signal, so a reload
  // reports no choice.
  model_.clear();
  for (int row = 0; row < numberOfRowsInTableView(); ++row) {
    auto* item = new QStandardItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setSizeHint(QSize(0, heightOfRow(row)));
    model_.appendRow(item);
  }
  for (int row = 0; row < numberOfRowsInTableView(); ++row) {
    // The index must already exist in the model; the view takes ownership of the cell.
    tableView_->setIndexWidget(model_.index(row, 0), viewForTableColumn(row));
  }
}

BVSelectMenuTableViewCell* BVSelectMenuViewController::viewForTableColumn(int row) {
  auto* cell = new BVSelectMenuTableViewCell;
  cell->setObjectName(BVSelectMenuTableViewCell::cellReuseIdentifier());
  cell->setTitle(titleArray_.value(row));
  // Three titles with one icon give three rows, the last two without an image; surplus icons add
  // no rows.
  if (row < iconArray_.size()) cell->setIconImage(StyleUtil::getImageByName(iconArray_.at(row)));
  return cell;
}

BVSelectMenuTableViewCell* BVSelectMenuViewController::cellAtRow(int row) const {
  if (row < 0 || row >= model_.rowCount()) return nullptr;
  return qobject_cast<BVSelectMenuTableViewCell*>(tableView_->indexWidget(model_.index(row, 0)));
}

// Clicking the row already selected changes nothing and emits nothing; after a reload it can be
// chosen again.
void BVSelectMenuViewController::tableViewSelectionDidChange() {
  // A cleared selection reports nothing.
  const QModelIndexList selected = tableView_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  const int row = selected.first().row();
  if (row >= 0) Q_EMIT menuSelectedIndexWithIndex(row);
}
