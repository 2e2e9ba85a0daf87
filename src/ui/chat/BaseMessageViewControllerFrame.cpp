// The frame every chat view shares: its message table and date tip, the observers it registers by
// moment, the layout that follows its size and the window events it hands to its kind.
#include <QEvent>

#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"

BaseMessageViewController::Token BaseMessageViewController::observe(
    const QString& name, std::function<void(const platform::Notification&)> f) {
  QPointer<BaseMessageViewController> weakSelf(this);
  return platform::NotificationCenter::defaultCenter().addObserver(
      name, {}, platform::DispatchQueue::main(), [weakSelf, f = std::move(f)](const platform::Notification& n) {
        if (weakSelf) f(n);
      });
}

void BaseMessageViewController::buildViews() {
  ConversationSource* kind = source();
  if (kind) kind->buildViewsUnderTable();
  tableView_ = new IMTableView(this);
  dateTipView_ = new IMDateTipView(this);
  dateTipView_->hide();
  if (kind) kind->buildViewsOverTable();
}

void BaseMessageViewController::configTableView() {
  ConversationSource* kind = source();
  if (!kind || !tableView_) return;
  // Heights come from the rows; the cells of the kinds the rows use are made on demand.
  for (const cells::CellKind cell : kind->tableCellKinds())
    tableView_->registerCellFactory(cells::reuseIdentifier(cell), [cell] { return cells::makeCell(cell); });
  tableView_->setTopBand(IMDateTipView::kTableTopBand);
  kind->tableConfigured();
}

QAbstractScrollArea* BaseMessageViewController::getMainScrollView() {
  return tableView_;
}

void BaseMessageViewController::viewDidLayout() {
  ConversationSource* kind = source();
  if (!kind) return;
  kind->layoutFrame();
  updateGoDownButton();
}

void BaseMessageViewController::removeAppearObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const Token token : std::exchange(appearTokens_, {})) center.removeObserver(token);
}

void BaseMessageViewController::setupMessageMutiUpdateNotification() {
  if (imMessageMutiUpdateNotificationObject) return;
  imMessageMutiUpdateNotificationObject = observe(foundation::kMessageUpdatedMultiNotification,
                                                  [this](const platform::Notification& n) { messagesUpdatedMulti(n); });
}

void BaseMessageViewController::setupMessageIncomingNotification() {
  if (imMessageIncomingNotificationObject) return;
  imMessageIncomingNotificationObject = observe(foundation::kMessageIncomingMultiNotification,
                                                [this](const platform::Notification& n) { messagesIncoming(n); });
}

bool BaseMessageViewController::event(QEvent* event) {
  const bool handled = DNMRAlertBaseViewController::event(event);
  if (event->type() == QEvent::WindowActivate)
    if (ConversationSource* kind = source()) kind->windowActivated();
  return handled;
}

bool BaseMessageViewController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watchedWindow_ && watched == watchedWindow_)
    if (ConversationSource* kind = source()) kind->ownWindowResized();
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}
