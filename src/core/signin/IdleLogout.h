#pragma once
// Idle auto-logout: the user may choose that, once the computer has been idle for longer than a
// chosen limit, the current account is logged out and its local data deleted. The session
// manager's idle check, kept apart from LoginManager because it needs the desktop's idle time.
//
// The limit is application-wide (it applies to whichever account is current). A repeating timer
// checks once a minute for as long as the process runs; a check costs an idle-time question only
// while an account is signed in and a limit is chosen. The GUI thread never waits: the token is
// read and the logout runs on a serial queue of the check's own, the idle time is asked over
// D-Bus without blocking.
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

class IdleLogout {
 public:
  // Application-wide user-defaults key of the limit in seconds; -1 (or no value) means off.
  static constexpr const char* kIdleCheckTimeKey = "CuurentIdleCheckTime";
  static constexpr int kIdleCheckOff = -1;
  static constexpr std::chrono::seconds kCheckInterval{60};
  static constexpr const char* kQueueLabel = "DNMR.Manager.IdleCheck";
  // Text key of the label of "off".
  static constexpr const char* kOffTextKey = "idle_logout_off";

  // The limits the settings page offers, in the order it lists them (off first).
  static const QList<int>& idleCheckTimeChoices();

  // Asks the system idle time; answers later, on the thread that asked.
  using IdleReader = std::function<void(std::function<void(double seconds)> answer)>;
  // Gets whether the check logged the account out.
  using CheckDone = std::function<void(bool loggedOut)>;

  // The program's checker, reading the desktop session's idle time (platform::IdleTime on the
  // session bus). First use on the GUI thread.
  static IdleLogout& instance();

  explicit IdleLogout(IdleReader reader);
  ~IdleLogout();
  IdleLogout(const IdleLogout&) = delete;
  IdleLogout& operator=(const IdleLogout&) = delete;

  // Starts the repeating check on the calling thread's event loop; again does nothing.
  void idelCheck_startIdleTimer();
  // The timer once started (idleCheckTimer); null before.
  const QTimer* idleCheckTimer() const { return idleCheckTimer_.get(); }

  // The stored limit in seconds; -1 when off, unset, not a number or outside 32 bits.
  static int idleCheck_getCuurentIdleCheckTime();
  static void idleCheck_setIdeleCheckTime(int seconds);
  // The label of a limit in the interface language ("5 minute", ...); "" for a limit that is
  // not one of the choices.
  static QString idelCheck_getIdleCheckTimeString(int seconds);
  static QString idelCheck_getCurrentIdleCheckTimeString();

  // The system idle time in seconds, answered later on the calling thread.
  void idleCheck_getIdleTimeInterval(std::function<void(double seconds)> answer);

  // One check (the timer's action). Nothing happens while nobody is signed in or no positive
  // limit is set. When the idle time is greater than the limit, the account that was current
  // when the check began is logged out with its data deleted (the server is told first, while
  // the token is still stored). A check that starts while another is still running does
  // nothing. Call on the GUI thread; `done` runs there once the check (and any logout) is over.
  void idleCheck_idleCheckTimer(CheckDone done = {});

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<QTimer> idleCheckTimer_;
};
