#pragma once
// The main window's Me window meets its content: one MeViewController, made at the first opening
// and given back at every later one (so the last chosen tab stays), and the named pictures the
// reminder model hands out. Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

void meWindowContent(MainViewController::FeatureWindows& features);

}  // namespace app
