#pragma once
// The card window controller as the content of the main window's card windows. Registered once
// at start on the GUI thread.
#include "ui/main/MainViewController.h"

namespace app {

// Fills features.cardContent: a window keeps its controller across requests; each request sets
// the room, list, card and pre-filled values, then loads the card.
void cardWindowContent(MainViewController::FeatureWindows& features);

}  // namespace app
