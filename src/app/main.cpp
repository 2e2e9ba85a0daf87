// The program: one instance per user and profile folder; a second start brings the running one
// forward and ends.
#include <QApplication>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/ApplicationActiveWatch.h"
#include "app/CallsWiring.h"
#include "app/ForegroundActivityWatch.h"
#include "app/GraphicsSetup.h"
#include "app/IdleMemoryReturn.h"
#include "app/SettingsWiring.h"
#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "core/api/RemoteSettingManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/LogTerminal.h"
#include "core/foundation/NotificationNames.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/hcaptcha/HCaptchaWindowController.h"
#include "ui/settings/pages/LanguageRelaunch.h"

namespace {

int run(int argc, char** argv) {
  app::StartupTrace trace;
  app::prepareGraphics(false);
  HCaptchaWindowController::prepareProcess();
  QApplication application(argc, argv);
  if (qEnvironmentVariable("DNMR_STARTUP_TRACE") == QLatin1String("1")) application.installEventFilter(&trace);
  app::ForegroundActivityWatch foregroundActivity;
  application.installEventFilter(&foregroundActivity);
  app::IdleMemoryReturn memoryReturn;
  QApplication::setApplicationName(platform::Bundle::identifier());
  QApplication::setApplicationDisplayName(platform::Bundle::displayName());
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setFont(DefaultStyle::withEmojiFallback(QApplication::font()));

  app::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  if (instance.notifyRunningInstance()) return 0;
  instance.listen();

  AppDelegate delegate;
  app::installSettings();
  if (qEnvironmentVariable("DNMR_STARTUP_TRACE") == QLatin1String("1"))
    QObject::connect(&delegate, &AppDelegate::chatListLoaded, &trace,
                     [&trace](int rows) { trace.report("chat list loaded: " + QByteArray::number(rows)); });
  QObject::connect(&instance, &app::SingleInstance::activationRequested, &delegate,
                   [&delegate] { delegate.applicationShouldHandleReopen(false); });
  app::ApplicationActiveWatch activeWatch(application);
  QObject::connect(&activeWatch, &app::ApplicationActiveWatch::becameActive, &delegate, [&delegate] {
    platform::NotificationCenter::defaultCenter().post(foundation::kApplicationDidBecomeActiveNotification);
    delegate.applicationDidBecomeActive();
  });
  QObject::connect(&activeWatch, &app::ApplicationActiveWatch::resignedActive, &delegate, [&delegate] {
    platform::NotificationCenter::defaultCenter().post(foundation::kApplicationWillResignActiveNotification);
    delegate.applicationWillResignActive();
  });
  // Started at login: stay in the background until the user opens the window.
  delegate.setStartHidden(application.arguments().contains(QStringLiteral("--hidden")));
  delegate.applicationDidFinishLaunching();
  const int code = application.exec();
  // A call in progress ends as if hung up, and the peer hears of it, before the windows go.
  app::endCallsBeforeExit();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  app::IdleMemoryReturn::limitAllocator();
  // Debug lines on the terminal too, before anything logs.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0) dnmrlog::setTerminalDebug(true);
  }
  // Qt's own messages go through the log from the first one, before the log manager is set up.
  dnmrlog::installQtMessageHandler();
  const int code = run(argc, argv);
  if (const std::optional<QByteArray> program = settingspages::requestedRestart()) {
    // A new interface language: the same process starts over, its windows and instance socket gone.
    platform::UserDefaults::synchronizeAll();
    dnmrlog::flushSynchronously();
    std::fflush(stdout);
    std::fflush(stderr);
    settingspages::restartInPlace(*program);
    const int error = errno;
    DLogError("the restart failed: %@", QString::fromLocal8Bit(std::strerror(error)));
    dnmrlog::flushSynchronously();
    std::quick_exit(1);
  }
  // Workers of the shared thread pool may still be finishing replies: the program ends by
  // quick_exit (settings are written by its handler) with its log written out, without tearing
  // down the statics, OpenSSL's among them, that those workers may still be using.
  dnmrlog::flushSynchronously();
  std::fflush(stdout);
  std::quick_exit(code);
}
