// The broadcast list's answer for the files chosen in the file panel: its own per-file rules and
// sends (BroadcastSendButtons.cpp).
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/broadcast/BroadcastSource.h"

void BroadcastSource::sendChosenFiles(const QList<QUrl>& urls) {
  view_.sending().sendFileURLs(urls);
}
