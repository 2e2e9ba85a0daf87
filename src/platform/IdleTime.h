#pragma once
// The time since the user last touched keyboard or mouse, as the desktop session knows it.
//
// Asked over D-Bus, never waiting: first the idle monitor of GNOME's compositor
// ("org.gnome.Mutter.IdleMonitor", GetIdletime, milliseconds), then the session's screen saver
// ("org.freedesktop.ScreenSaver", GetSessionIdleTime). When neither answers, the time since the
// last input event this application saw stands in (an event filter on the application object;
// before any input, the time since this object was made). That fallback only sees our own
// windows, so it may call the user idle while they work in another program.
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <functional>

class QDBusMessage;

namespace platform {

class IdleTime : public QObject {
  Q_OBJECT

 public:
  static constexpr char kMutterService[] = "org.gnome.Mutter.IdleMonitor";
  static constexpr char kMutterPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
  static constexpr char kMutterInterface[] = "org.gnome.Mutter.IdleMonitor";
  static constexpr char kMutterMethod[] = "GetIdletime";
  static constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
  static constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
  static constexpr char kScreenSaverInterface[] = "org.freedesktop.ScreenSaver";
  static constexpr char kScreenSaverMethod[] = "GetSessionIdleTime";
  // How long one D-Bus question may take before the next source is asked.
  static constexpr int kCallTimeoutMs = 5000;

  using Completion = std::function<void(double seconds)>;

  // Asks the services on the given bus (tests pass a private one). Lives on the creating thread,
  // which must run an event loop (the GUI thread in the program) and is the thread whose input
  // events the fallback sees.
  explicit IdleTime(const QDBusConnection& connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  ~IdleTime() override;

  // The idle time in seconds, answered later on this object's thread (never inside this call).
  // Call on this object's thread.
  void idleSeconds(Completion completion);

  // Seconds since the last keyboard, mouse, wheel or touch event this application received, or
  // since this object was made when none came yet.
  double applicationIdleSeconds() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Source { Mutter, ScreenSaver };
  void ask(Source source, Completion completion);
  // The answer's milliseconds, or a negative number when the reply is not one unsigned count.
  static double millisecondsOf(const QDBusMessage& reply);

  QDBusConnection connection_;
  QElapsedTimer sinceInput_;
};

}  // namespace platform
