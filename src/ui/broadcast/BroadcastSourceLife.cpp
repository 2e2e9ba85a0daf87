// What a broadcast list decides about the view's frame over its life: its drag overlay over the
// table, the few cells its rows use, the table's data source, its layout and its sticker window.
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSource.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMDragView.h"
#include "ui/chat/IMTableView.h"

void BroadcastSource::buildViewsOverTable() {
  view_.buildLayoutViews();
  view_.dragView = new IMDragView(&view_);
  view_.dragView->hide();
}

QList<cells::CellKind> BroadcastSource::tableCellKinds() const {
  // A list's rows are all the user's own, or notices.
  return {cells::CellKind::ImageOutgoing, cells::CellKind::Outgoing, cells::CellKind::FileOutgoing,
          cells::CellKind::CustomOutgoing, cells::CellKind::GroupAnnounce};
}

void BroadcastSource::tableConfigured() {
  view_.tableView_->setDataSource(&view_);
}

void BroadcastSource::layoutFrame() {
  view_.layoutViews();
}
