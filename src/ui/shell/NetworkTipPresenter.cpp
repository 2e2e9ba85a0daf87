#include "ui/shell/NetworkTipPresenter.h"

#include <QDateTime>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/Reachability.h"
#include "ui/shell/BVNetworkTipView.h"

namespace shell {

NetworkTipPresenter::NetworkTipPresenter(BVNetworkTipView* tipView, QObject* parent)
    : QObject(parent), tipView_(tipView) {
  if (tipView_) {
    tipView_->hide();
    connect(tipView_, &BVNetworkTipView::networkTipViewTapClose, this, &NetworkTipPresenter::networkTipViewTapClose);
  }
  QPointer<NetworkTipPresenter> self(this);
  // The session's own observers of the socket and reachability reports were registered first,
  // so the state they store is in place when the check runs.
  for (const QString& name : {foundation::kLoginStatusChangeNotification, foundation::kMQTTConnectStatusNotification,
                              platform::kNetworkReachabilityChangedNotification})
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, platform::DispatchQueue::main(), [self](const platform::Notification&) {
          if (self) self->checkNetworkTipViewShow();
        }));
}

NetworkTipPresenter::~NetworkTipPresenter() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void NetworkTipPresenter::checkNetworkTipViewShow() {
  if (!tipView_) return;
  QString textKey;
  switch (LoginManager::instance().loginStatus()) {
    case 3:
      textKey = kNoNetworkTextKey;
      break;
    case 1:
      // A network that is up with a service that does not answer is not the network's fault.
      textKey = LoginManager::instance().serviceUnreachable() ? kServiceUnreachableTextKey : kUnstableTextKey;
      break;
    default:
      tipView_->hide();
      lastColseTipTime_.reset();
      return;
  }
  if (lastColseTipTime_) return;
  tipView_->setLabelStringValue(foundation::localized(textKey));
  tipView_->show();
}

void NetworkTipPresenter::networkTipViewTapClose(BVNetworkTipView*) {
  if (tipView_) tipView_->hide();
  lastColseTipTime_ = QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

}  // namespace shell
