/*
 * Brings windows to the front, runs them as application-modal, or closes them. present and
 * runModal both position the window before showing it, then raise and activate it. Neither waits
 * for the window to close: control returns to the caller straight away.
 */
#include "ui/shell/WindowPresent.h"

#include <QWidget>

#include "ui/shell/WindowPlace.h"

namespace windowpresent {

void present(QWidget* window, QWidget* over, Place place) {
  const QWidget* host = over ? over->window() : nullptr;
  // A host that is hidden, or is the window itself, gives no position, so the window stays where
  // it is.
  if (host && host != window && host->isVisible() && (place == Place::Centre || !window->isVisible()))
    window->move(shell::centredOver(window->size(), host).topLeft());
  window->show();
  window->raise();
  window->activateWindow();
}

void runModal(CustomTittleWindowController* window, QWidget* content, bool hidden, const QWidget* host) {
  if (!window) return;
  if (hidden) {
    // Closing an application-modal window ends its modal run.
    window->closeWindow();
    return;
  }
  if (content && window->contentViewController() != content) window->setContentViewController(content);
  if (window->windowModality() != Qt::ApplicationModal) {
    // Modality changes take effect on the next showing.
    window->hide();
    window->setWindowModality(Qt::ApplicationModal);
  }
  // A window hidden just above for the modality change counts as not visible here, so it is
  // centred again.
  if (host && host != window && host->isVisible() && !window->isVisible())
    window->move(host->geometry().center() - window->rect().center());
  window->show();
  window->raise();
  window->activateWindow();
}

void closeAndDrop(QPointer<CustomTittleWindowController>& window) {
  // The local pointer keeps the window reachable even if a handler run by closeWindow clears the
  // caller's slot.
  if (CustomTittleWindowController* shown = window) {
    shown->closeWindow();
    // Deferred deletion lets handlers still running in the window finish first.
    shown->deleteLater();
  }
  window = nullptr;
}

}  // namespace windowpresent
