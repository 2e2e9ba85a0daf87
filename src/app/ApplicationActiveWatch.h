#pragma once
// Whether the desktop has the program in front, as the application delegate hears it. Qt's own
// application state is the start; but when the window that has the focus is destroyed (a call
// window closed by its hang-up button, a dialog deleted on close), Qt forgets its focus window
// without saying that the program lost the focus, so its state would stay active until one of the
// program's windows was focused and left again. The program counts as active only while Qt says so
// and one of its windows holds the focus. Main thread only.
#include <QObject>

class QGuiApplication;

namespace app {

class ApplicationActiveWatch : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationActiveWatch(QGuiApplication& application);

  // The state last reported (inactive before the first window has the focus).
  bool isActive() const { return active_; }

 Q_SIGNALS:
  void becameActive();
  void resignedActive();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Compares the desktop's state with the one last reported and reports a change.
  void evaluate();
  // Evaluates once the event that destroys or hides a window has been handled.
  void evaluateLater();

  bool active_ = false;
  bool queued_ = false;
};

}  // namespace app
