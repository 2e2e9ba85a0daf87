#pragma once
// The safe-box window as the main window's Keep window content. Registered once at start on the
// GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Fills features.safeboxContent: the window is made once and kept afterwards.
void safeBoxWindowContent(MainViewController::FeatureWindows& features);

}  // namespace app
