#pragma once
// Whether opening a received file with its default application would run it. Such files (an
// executable bit, an ELF binary or a "#!" script, a desktop entry, a shell script, an AppImage or
// an installer) are never launched from a message: the view shows them in their folder instead.
#include <QString>

namespace imfilelaunch {

// Reads the first bytes of the file: never on the GUI thread. A missing file answers false.
bool launchesProgram(const QString& path);

// The one-to-one view's default file open: checks the file off the GUI thread, then opens it
// with its default application, or reveals it in the file manager when it would run.
void openOrReveal(const QString& path);

}  // namespace imfilelaunch
