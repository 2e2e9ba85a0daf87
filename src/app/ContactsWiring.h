#pragma once
// The main window meets the contact tab: its list is made for the main window's contacts tab, and
// takes its suggested friends from the suggested-friend manager and its rows' pictures from the
// avatar loader; the chat views' contact card is the contact profile. Registered once at start
// on the GUI thread. The main window's add-contact request opens the add-contact window.
#include "ui/main/MainViewController.h"

namespace app {

void installContacts();
// The add-contact window on the main window's request, closed with its other feature windows
// (after what `features` closed already).
void addContactWindows(MainViewController::FeatureWindows& features);

}  // namespace app
