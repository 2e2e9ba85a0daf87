/*
 * Connects the sharing view to its model, its delegate and the kanban's live events. Removals go
 * from the view to the model, whose reloadViewer callback leads to reload(); invitations go
 * straight to the delegate. reload() only asks, and the new list comes back through setViewers,
 * which updates the controller, the model if there is one, and the view.
 */
#include "ui/kanban/BoardShareViewController.h"

#include <QVBoxLayout>
#include <cmath>

#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardShareModel.h"
#include "core/kanban/KanbanJson.h"
#include "ui/kanban/BoardShareView.h"

namespace {

// A whole number of the event; absent for a missing key, a JSON null or another kind of value.
// Members of the room manage viewers; viewers only see them.
constexpr int kMemberUserType = 1;

}  // namespace

BoardShareViewController::BoardShareViewController(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  myView_ = new BoardShareView(this);
  layout->addWidget(myView_);
  myView_->inviteDidPressed = [this] {
    if (BoardShareViewControllerDelegate* d = delegate()) d->showInviteWindow();
  };
  myView_->didPressedKick = [this](const BoardViewerDataPtr& viewer) { model().kickViewer(viewer); };
  // No kanban is set yet, so the page starts without the invite button until setKanban decides
  // again.
  myView_->setEditable(canManageViewers());
  // Posted on the GUI thread: handled there.
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKanbanWebSocketNotification, QVariant(), nullptr,
      [this](const platform::Notification& notification) { receivedWebsocket(notification.object); });
}

BoardShareViewController::~BoardShareViewController() {
  // The observer's lambda captures this, so it must be unregistered before the object is gone.
  platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void BoardShareViewController::setDelegate(BoardShareViewControllerDelegate* delegate, QObject* guard) {
  delegate_ = delegate;
  delegateGuard_ = guard;
}

BoardShareViewControllerDelegate* BoardShareViewController::delegate() const {
  // The guard becomes null when its object is destroyed, and from then on the raw delegate pointer
  // is not used.
  return delegateGuard_ ? delegate_ : nullptr;
}

void BoardShareViewController::setKanban(const KanbanDataPtr& kanban) {
  // Stored before model() is called, since a model made there copies kanban_. An existing model
  // gets it from the next line.
  kanban_ = kanban;
  model().kanban = kanban;
  myView_->setEditable(canManageViewers());
}

void BoardShareViewController::setViewers(const QList<BoardViewerDataPtr>& viewers) {
  viewers_ = viewers;
  // A model is not created just for this; model() copies viewers_ when it first makes one.
  if (model_) model_->viewers = viewers;
  myView_->setViewers(viewers);
}

BoardShareModel& BoardShareViewController::model() {
  if (!model_) {
    model_ = std::make_unique<BoardShareModel>();
    model_->kanban = kanban_;
    model_->viewers = viewers_;
    // Called on the GUI thread while the model, which this controller owns, lives.
    model_->reloadViewer = [this](const QList<BoardViewerDataPtr>&) { reload(); };
  }
  return *model_;
}

bool BoardShareViewController::canManageViewers() const {
  return kanban_ && kanban_->userType == kMemberUserType;
}

void BoardShareViewController::reload() {
  if (BoardShareViewControllerDelegate* d = delegate()) d->getViewMember();
}

void BoardShareViewController::receivedWebsocket(const QVariant& object) {
  const std::optional<kanban::json::RemoteControl> event = kanban::json::remoteControlOf(object);
  if (!event || (event->type != kViewerInvitedType && event->type != kViewerRemovedType)) return;
  // Events of other kanbans arrive here too: with kanban 7 open, a type 401 event for kanban 9
  // loads nothing.
  if (!kanban_ || kanban_->kanbanId != event->kanbanId) return;
  reload();
}

void BoardShareViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Rows put straight into the view through myView() give way to the controller's list on show.
  if (myView_->viewers() != viewers_) myView_->setViewers(viewers_);
}
