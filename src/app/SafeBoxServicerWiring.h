#pragma once
// The safe-box sync servicer meets the rest of the program: its kind is registered with the
// engine (which also fills the item record's download seam), and the main window sets its hooks
// and asks it for the keep list from the Keep button. Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Registers the servicer kind with the engine.
void installSafeBoxServicer();
// The main window's hooks of the servicer and the Keep button's request.
void safeBoxServicerWindows(MainViewController::FeatureWindows& features);

}  // namespace app
