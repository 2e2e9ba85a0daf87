#pragma once
// With DNMR_STARTUP_TRACE=1, one line on standard error once the first window is on screen and
// drawn, so that the start-up can be timed from outside. Header-only: the start-up benchmark's
// bare Qt program reports the same way.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace app {

class StartupTrace : public QObject {
 public:
  StartupTrace() { sinceMain_.start(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(watched);
    if (event->type() != QEvent::Expose || !window || !window->isVisible() || !window->isExposed()) return false;
    qApp->removeEventFilter(this);
    QByteArray name = "window";
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->windowHandle() == window) name = widget->metaObject()->className();
    // Queued behind the expose, which draws the window.
    QMetaObject::invokeMethod(
        this,
        [this, name] {
          std::fprintf(stderr, "DNMR_STARTUP_TRACE first window shown: %s after %lld ms in main\n", name.constData(),
                       static_cast<long long>(sinceMain_.elapsed()));
          std::fflush(stderr);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QElapsedTimer sinceMain_;
};

}  // namespace app
