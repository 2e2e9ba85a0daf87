#include "ui/shell/WindowPresent.h"

#include <QWidget>

#include "ui/shell/WindowPlace.h"

namespace windowpresent {

void present(QWidget* window, QWidget* over, Place place) {
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host != window && host->isVisible() && (place == Place::Centre || !window->isVisible()))
    window->move(shell::centredOver(window->size(), host).topLeft());
  window->show();
  window->raise();
  window->activateWindow();
}

void closeAndDrop(QPointer<CustomTittleWindowController>& window) {
  if (CustomTittleWindowController* shown = window) {
    shown->closeWindow();
    shown->deleteLater();
  }
  window = nullptr;
}

}  // namespace windowpresent
