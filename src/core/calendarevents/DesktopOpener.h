#pragma once
// The desktop's standard opener ("xdg-open" on PATH), which hands a file to the program the user
// chose for its type; for calendar files, the desktop's calendar. Started detached, so nothing
// waits for the program it opens.
#include <QString>
#include <optional>

#include "platform/Error.h"

namespace calendarevents {

// The opener's location, or empty when the desktop has none.
QString desktopOpener();
// Hands the file to the opener; an error when there is none or it does not start.
std::optional<platform::Error> openWithDesktop(const QString& path);

}  // namespace calendarevents
