#pragma once
// The main window meets the group windows: the create-group window, the group's members window and
// its banned members open on the main window's requests and close with its other feature windows.
// Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Sets the three window requests of `features` and closes their windows after what `features`
// closed already.
void groupWindows(MainViewController::FeatureWindows& features);

}  // namespace app
