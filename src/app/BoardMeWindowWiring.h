#pragma once
// The my-kanbans page as the content of the main window's kanban window (the tab bar's Kanban
// button and the application menu's kanban command): one page per window, brought forward while the
// window is open, showing the signed-in account's kanban list. Registered once at start on the GUI
// thread.
#include "ui/main/MainViewController.h"

namespace app {

void boardMeWindowContent(MainViewController::FeatureWindows& features);

}  // namespace app
