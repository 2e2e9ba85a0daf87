#pragma once
// The main window meets the settings window: the settings button brings it up, its pages from the
// page areas, and the crop sheet of the group, anonymous-group and join windows; open chats take a
// new wallpaper, bubble colour or font size at once. A language change starts the program again
// only once this instance stopped answering for the profile. Registered once at start on the GUI
// thread.
#include <functional>

#include "ui/main/MainViewController.h"

namespace app {

// `releaseInstance` gives up this instance's single-instance socket before the new program
// starts, so that the new one does not hand itself over to this one and quit; `reclaimInstance`
// takes it back when the new program could not be started.
void installSettings(std::function<void()> releaseInstance, std::function<void()> reclaimInstance);
// The settings button and the window's closing with the other feature windows (after what
// `features` closed already).
void settingsWindows(MainViewController::FeatureWindows& features);

}  // namespace app
