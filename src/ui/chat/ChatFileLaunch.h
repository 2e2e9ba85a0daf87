#pragma once
// Whether opening a received file with its default application would run it. Such files (an
// executable bit, an ELF binary or a "#!" script, a desktop entry, a shell script, an AppImage, a
// Windows program or script, a Java archive, an installer or package: MSI, Debian, RPM, Android,
// Flatpak, Snap) are never launched from a message: the view shows them in their folder instead.
// Names count as the system reads them: in any case, without trailing dots and blanks, and
// without bidirectional controls.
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
