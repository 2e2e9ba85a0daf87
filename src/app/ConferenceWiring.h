#pragma once
// The group chat view's conference-call rows open the group's web conference room. Registered
// once at start on the GUI thread.

namespace app {

void installConferenceRoom();

}  // namespace app
