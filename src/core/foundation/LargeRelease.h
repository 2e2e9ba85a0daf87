#pragma once
// Work that has just let go of much memory at once (the global search's answer over a large
// account: every matching message) notes it here, so the allocator's free memory is given back
// soon even while the user keeps working: the pause that would give it back may never come, and
// the next such answer, built on another worker's arena, would add to it meanwhile.
namespace largerelease {

// Any thread; an atomic store.
void note();
// Whether a release was noted since the last call; clears the note. Any thread.
bool take();

}  // namespace largerelease
