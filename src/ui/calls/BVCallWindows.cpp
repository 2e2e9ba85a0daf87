#include "ui/calls/BVCallWindows.h"

#include <QCoreApplication>

#include "core/calls/CallTexts.h"
#include "core/calls/SignalManager.h"
#include "core/foundation/BundleEx.h"
#include "ui/calls/BVCallRingTonePlayer.h"
#include "ui/calls/BVCallViewController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"
#include "ui/shell/WindowPresent.h"

namespace {
BVCallWindows* gInstalled = nullptr;
}  // namespace

BVCallWindows::BVCallWindows(QObject* parent) : QObject(parent) {}

BVCallWindows::~BVCallWindows() {
  if (gInstalled == this) gInstalled = nullptr;
  // Gone with the application object, after its widgets' teardown: no widget may be touched any
  // more (the program ends its call before it gets here).
  if (QCoreApplication::closingDown()) return;
  if (window_) {
    ResizableCustomTittleWindowController* window = window_;
    window_ = nullptr;
    window->disconnect(this);
    // The view belongs to whoever still holds it, not to the window.
    window->takeContentViewController();
    window->deleteLater();
  }
}

BVCallWindows& BVCallWindows::install() {
  static BVCallWindows* windows = new BVCallWindows(QCoreApplication::instance());
  gInstalled = windows;
  BVCallRingTonePlayer::install();
  calls::SignalManager::instance().setBVCallViewHost(windows);
  return *windows;
}

BVCallWindows* BVCallWindows::installed() {
  return gInstalled;
}

CustomTittleWindowController* BVCallWindows::window() const {
  return window_;
}

BVCallViewController* BVCallWindows::controller() const {
  return view_;
}

std::shared_ptr<calls::BVCallView> BVCallWindows::createCallWindow(const calls::BVCallViewSetup& setup) {
  closeCallWindow();
  // An empty text is a parameter not given.
  const auto given = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
  auto* view = new BVCallViewController;
  view->setSelfAccountName(given(setup.selfAccountName));
  view->setJwt(given(setup.jwt));
  view->setRemoteAccountName(given(setup.remoteAccountName));
  view->setCurrentUser(setup.currentUser);
  view->setIsOutgoingCall(setup.isOutgoingCall);
  view->setIsVideoMode(setup.isVideoMode);
  view->callDidDismiss = setup.callDidDismiss;
  view_ = view;
  windowDidClose_ = setup.windowDidClose;

  auto* window = new ResizableCustomTittleWindowController(foundation::localized(calls::texts::kWindowTitle));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window_ = window;
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &BVCallWindows::windowClosed);
  // A view closes only its own window, never a later call's.
  QPointer<ResizableCustomTittleWindowController> own(window);
  connect(view, &BVCallViewController::windowCloseRequested, this, [this, own] {
    if (own && own == window_) closeCallWindow();
  });
  // Dropped by its last holder: a view still in its window leaves it with its deletion.
  QPointer<BVCallViewController> guard(view);
  return std::shared_ptr<calls::BVCallView>(view, [guard](calls::BVCallView*) {
    if (guard) guard->deleteLater();
  });
}

bool BVCallWindows::showCallWindow(const std::shared_ptr<calls::BVCallView>& view) {
  auto* controller = dynamic_cast<BVCallViewController*>(view.get());
  if (!window_ || !controller || controller != view_) return false;
  window_->setContentViewController(controller);
  window_->setMinimumSize(controller->minimumSize() + QSize(0, shell::kTitleBarHeight));
  // Over the main window, wherever the user is when a call comes or is placed.
  windowpresent::present(window_, MainWindowController::shown(), windowpresent::Place::CentreWhenHidden);
  return true;
}

void BVCallWindows::closeCallWindow() {
  if (!window_) return;
  ResizableCustomTittleWindowController* window = window_;
  window_ = nullptr;
  window->disconnect(this);
  window->close();
  finishWindow(window);
}

void BVCallWindows::windowClosed(CustomTittleWindowController* window) {
  if (window != window_) return;
  window_ = nullptr;
  window->disconnect(this);
  finishWindow(static_cast<ResizableCustomTittleWindowController*>(window));
}

void BVCallWindows::finishWindow(ResizableCustomTittleWindowController* window) {
  window->takeContentViewController();
  window->deleteLater();
  const std::function<void()> report = std::move(windowDidClose_);
  windowDidClose_ = nullptr;
  if (report) report();
}
