#pragma once
// The newer call window of the program: a normal resizable window titled "Call" with the call
// view as its content. The call manager makes it hidden, shows it once the call's parameters are
// known and hears once when it closes, by its close button, by the view or by the manager. The
// view outlives its window while the manager holds it. One window at a time, on the main thread.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/calls/newer/BVCallView.h"

class BVCallViewController;
class CustomTittleWindowController;
class ResizableCustomTittleWindowController;

class BVCallWindows : public QObject, public calls::BVCallViewHost {
  Q_OBJECT

 public:
  explicit BVCallWindows(QObject* parent = nullptr);
  ~BVCallWindows() override;

  // The program's one host of newer call windows, registered with the call manager, and the ring
  // tone's player; made on the first call (start-up).
  static BVCallWindows& install();
  // The installed host, or null.
  static BVCallWindows* installed();

  // calls::BVCallViewHost
  std::shared_ptr<calls::BVCallView> createCallWindow(const calls::BVCallViewSetup& setup) override;
  bool showCallWindow(const std::shared_ptr<calls::BVCallView>& view) override;
  void closeCallWindow() override;

  // Read by tests.
  CustomTittleWindowController* window() const;
  BVCallViewController* controller() const;

 private:
  void windowClosed(CustomTittleWindowController* window);
  // Takes the view out of the closing window, lets the window go and reports the close once.
  void finishWindow(ResizableCustomTittleWindowController* window);

  QPointer<ResizableCustomTittleWindowController> window_;
  QPointer<BVCallViewController> view_;
  std::function<void()> windowDidClose_;
};
