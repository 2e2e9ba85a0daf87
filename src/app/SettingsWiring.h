#pragma once
// The main window meets the settings window: the settings button brings it up, its pages from the
// page areas, and the crop sheet of the group, anonymous-group and join windows; open chats take a
// new wallpaper, bubble colour or font size at once. Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

void installSettings();
// The settings button and the window's closing with the other feature windows (after what
// `features` closed already).
void settingsWindows(MainViewController::FeatureWindows& features);

}  // namespace app
