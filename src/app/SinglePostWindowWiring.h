#pragma once
// The single post window as the content of the main window's post window. Registered once at
// start on the GUI thread.

namespace app {

// Fills the post windows' makeSinglePost factory, keeping the other factories as they are.
void singlePostWindowContent();

}  // namespace app
