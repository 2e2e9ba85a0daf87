// The program: one instance per user and profile folder; a second start brings the running one
// forward and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWindow>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "core/api/RemoteSettingManager.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

namespace {

// With DNMR_STARTUP_TRACE=1, one line on standard error once the first window is on screen and
// drawn, so that the start-up can be timed from outside.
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

}  // namespace

int main(int argc, char** argv) {
  StartupTrace trace;
  QApplication application(argc, argv);
  if (qEnvironmentVariable("DNMR_STARTUP_TRACE") == QLatin1String("1")) application.installEventFilter(&trace);
  QApplication::setApplicationName(platform::Bundle::identifier());
  QApplication::setApplicationDisplayName(platform::Bundle::displayName());
  QApplication::setQuitOnLastWindowClosed(false);

  app::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  if (instance.notifyRunningInstance()) return 0;
  instance.listen();

  AppDelegate delegate;
  QObject::connect(&instance, &app::SingleInstance::activationRequested, &delegate,
                   [&delegate] { delegate.applicationShouldHandleReopen(false); });
  QObject::connect(&application, &QGuiApplication::applicationStateChanged, &delegate,
                   [&delegate, previous = Qt::ApplicationInactive](Qt::ApplicationState state) mutable {
                     if (state == Qt::ApplicationActive && previous != Qt::ApplicationActive) {
                       platform::NotificationCenter::defaultCenter().post(api::kApplicationDidBecomeActiveNotification);
                       delegate.applicationDidBecomeActive();
                     } else if (state != Qt::ApplicationActive && previous == Qt::ApplicationActive) {
                       delegate.applicationWillResignActive();
                     }
                     previous = state;
                   });
  delegate.applicationDidFinishLaunching();
  // Started at login: stay in the background until the user opens the window.
  if (application.arguments().contains(QStringLiteral("--hidden")) && delegate.currentWindowController()) {
    delegate.currentWindowController()->hide();
  }
  return application.exec();
}
