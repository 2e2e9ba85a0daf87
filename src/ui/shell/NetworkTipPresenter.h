#pragma once
// The main window's rule for its network tip: the tip follows the session's login status
// (LoginManager): 3 (no network) shows "No network connection", 1 (the message poll or the web
// socket failed) "Network connection unstable", or, while the system reports the network
// reachable and the socket is not connected, "Service cannot be reached"; any other status
// hides it. Once the user closes the tip it stays away until a status other than 1 or 3 has been
// seen.
//
// The status change ("D_NOTIFICATION_LOGIN_STATUS_CHANGE") may be posted on any thread; the
// check runs on the main queue, and not at all once the presenter is gone. Socket and
// reachability reports check again, as they change which of the two texts status 1 shows.
#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

#include "platform/NotificationCenter.h"

class BVNetworkTipView;

namespace shell {

class NetworkTipPresenter : public QObject {
  Q_OBJECT

 public:
  // Interface-text keys of the two tips.
  static inline const QString kNoNetworkTextKey = QStringLiteral("No network connection");
  static inline const QString kUnstableTextKey = QStringLiteral("Network connection unstable");
  static inline const QString kServiceUnreachableTextKey = QStringLiteral("Service cannot be reached");

  // Hides the tip and starts following the status; the host calls checkNetworkTipViewShow()
  // when its view appears.
  explicit NetworkTipPresenter(BVNetworkTipView* tipView, QObject* parent = nullptr);
  ~NetworkTipPresenter() override;

  // Applies the current login status to the tip (main thread).
  void checkNetworkTipViewShow();

  // When the user last closed the tip (seconds since 1970); none while the tip may show.
  std::optional<double> lastColseTipTime() const { return lastColseTipTime_; }

 public Q_SLOTS:
  // The tip's close button: hides the tip and remembers that the user closed it.
  void networkTipViewTapClose(BVNetworkTipView* tipView);

 private:
  QPointer<BVNetworkTipView> tipView_;
  std::optional<double> lastColseTipTime_;
  std::vector<platform::NotificationCenter::ObserverToken> observers_;
};

}  // namespace shell
