// The broadcast chat view's life: what loading, showing, hiding and layout do, in their order,
// and the live-update observer.
#include <QTimer>

#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/IMTextView.h"

// Sets the view up on load and brings it to the right row and focus when it appears. In
// viewDidLoad, customUI precedes the input tools' install, which wires only the widgets that
// already exist. loadData merely starts the read: its rows arrive later through the main queue,
// after the rest of the set-up has run.
void BroadcastIMViewController::viewDidLoad() {
  BaseMessageViewController::viewDidLoad();
  dateTipView_->hide();
  customUI();
  configTableView();
  updateBGImageView();
  senderId = LoginManager::instance().loginAccountName();
  inputTools().install();
  loadData();
  // The flag keeps the connection single if loading runs again; a second one would run the handler
  // twice for each move of the table.
  if (!boundsObserved_) {
    boundsObserved_ = true;
    connect(tableView_, &IMTableView::boundsChanged, this, [this] { myBoundsChangeNotificationHandler(); });
  }
  sending().install();
  setupMessageMutiUpdateNotification();
}

void BroadcastIMViewController::viewWillAppear() {
  BaseMessageViewController::viewWillAppear();
  tableView_->scrollRowToVisible(automaticallyScrollsToRow);
  QPointer<BroadcastIMViewController> weakSelf(this);
  // The scroll is repeated on a later turn of the main queue and reads automaticallyScrollsToRow
  // afresh, so a page applied in between counts. The view may be gone by then, hence the weak
  // pointer.
  platform::DispatchQueue::main()->async([weakSelf] {
    if (!weakSelf) return;
    weakSelf->tableView_->scrollRowToVisible(weakSelf->automaticallyScrollsToRow);
    if (weakSelf->textView) weakSelf->textView->setFocus();
  });
  chatframe::startTick(this, refreshTimer_, source_.framePlan(), [this] { actions().refreshTimer(); });
}

void BroadcastIMViewController::viewDidAppear() {
  BaseMessageViewController::viewDidAppear();
  initializeGoDownButton();
}
