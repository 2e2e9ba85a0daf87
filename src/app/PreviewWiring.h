#pragma once
// The chat base's link previews, message information and Esc meet the one-to-one chat view:
// its text rows ask for previews, its cell clicks open the message's read information (as every
// view's menu and album reactions do), and Esc closes the base's layers first. Registered once at start on the GUI
// thread, keeping what other work registered on the same seams.
namespace app {

void installPreviewServices();

}  // namespace app
