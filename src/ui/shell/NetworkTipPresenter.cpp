#include "ui/shell/NetworkTipPresenter.h"

#include <QDateTime>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "ui/shell/BVNetworkTipView.h"

namespace shell {

NetworkTipPresenter::NetworkTipPresenter(BVNetworkTipView* tipView, QObject* parent)
    : QObject(parent), tipView_(tipView) {
  if (tipView_) {
    tipView_->hide();
    connect(tipView_, &BVNetworkTipView::networkTipViewTapClose, this, &NetworkTipPresenter::networkTipViewTapClose);
  }
  QPointer<NetworkTipPresenter> self(this);
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(foundation::kLoginStatusChangeNotification, {},
                                                                        platform::DispatchQueue::main(),
                                                                        [self](const platform::Notification&) {
                                                                          if (self) self->checkNetworkTipViewShow();
                                                                        });
}

NetworkTipPresenter::~NetworkTipPresenter() {
  platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void NetworkTipPresenter::checkNetworkTipViewShow() {
  if (!tipView_) return;
  QString textKey;
  switch (LoginManager::instance().loginStatus()) {
    case 3:
      textKey = kNoNetworkTextKey;
      break;
    case 1:
      textKey = kUnstableTextKey;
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
