#pragma once
// The unread count outside the window: the launcher entry's badge through the session bus
// signal com.canonical.Unity.LauncherEntry.Update (application URI, {"count", "count-visible"})
// and, since no launcher may be listening (that cannot be known), the window title as well
// ("Account (N) — Name" while N > 0). The signal goes out on every update; nothing waits for an
// answer.
#include <QDBusConnection>
#include <QString>

class QWidget;

class LauncherBadge {
 public:
  static constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
  static constexpr const char* kSignal = "Update";
  static constexpr const char* kPath = "/";

  // Signals on the session bus, or on the given connection (tests use a private bus).
  LauncherBadge();
  explicit LauncherBadge(const QDBusConnection& connection);

  // "application://<desktop id>.desktop"; the desktop id is the bundle identifier, as the
  // autostart entry names it.
  static QString applicationUri();
  // The title with the count: "title (N)" for N > 0, else the title unchanged.
  static QString titleWithCount(const QString& title, qint64 count);
  // The main window's title: the signed-in account with the count, then the program's name
  // ("Zoë (3) — Dunmar"), so that the windows of two profiles differ; without an account, the
  // program's name with the count. It ends with the program's name, which the window system
  // would otherwise append.
  static QString windowTitle(const QString& account, qint64 count);

  // Signals the count (shown while above 0) and titles the window with it and the account's
  // name. Answers whether the signal could be sent.
  bool setCount(qint64 count, QWidget* window, const QString& account = QString());

 private:
  QDBusConnection connection_;
};
