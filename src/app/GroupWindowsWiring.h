#pragma once
// The main window meets the group windows: the create-group window, the group's members window, its
// banned members, a conversation's settings window, the join window and the secret-chat wizard
// open on the main window's requests and close with its other feature windows; the pages and
// windows that one group window takes from another are registered here. Registered once at start
// on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Sets the six window requests of `features` and closes their windows after what `features`
// closed already.
void groupWindows(MainViewController::FeatureWindows& features);
// The settings window's pages from the anonymous-group windows, the sub-group list's and the
// add-contact window's join window.
void installGroupPages();

}  // namespace app
