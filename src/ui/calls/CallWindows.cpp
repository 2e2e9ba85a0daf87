#include "ui/calls/CallWindows.h"

#include <QCoreApplication>

#include "core/calls/CallTexts.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/shell/MainWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

CallWindows::CallWindows(calls::SignalManager& manager, QObject* parent) : QObject(parent), manager_(manager) {}

namespace {
CallWindows* gInstalled = nullptr;
}  // namespace

CallWindows::~CallWindows() {
  if (gInstalled == this) gInstalled = nullptr;
  // Gone with the application object, after its widgets' teardown: the view and its engine are
  // left as they are (the program ends its call before it gets here).
  if (QCoreApplication::closingDown()) {
    (void)controller_.release();
    return;
  }
  if (window_) window_->deleteLater();
}

void CallWindows::install() {
  static CallWindows* windows = new CallWindows(calls::SignalManager::instance(), QCoreApplication::instance());
  gInstalled = windows;
  calls::SignalManager::instance().setCallViewHost(windows);
}

CallWindows* CallWindows::installed() {
  return gInstalled;
}

CustomTittleWindowController* CallWindows::window() const {
  return window_;
}

void CallWindows::open() {
  controller_ = std::make_unique<RTCCallViewController>();
  controller_->setDelegate(this);
  window_ = new ResizableCustomTittleWindowController(foundation::localized(calls::texts::kWindowTitle));
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->setContentViewController(controller_->mainView());
  connect(window_, &CustomTittleWindowController::didCloseWindow, this, &CallWindows::windowClosed);
  // Over the main window, wherever the user is when a call comes or is placed.
  windowpresent::present(window_, MainWindowController::shown(), windowpresent::Place::CentreWhenHidden);
}

void CallWindows::showOutgoing(const QString& callee) {
  open();
  showContact(callee);
  controller_->mainView()->setAnswerButtonHidden(true);
}

void CallWindows::showIncoming(calls::DNMRRTCClient* engine) {
  open();
  controller_->setupRTCClient(engine);
  showContact(engine->remoteUserId);
  controller_->mainView()->setAnswerButtonHidden(false);
}

void CallWindows::showContact(const QString& accountName) {
  // The contact is read off the GUI thread; a window closed or replaced meanwhile takes nothing.
  QPointer<RTCCallViewController> controller(controller_.get());
  foundation::runOffGuiThread([accountName] { return Contact::readByAccountName(accountName); },
                              [controller](const std::shared_ptr<Contact>& contact) {
                                if (controller) controller->setCurrentUser(contact);
                              });
}

void CallWindows::setupRTCClient(calls::DNMRRTCClient* engine) {
  if (controller_) {
    controller_->setupRTCClient(engine);
  } else {
    engine->deleteLater();
  }
}

calls::DNMRRTCClient* CallWindows::webrtcClient() const {
  return controller_ ? controller_->webrtcClient() : nullptr;
}

void CallWindows::closeWindow() {
  if (!window_) return;
  ResizableCustomTittleWindowController* window = window_;
  window_ = nullptr;
  window->disconnect(this);
  window->close();
  window->deleteLater();
  // The controller goes after this report has returned: it may be the one calling.
  if (controller_) controller_.release()->deleteLater();
}

void CallWindows::windowClosed(CustomTittleWindowController* window) {
  if (window != window_) return;
  window_ = nullptr;
  window->deleteLater();
  // Closed by the user: a running call is hung up, an invitation under way is given up.
  if (controller_) controller_.release()->deleteLater();
  manager_.didCloseWindow();
}
