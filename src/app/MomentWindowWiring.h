#pragma once
// The feed window as the main window's Moment window content. Registered once at start on the
// GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Fills features.momentContent: one feed window serves every opening of its window.
void momentWindowContent(MainViewController::FeatureWindows& features);

}  // namespace app
