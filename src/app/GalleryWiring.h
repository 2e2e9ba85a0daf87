#pragma once
// The gallery window as the content of the main window's gallery and of the post windows' gallery
// pop-up. Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Fills features.galleryContent (one gallery per room, refilled by later requests) and the post
// windows' gallery hooks.
void galleryWindows(MainViewController::FeatureWindows& features);

}  // namespace app
