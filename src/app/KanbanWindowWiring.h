#pragma once
// The kanban window controller as the main window's kanban window content: one controller per
// room, made on the room's first opening and kept with its window; leaving the kanban closes the
// window and drops it from the main window's table. Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Fills features.kanbanContent.
void kanbanWindowContent(MainViewController::FeatureWindows& features);

}  // namespace app
