#pragma once
// The post editor as the main window's editor content, and the file list window as the post
// windows' read-only file list. Registered once at start on the GUI thread.

namespace app {

// Fills mainview::PostWindows::makePostEdit (keeping the other contents) and the file list hooks
// of postwindows::hooks().
void installPostEditWindow();
// Fills posteditor::hooks().editPicture with the capture editor (app/PostPictureEditorWiring.cpp).
void installPostPictureEditor();

}  // namespace app
