// What the broadcast list gives the shared view for its rows (its table and date tip are the
// view's own, as every kind's).
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"

BroadcastSource::BroadcastSource(BroadcastIMViewController& view) : ConversationSource(&view), view_(view) {}

QList<IMMessageUIModelPtr>& BroadcastSource::pageRows() {
  return view_.messages;
}
