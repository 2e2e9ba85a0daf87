// The divider between the left column and the right pane, and the two tip bars of the left
// column (the network tip follows the login status, the alert tip the one-to-one chat's request).
#include <QMouseEvent>
#include <algorithm>

#include "core/foundation/NotificationNames.h"
#include "platform/NetworkClock.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/AlertTipView.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/NetworkTipPresenter.h"

double MainViewController::clampedProfileWidth(double storedWidth) {
  // NaN fails both comparisons: it takes the minimum too.
  if (!(storedWidth > kMinProfileWidth)) return kMinProfileWidth;
  return std::min<double>(storedWidth, kMaxProfileWidth);
}

void MainViewController::setupPanels() {
  // The line the divider draws itself; dragging it sets the column's width.
  centerLineView_->setNeedCustomized(true);
  centerLineView_->setCursor(Qt::SizeHorCursor);
  // The whole height between the column and the pane is the divider, not a button's height.
  centerLineView_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // Direct: the event lives only for the call.
  connect(centerLineView_, &CursorButton::cursorButtonMouseDragged, this, &MainViewController::cursorButtonMouseDragged,
          Qt::DirectConnection);

  // The stored width is a fractional number; it is read back whole, not cut to an integer.
  double width = kMinProfileWidth;
  const platform::UserDefaults& defaults = platform::UserDefaults::standard();
  if (defaults.objectForKey(mainwindow::kMainProfileWidthKey).isValid())
    width = clampedProfileWidth(defaults.doubleForKey(mainwindow::kMainProfileWidthKey));
  profileW_ = width;
  leftColumn_->setFixedWidth(qRound(width));

  networkTipPresenter_ = new shell::NetworkTipPresenter(networkTipView_, this);
  alertTipView_->hide();
  connect(alertTipView_, &AlertTipView::alertTipViewClose, this, &MainViewController::alertTipViewClose);
}

void MainViewController::registerPanelObservers() {
  using N = const platform::Notification&;
  observe(foundation::kShowAlertTipNotification, [](MainViewController* self, N) { self->alertTipViewShow(); });
  observe(foundation::kShowWallpaperSettingNotification,
          [](MainViewController* self, N n) { self->showWallpaperSettingFromNotif(n); });
}

void MainViewController::cursorButtonMouseDragged(CursorButton* button, QMouseEvent* event) {
  if (button != centerLineView_ || !event) return;
  // Measured from the column's leading edge (right of the tab bar), so that the divider stays
  // under the pointer.
  moveProfileWidthToPoint(leftColumn_->mapFrom(this, centerLineView_->mapTo(this, event->position())));
}

void MainViewController::moveProfileWidthToPoint(const QPointF& point) {
  const double width = std::max<double>(std::min<double>(point.x(), kMaxProfileWidth), kMinProfileWidth);
  platform::UserDefaults::standard().setDouble(width, mainwindow::kMainProfileWidthKey);
  profileW_ = width;
  leftColumn_->setFixedWidth(qRound(width));
}

void MainViewController::alertTipViewShow() {
  if (foundation::isAlertTipHiddenForDay(platform::NetworkClock::sharedNetworkClock().networkDate())) return;
  alertTipView_->show();
}

void MainViewController::alertTipViewClose() {
  alertTipView_->hide();
}
