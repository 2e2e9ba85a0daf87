// What the broadcast list gives the shared view for its rows: the rows, their table and the
// date tip over them.
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"

QList<IMMessageUIModelPtr>& BroadcastSource::pageRows() {
  return view_.messages;
}

IMTableView& BroadcastSource::pageTable() {
  return *view_.tableView();
}

IMDateTipView* BroadcastSource::pageDateTip() {
  return view_.dateTipView();
}
