#pragma once
// Whether opening a received file with its default application would run it. Such files (an
// executable bit, an ELF binary or a "#!" script, a desktop entry, a shell script, an AppImage or
// an installer) are never launched from a message: the view shows them in their folder instead.
#include <QString>
#include <QUrl>
#include <functional>

namespace chatfilelaunch {

// Reads the first bytes of the file: never on the GUI thread. A missing file answers false.
bool launchesProgram(const QString& path);

// A chat view's default file open: checks the file off the GUI thread, then opens it with its
// default application, or when it would run shows it with `reveal` (none: its folder opens).
void openOrReveal(const QString& path, std::function<void(const QUrl& file)> reveal = {});

}  // namespace chatfilelaunch
