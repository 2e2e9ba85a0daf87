/*
 * Two application signals call evaluate() directly, while hidden or dying windows, caught by an
 * application-wide event filter, reach it through a queued call. Only evaluate() changes active_,
 * and only on a difference, so becameActive and resignedActive strictly alternate, starting with
 * becameActive.
 */
#include "app/ApplicationActiveWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

namespace app {

ApplicationActiveWatch::ApplicationActiveWatch(QGuiApplication& application) {
  connect(&application, &QGuiApplication::applicationStateChanged, this, &ApplicationActiveWatch::evaluate);
  connect(&application, &QGuiApplication::focusWindowChanged, this, &ApplicationActiveWatch::evaluate);
  application.installEventFilter(this);
}

bool ApplicationActiveWatch::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees events of widgets and other objects too; only QWindows matter here.
  if (watched->isWindowType()) {
    if (event->type() == QEvent::Hide ||
        (event->type() == QEvent::PlatformSurface && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                                         QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
      evaluateLater();
  }
  return QObject::eventFilter(watched, event);
}

void ApplicationActiveWatch::evaluateLater() {
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before evaluate(), so that a slot which hides another window can queue a fresh
        // evaluation.
        queued_ = false;
        evaluate();
      },
      Qt::QueuedConnection);
}

void ApplicationActiveWatch::evaluate() {
  const bool active =
      QGuiApplication::applicationState() == Qt::ApplicationActive && QGuiApplication::focusWindow() != nullptr;
  if (active == active_) return;
  active_ = active;
  if (active)
    Q_EMIT becameActive();
  else
    Q_EMIT resignedActive();
}

}  // namespace app
