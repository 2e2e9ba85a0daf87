// The group chat's answers for the file button: the panel opens only while the user may speak,
// and the chosen files go the way of dropped ones (GroupDroppedFiles.cpp).
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

bool GroupSource::filePanelMayOpen() {
  return composeMaySend();
}

void GroupSource::sendChosenFiles(const QList<QUrl>& urls) {
  view_.checkFileTypeAndSendURLs(urls, {});
}
