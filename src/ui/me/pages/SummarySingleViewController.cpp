/*
 * Shows one room as a list of a single row, using SummaryViewController's static helpers for the
 * row's height, the card and the avatar. The list pulls its content through callbacks set in the
 * constructor, and these read roomUIModel_ at each call, so a room set later appears at the next
 * reload. Avatars are kept in this window's own cache.
 */
#include "ui/me/pages/SummarySingleViewController.h"

#include <QVBoxLayout>

#include "core/summary/SummaryModel.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/me/pages/SummaryViewController.h"
#include "ui/me/rows/ReminderListTableCellView.h"
#include "ui/me/rows/ReminderListView.h"

SummarySingleViewController::SummarySingleViewController(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette::white());
  setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tableView_ = new ReminderListView(this);
  tableView_->setStyleSheet(QStringLiteral("background: transparent;"));
  layout->addWidget(tableView_);
  QPointer<SummarySingleViewController> weak(this);
  tableView_->rowCount = [weak] { return weak && weak->roomUIModel_ ? 1 : 0; };
  tableView_->rowHeight = [weak](int row, double width) {
    if (!weak || !weak->roomUIModel_ || row != 0) return 0.0;
    return SummaryViewController::rowHeightFor(*weak->roomUIModel_, width);
  };
  tableView_->bindCell = [weak](ReminderListTableCellView& cell, int row) {
    if (!weak || !weak->roomUIModel_ || row != 0) return false;
    // The card is bound at once without its avatar; the callback repaints the list when the image
    // arrives. The raw pointers to the cache stay usable because `weak` is passed as their owner.
    if (!weak->avatars_.contains(weak->roomUIModel_->chatRoom)) {
      SummaryViewController::loadAvatar(weak->model_, weak->roomUIModel_, weak, &weak->avatars_, &weak->avatarsLoading_,
                                        [weak] {
                                          if (weak) weak->tableView_->viewport()->update();
                                        });
    }
    // The single-chat window never offers More.
    return SummaryViewController::bindRoomCard(cell, weak->roomUIModel_, false, weak->avatars_);
  };
  // singleDelegate_ turns null when the page is destroyed, and a click then does nothing.
  tableView_->listCellDelegate.detailActionByObject = [weak](const merows::RowObject& object, const QPoint&) {
    if (!weak || !weak->singleDelegate_) return;
    if (const auto record = merows::messageOf(object)) weak->singleDelegate_->detailActionFromSingle(record);
  };
}

void SummarySingleViewController::reload() {
  tableView_->reloadData();
}

// The setters do not reload, so the list is filled when the window is shown.
void SummarySingleViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (roomUIModel_) reload();
}
