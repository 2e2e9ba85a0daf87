#pragma once
// The desktop's standard opener ("xdg-open" on PATH), which hands a file to the program the user
// chose for its type; for calendar files, the desktop's calendar. Its answer counts: the opener
// ends with a failure when no program took the file. Some desktops run the chosen program in the
// opener's place, so an opener still running after a short wait has handed the file on; it is
// left to run and reaped when it ends. What the opener and the programs it runs print goes to the
// log (info lines), not to the terminal. Blocks for that wait: never call it on the GUI thread.
#include <QString>
#include <optional>

#include "platform/Error.h"

namespace calendarevents {

// How long the opener may take to answer before it counts as having handed the file on.
inline constexpr int kOpenerAnswerMs = 5000;

// The opener's location, or empty when the desktop has none.
QString desktopOpener();
// Hands the file to the opener and waits for its answer; an error when there is no opener, it
// does not start, or it ends in failure (no program opened the file).
std::optional<platform::Error> openWithDesktop(const QString& path, int answerMs = kOpenerAnswerMs);

}  // namespace calendarevents
