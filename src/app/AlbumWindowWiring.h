#pragma once
// The album window and the add-to-album chooser as contents of the main window's post windows.
// Registered once at start on the GUI thread.

namespace app {

// Fills the post windows' makeAlbum and makeAlbumAdd factories, keeping the other factories.
void albumWindowContent();

}  // namespace app
