#pragma once
// Starting the program again in a newly chosen interface language. The program file is started
// directly, as its own argument to QProcess (never through a shell, so every character of its path
// arrives unchanged), and this process then ends with status 0.
#include <QString>
#include <functional>

namespace settingspages {

// Starts `program` detached with no arguments; false when it could not be started.
bool startProgramDetached(const QString& program);

// Starts this program's executable again and ends this process; when it cannot be started the
// process stays. Tests replace it.
using RelaunchFunction = std::function<void()>;
void relaunchProgram();
// Replaces what relaunchProgram() does (an empty function restores the real one).
void setRelaunchFunction(RelaunchFunction function);

}  // namespace settingspages
