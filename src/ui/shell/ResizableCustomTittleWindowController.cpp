#include "ui/shell/ResizableCustomTittleWindowController.h"

#include <QResizeEvent>

ResizableCustomTittleWindowController::ResizableCustomTittleWindowController(const QString& title, QWidget* parent)
    : CustomTittleWindowController(title, parent) {
  setResizable(true);
}

ResizableCustomTittleWindowController::~ResizableCustomTittleWindowController() = default;

void ResizableCustomTittleWindowController::resizeEvent(QResizeEvent* event) {
  CustomTittleWindowController::resizeEvent(event);
  // Sizes set while the window is being built are not the user's resizing.
  if (isVisible() && event->size() != event->oldSize()) Q_EMIT windowDidResize(this);
}
