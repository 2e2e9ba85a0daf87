#pragma once
// The main window's feature windows meet the subsystems built so far: the sticker store fills its
// window (its back button closes it, a set id opens that set's detail on the first page).
// Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

void featureWindowContents(MainViewController::FeatureWindows& features);

}  // namespace app
