#pragma once
// Launch on login through an XDG autostart entry: <config home>/autostart/<identifier>.desktop.
// The entry starts the program hidden (the login window or main window stays closed until the
// user opens it again).
#include <QString>

namespace app {

// Where the entry lives ($XDG_CONFIG_HOME, else ~/.config).
QString autostartEntryPath();
// Whether the entry exists and starts this program.
bool isLaunchOnLoginEnabled(const QString& executablePath);
// Writes or removes the entry; answers whether the file now agrees.
bool setLaunchOnLoginEnabled(bool enabled, const QString& executablePath);

}  // namespace app
