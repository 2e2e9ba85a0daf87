#pragma once
// The main window meets the contact tab: its list is made for the main window's contacts tab, and
// takes its suggested friends from the suggested-friend manager and its rows' pictures from the
// avatar loader. Registered once at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

void installContacts();
// The add-contact window on the main window's request, closed with its other feature windows
// (after what `features` closed already).
void addContactWindows(MainViewController::FeatureWindows& features);

}  // namespace app
