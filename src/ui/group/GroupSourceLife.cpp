// What a group (ordinary or anonymous) decides about the view's frame over its life: its own
// views, its layout, and what its window's resizes, activation and the hiding do.
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

void GroupSource::buildViewsOverTable() {
  view_.buildLayoutViews();
}

void GroupSource::layoutFrame() {
  view_.layoutViews();
}

void GroupSource::ownWindowResized() {
  view_.onWindowResize();
}

void GroupSource::windowActivated() {
  view_.becomeMainWindow(view_.window());
}
