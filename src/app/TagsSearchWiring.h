#pragma once
// The main window meets tags and search: the tag servicer runs for every started account, the tag
// list sits beside the contact list, the tag windows open on the main window's requests and close
// with its other feature windows, the profile, the broadcast list and the settings window take
// their tag pages, and the global and in-chat searches are placed. Registered once at start on
// the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

void installTagsAndSearch();
// The tag creation and editing windows on the main window's requests, closed after what
// `features` closed already.
void tagWindows(MainViewController::FeatureWindows& features);

}  // namespace app
