#pragma once
// The graphics stack the process asks Qt for, chosen before the application object exists (Qt
// picks its platform integration then, once per process).
namespace app {

// `openGLWanted`: a window of this run draws with OpenGL (none does today; a call window that
// renders video with it would pass true). Without it the X11 GL integration stays off and Qt
// Quick views draw in software; variables the user set win either way.
void prepareGraphics(bool openGLWanted);

}  // namespace app
