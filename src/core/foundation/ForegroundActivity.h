#pragma once
// When the user last worked in a window (wheel, click, key, drag), told by the application's
// input watch: background work that competes with the window (the search indexer's batches,
// giving memory back) waits for the user to pause.
#include <QtGlobal>

namespace foreground {

// Steady-clock milliseconds, the clock of the notes.
qint64 nowMs();
// Input came from the window system now. Any thread; an atomic store.
void noteActivity();
// Steady-clock milliseconds of the last note; 0 when there was none.
qint64 lastActivityMs();

}  // namespace foreground
