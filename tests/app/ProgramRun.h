#pragma once
// The real program started by a test: a profile of its own (HOME, XDG folders, keychain file),
// the offscreen platform, and its start-up trace, which names the first window it shows.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace apptest {

// The folders of one person's profile, inside the test's own temporary folder.
struct Profile {
  QString root;
  QString keychainFile() const { return root + QStringLiteral("/keychain.json"); }
  // The environment the program runs in with this profile (and, when given, this deployment).
  QProcessEnvironment environment(const QString& deploymentFile = QString()) const;
};
Profile freshProfile(const QString& hint);

class ProgramRun {
 public:
  explicit ProgramRun(const QProcessEnvironment& environment, QStringList arguments = {});
  // A program still running is killed.
  ~ProgramRun();

  bool start();
  // The class of the first window the program showed, once it has (null when it ended first or
  // the time ran out).
  QString waitForFirstWindow(int timeoutMs = 30000);
  // Whether the program has ended within the time.
  bool waitForExit(int timeoutMs);
  // Ends the program the way a crash would: no clean-up of any kind.
  void crash();
  void terminate();
  QProcess& process() { return process_; }
  // Everything it wrote so far (log lines and the trace).
  QString output();

 private:
  QProcess process_;
  QStringList arguments_;
  QString output_;
};

}  // namespace apptest
