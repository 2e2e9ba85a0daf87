// What the broadcast list gives the shared view for its rows: the rows and their table.
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"

QList<IMMessageUIModelPtr>& BroadcastSource::pageRows() {
  return view_.messages;
}

IMTableView& BroadcastSource::pageTable() {
  return *view_.tableView();
}
