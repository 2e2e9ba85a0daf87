/*
 * Builds a scrolling column of row widgets from failList and hosts it in a window belonging to a
 * chat view. showInChat() creates or reuses that window, copies the failed targets in and calls
 * reloadData(), which replaces the row widgets and drops the selection. Each row owns its hover
 * background and cell; left presses on either reach eventFilter(), which passes the index to
 * selectRow(). The row methods answer from rowViews_, while sizeHint() reads failList, so the two
 * agree only after a reload.
 */
#include "ui/forwardfail/ForwardFailListViewController.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/ContactNSTableRowView.h"
#include "ui/foundation/StackedRows.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace {

// One row: the contact list's row background (hover and selection) under the cell.
class FailRowView : public QWidget {
 public:
  explicit FailRowView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover, true);
    background.highlight = false;
    background.isHeader = false;
    background.needsDisplay = [this] { update(); };
    cell = new grouprows::GroupTableCellView(this);
  }

  ContactNSTableRowView background;
  grouprows::GroupTableCellView* cell = nullptr;
  bool selected = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Qt paints child widgets after their parent, so the cell lands on top of both the background
    // and the selection.
    background.drawBackgroundInRect(&painter, rect());
    if (selected) background.drawSelectionInRect(&painter, rect());
  }
  void resizeEvent(QResizeEvent*) override { cell->setGeometry(rect()); }
  void enterEvent(QEnterEvent*) override { background.mouseEntered(); }
  void leaveEvent(QEvent*) override { background.mouseExited(); }
};

// The unchecked cast holds because reloadData() alone fills rowViews_, and it puts only
// FailRowView objects there.
FailRowView* failRow(QWidget* view) {
  return static_cast<FailRowView*>(view);
}

}  // namespace

ForwardFailListViewController::ForwardFailListViewController(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  tableView_ = new QScrollArea(this);
  // Only the one column: it takes the width, nothing scrolls sideways.
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableContent_ = new QWidget(tableView_);
  tableRows_ = stackedrows::install(tableView_, tableContent_);
  outer->addWidget(tableView_);
}

ForwardFailListViewController::~ForwardFailListViewController() = default;

void ForwardFailListViewController::showEvent(QShowEvent* event) {
  reloadData();
  QWidget::showEvent(event);
}

QSize ForwardFailListViewController::sizeHint() const {
  // An empty list still gets one row's height, 64; 3 targets give 192, and 10 are capped at 6
  // rows, 384, the rest being scrolled to.
  const int rows = std::clamp(static_cast<int>(failList.size()), 1, kVisibleRows);
  return {kWidth, rows * kRowHeight};
}

int ForwardFailListViewController::heightOfRow(int row) const {
  return row >= 0 && row < rowViews_.size() ? kRowHeight : 0;
}

QWidget* ForwardFailListViewController::rowView(int row) const {
  return row >= 0 && row < rowViews_.size() ? rowViews_.at(row) : nullptr;
}

grouprows::GroupTableCellView* ForwardFailListViewController::cellView(int row) const {
  QWidget* view = rowView(row);
  return view ? failRow(view)->cell : nullptr;
}

bool ForwardFailListViewController::shouldSelectRow(int row) const {
  return row >= 0 && row < rowViews_.size();
}

void ForwardFailListViewController::selectRow(int row) {
  // An index outside the rows leaves the present selection as it is.
  if (!shouldSelectRow(row)) return;
  selectedRow_ = row;
  for (int i = 0; i < rowViews_.size(); ++i) {
    failRow(rowViews_.at(i))->selected = i == row;
    rowViews_.at(i)->update();
  }
}

void ForwardFailListViewController::reloadData() {
  for (QWidget* view : rowViews_) delete view;
  rowViews_.clear();
  selectedRow_ = -1;
  for (const choose::Entry& entry : failList) {
    auto* row = new FailRowView(tableContent_);
    // An entry that is neither contact nor group still gets a row, so row numbers keep matching
    // failList positions.
    if (const auto contact = choose::contactOf(entry))
      row->cell->setData(contact, false);
    else if (const auto group = choose::groupOf(entry))
      row->cell->setData(group, false);
    row->setFixedHeight(kRowHeight);
    // The cell covers the whole row and receives presses first, so the filter has to sit on both.
    row->installEventFilter(this);
    row->cell->installEventFilter(this);
    rowViews_.append(row);
    // Index count() - 1 puts the row before the layout's last item, which stays at the end while
    // rows follow in list order.
    tableRows_->insertWidget(tableRows_->count() - 1, row);
    row->show();
  }
  updateGeometry();
}

bool ForwardFailListViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int i = 0; i < rowViews_.size(); ++i) {
      if (watched == rowViews_.at(i) || watched == failRow(rowViews_.at(i))->cell) {
        selectRow(i);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ForwardFailListViewController::showInChat(BaseMessageViewController& chat, const QList<choose::Entry>& failed) {
  if (!chat.forwardFailListWindowController || !chat.forwardFailListViewController) {
    auto* window = new CustomTittleWindowController(foundation::localized(QString::fromLatin1(kTitleKey)), &chat);
    auto* list = new ForwardFailListViewController;
    // Filled first: the window takes the size of its content.
    list->failList = failed;
    window->setContentViewController(list);
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, &chat,
                     &BaseMessageViewController::didCloseWindow);
    // deleteLater waits for the event loop, so the window is not destroyed while its own signal is
    // still being delivered.
    QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
    chat.forwardFailListWindowController = window;
    chat.forwardFailListViewController = list;
  }
  ForwardFailListViewController* list = chat.forwardFailListViewController;
  list->failList = failed;
  // Needed although showEvent() reloads too: show() on a window already visible sends no show
  // event.
  list->reloadData();
  CustomTittleWindowController* window = chat.forwardFailListWindowController;
  const QSize hint = list->sizeHint();
  // The resize covers title bar and content: 2 targets give 360 wide and 128 plus kTitleBarHeight
  // high.
  window->resize(hint.width(), hint.height() + shell::kTitleBarHeight);
  window->show();
  window->raise();
  window->activateWindow();
}
