/*
 * Runs a view controller modally in the given window controller, over this view's own top-level
 * window.
 */
#include "ui/main/MainViewController.h"
#include "ui/shell/WindowPresent.h"

void MainViewController::runModalForWindow(CustomTittleWindowController* windowController, QWidget* viewController,
                                           bool hidden) {
  windowpresent::runModal(windowController, viewController, hidden, window());
}
