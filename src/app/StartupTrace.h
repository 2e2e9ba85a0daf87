#pragma once
// With DNMR_STARTUP_TRACE=1, one line on standard error once the first window is on screen and
// drawn, another once the chat list has painted its first rows, and (told by the application)
// one once its whole list is loaded, so that the start-up can be timed from outside. Header-only: the start-up
// benchmark's bare Qt program reports the same way.
#include <QAbstractItemView>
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
    if (event->type() == QEvent::Expose && !windowShown_) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (!window || !window->isVisible() || !window->isExposed()) return false;
      windowShown_ = true;
      QByteArray name = "window";
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) name = widget->metaObject()->className();
      // Queued behind the expose, which draws the window.
      report("first window shown: " + name);
    } else if (event->type() == QEvent::Paint && !rowsPainted_) {
      // The chat list's viewport painting rows.
      auto* view = watched->parent() ? qobject_cast<QAbstractItemView*>(watched->parent()) : nullptr;
      if (!view || view->viewport() != watched || !view->inherits("ChatListEventTableView") || !view->model() ||
          view->model()->rowCount() == 0 || !view->isVisible())
        return false;
      rowsPainted_ = true;
      qApp->removeEventFilter(this);
      report("chat list rows painted: " + QByteArray::number(view->model()->rowCount()));
    }
    return false;
  }

 public:
  // Writes the line after what is queued now on the GUI thread.
  void report(const QByteArray& what) {
    QMetaObject::invokeMethod(
        this,
        [this, what] {
          std::fprintf(stderr, "DNMR_STARTUP_TRACE %s after %lld ms in main\n", what.constData(),
                       static_cast<long long>(sinceMain_.elapsed()));
          std::fflush(stderr);
        },
        Qt::QueuedConnection);
  }

 private:
  QElapsedTimer sinceMain_;
  bool windowShown_ = false;
  bool rowsPainted_ = false;
};

}  // namespace app
