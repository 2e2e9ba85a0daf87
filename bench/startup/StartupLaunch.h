#pragma once
// Launches of the real program and of the bare Qt floor, each on a profile folder of its own,
// timed by their start-up trace lines; and the main window's profile (a signed-in account with
// automatic login and its messages). Shared by the start-up and the memory benchmarks.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "../chatlist/AccountData.h"
#include "../memory/ResidentMemory.h"

namespace startupbench {

struct World {
  QStringList problems;
  void problem(const QString& text) { problems.append(text); }
  QString root;
  QString mainProfile;
  QString mainDeployment;
  int profiles = 0;
  qint64 messages = 0;  // one-to-one messages the account holds
};

World& world();

// The environment of one launch on the profile folder (created when missing).
QProcessEnvironment environmentFor(const QString& profile, const QString& deploymentFile);
// A new profile folder's path inside the run's folder.
QString freshProfile();

struct Launch {
  double seconds = -1;  // process start to the trace line
  double inMain = -1;   // the part after main() began, as the process measured it
  QString window;       // class of the first window
  // With waitForRows: until the chat list's first rows were painted; until its whole list was
  // loaded (the program's memory left free by the load given back), and the resident memory then
  // (without: the resident memory once the first window was shown).
  double rowsSeconds = -1;
  double rowsInMain = -1;
  double loadedSeconds = -1;
  double residentMiB = -1;
};

using residentmemory::residentMiB;

// Starts the binary and waits for its trace line (and with waitForRows the chat list's); then
// runs `whileRunning` on the live process, when given, and ends the process either way.
std::optional<Launch> launch(const char* what, const QString& binary, const QProcessEnvironment& env,
                             const QString& expectedWindow, bool waitForRows = false,
                             const std::function<void(QProcess&)>& whileRunning = {});

// The main window's profile in world().mainProfile: false (with a problem noted) when it failed.
bool prepareMainProfile(const bench::ListSizes& sizes);
// After the launches: the profile still holds the account's token, automatic login and messages.
void verifyMainProfile();

double median(std::vector<double> values);

}  // namespace startupbench
