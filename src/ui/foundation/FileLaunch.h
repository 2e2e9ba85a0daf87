#pragma once
// The one check before any received or local file is handed to the desktop's default
// application: whether opening it would run it. Such files (an
// executable bit, an ELF binary or a "#!" script, a desktop entry, a shell script, an AppImage, a
// Windows program or script, a Java archive, an installer or package: MSI, Debian, RPM, Android,
// Flatpak, Snap) are never launched from the program: their folder is shown instead.
// Names count as the system reads them: in any case, without trailing dots and blanks, and
// without bidirectional controls.
#include <QString>
#include <QUrl>
#include <functional>

namespace filelaunch {

// The controls that change only how a name is drawn (embeddings, overrides, isolates, marks).
bool isBidiControl(QChar c);

// Reads the first bytes of the file: never on the GUI thread. A missing file answers false.
bool launchesProgram(const QString& path);

// Hands a URL to the desktop (QDesktopServices::openUrl unless a test gives its own).
using Opener = std::function<void(const QUrl& url)>;

// Every file open of the program: checks the file off the GUI thread, then opens it with its
// default application through `open`, or when it would run shows it with `reveal` (none: its
// folder goes to `open`). Answers on the GUI thread; a path that is no file opens nothing.
void openOrReveal(const QString& path, std::function<void(const QUrl& file)> reveal = {}, Opener open = {});

}  // namespace filelaunch
