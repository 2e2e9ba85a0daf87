#pragma once
// Starting the program again in a newly chosen interface language. The program's event loop ends
// and, once its windows and databases are closed, main() replaces the process with a fresh run of
// the same executable: the process id stays, so whatever started the program (a launcher, a
// terminal, scripts/run.sh) keeps waiting on it. The file is executed directly with its path as
// its own argument (never through a shell, so every character of the path arrives unchanged).
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace settingspages {

// Ends the event loop with a restart requested; when this executable cannot be run the process
// stays as it is. Tests replace it.
using RelaunchFunction = std::function<void()>;
void relaunchProgram();
// Replaces what relaunchProgram() does (an empty function restores the real one).
void setRelaunchFunction(RelaunchFunction function);

// The executable a restart was requested for, if one was.
std::optional<QByteArray> requestedRestart();

// Replaces this process with `program`, run with its path as its only argument, every descriptor
// above standard error closed on the way. Returns only when that fails (errno says why).
void restartInPlace(const QByteArray& program);

}  // namespace settingspages
