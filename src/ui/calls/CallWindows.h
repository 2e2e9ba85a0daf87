#pragma once
// The older call window of the program: a normal resizable window titled "Call" with the call
// view as its content. It opens and closes as the call manager says, and tells the manager when
// the user closes it or the call ends. One window at a time, on the main thread.
#include <QObject>
#include <QPointer>
#include <memory>

#include "core/calls/SignalManager.h"
#include "ui/calls/RTCCallViewController.h"

class ResizableCustomTittleWindowController;
class CustomTittleWindowController;

class CallWindows : public QObject, public calls::CallViewHost, public RTCCallViewControllerDelegate {
  Q_OBJECT

 public:
  explicit CallWindows(calls::SignalManager& manager, QObject* parent = nullptr);
  ~CallWindows() override;

  // The program's one set of call windows, registered with the call manager.
  static void install();
  // The installed windows, or null.
  static CallWindows* installed();

  // CallViewHost
  void showOutgoing(const QString& callee) override;
  void showIncoming(calls::DNMRRTCClient* engine) override;
  void setupRTCClient(calls::DNMRRTCClient* engine) override;
  calls::DNMRRTCClient* webrtcClient() const override;
  void closeWindow() override;

  // RTCCallViewControllerDelegate
  void onHandUp() override { manager_.onHandUp(); }
  void onAnswer() override { manager_.onAnswer(); }
  void onHandUpWithoutEngine() override { manager_.onHandUpWithoutEngine(); }

  // Read by tests.
  CustomTittleWindowController* window() const;
  RTCCallViewController* controller() const { return controller_.get(); }

 private:
  void open();
  void showContact(const QString& accountName);
  void windowClosed(CustomTittleWindowController* window);

  calls::SignalManager& manager_;
  QPointer<ResizableCustomTittleWindowController> window_;
  std::unique_ptr<RTCCallViewController> controller_;
};
