/*
 * Shows the settings entries as a column of clickable rows and reports the chosen one as a page
 * index. The constructor fills items_ and has reloadData() build one row with a cell for each
 * entry. A click runs tableViewSelectionDidChange(), which stores the row, refreshes every row's
 * highlight and arrow, and then lets itemSelect() translate the row and call the delegate. Row
 * position links it all: items_, the row widgets and the page table must keep the same order.
 */
#include "ui/settings/window/SettingListViewController.h"

#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/rows/SettingItemTableRowView.h"

namespace {

constexpr int kRowHeight = 60;
// Page index of each row, in row order.
constexpr int kPages[] = {0, 7, 11, 9, 10, 8, 6, 12, 3, 5};

QWidget* line(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setFixedWidth(1);
  widgetcolors::setBackground(view, palette::separator());
  return view;
}

}  // namespace

SettingListViewController::SettingListViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(line(this));
  auto* table = new QWidget(this);
  list_ = new QVBoxLayout(table);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  // The stretch takes the height left under the rows and has to stay the last item of the layout.
  list_->addStretch(1);
  outer->addWidget(table, 1);
  outer->addWidget(line(this));
  items_ = createDefaultItems();
  reloadData();
}

SettingListViewController::~SettingListViewController() {
  DLogInfo("setting list dealloc");
}

// The order must match kPages entry by entry: the ninth title here is the about entry, and
// kPages[8] is 3, the about page. Adding, removing or moving a title needs the same change there.
QList<SettingItem> SettingListViewController::createDefaultItems() {
  const auto item = [](const QString& title) { return SettingItem{title, false, false}; };
  return {
      item(foundation::localized(QStringLiteral("setting_account_item"))),
      item(foundation::localized(QStringLiteral("setting_notification_top"))),
      item(foundation::localized(QStringLiteral("title_settingAppearance"))),
      item(foundation::localized(QStringLiteral("setting_chat_list"))),
      item(foundation::localized(QStringLiteral("item_app_language"))),
      item(foundation::localized(QStringLiteral("setting_block_list"))),
      item(foundation::localized(QStringLiteral("setting_security_item"))),
      item(foundation::localized(QStringLiteral("Keyboard Shortcuts"))),
      item(foundation::localized(QStringLiteral("setting_about_item"))
               .replace(QStringLiteral("%@"), foundation::localized(QStringLiteral("app_name")))),
      item(foundation::localized(QStringLiteral("setting_feedback_item"))),
  };
}

// Row 1 gives page 7, for example; -1 and 10 both give -1, so callers can pass "no selection"
// unchecked.
int SettingListViewController::pageIndexForRow(int row) {
  if (row < 0 || row >= static_cast<int>(std::size(kPages))) return -1;
  return kPages[row];
}

QList<SettingItemTableRowView*> SettingListViewController::rowViews() const {
  QList<SettingItemTableRowView*> rows;
  // The stretch item has no widget, so the cast yields null and it is skipped. Positions in the
  // result therefore equal the row indexes.
  for (int i = 0; i < list_->count(); ++i)
    if (auto* row = qobject_cast<SettingItemTableRowView*>(list_->itemAt(i)->widget())) rows.append(row);
  return rows;
}

void SettingListViewController::reloadData() {
  // rowViews() returns a separate list, so rows can leave the layout and be deleted while the loop
  // runs.
  for (SettingItemTableRowView* row : rowViews()) {
    list_->removeWidget(row);
    delete row;
  }
  for (int index = 0; index < items_.size(); ++index) {
    const SettingItem& entry = items_[index];
    auto* row = new SettingItemTableRowView(this);
    row->setFixedHeight(kRowHeight);
    row->setType(entry.isSub ? 0 : 1);
    row->setIsExpand(false);
    auto* cell = new SettingItemCellView();
    cell->setObjectName(QStringLiteral("SettingItemCellView"));
    cell->itemLabel->setText(entry.title);
    // A title longer than the widest list allows takes a second line rather than being cut.
    cell->itemLabel->setWordWrap(true);
    // Every default entry has haveArrow false, so the arrow is hidden and takes no width;
    // columnWidthFor() measures without it for the same case. The image name is still kept up to
    // date below.
    cell->arrowImageView->setVisible(entry.haveArrow);
    cell->setLeadingConstraint(entry.isSub ? 25 : 16);
    cell->setArrowImageName(index == lastSelectedRow_ ? QStringLiteral("top") : QStringLiteral("down"));
    row->setCell(cell);
    row->setSelected(index == lastSelectedRow_);
    // The index is captured by value and stays tied to this row; a new order of entries needs new
    // rows from reloadData().
    row->clicked = [this, index] { tableViewSelectionDidChange(index); };
    // Inserting at the index puts each row ahead of the stretch.
    list_->insertWidget(index, row);
  }
}

void SettingListViewController::tableViewSelectionDidChange(int row) {
  // Stored first because itemSelect() below reads it. A row of -1 clears every highlight and sends
  // nothing.
  lastSelectedRow_ = row;
  const QList<SettingItemTableRowView*> rows = rowViews();
  for (int index = 0; index < rows.size(); ++index) {
    rows[index]->setSelected(index == row);
    if (SettingItemCellView* cell = rows[index]->cell())
      cell->setArrowImageName(index == row ? QStringLiteral("top") : QStringLiteral("down"));
  }
  itemSelect();
}

void SettingListViewController::itemSelect() {
  // Choosing the same row again sends its page again; it is the receiver that ignores a repeat.
  const int page = pageIndexForRow(lastSelectedRow_);
  if (page < 0) return;
  if (delegate) delegate(page);
}
