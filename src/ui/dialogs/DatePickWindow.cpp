/*
 * Puts an already configured picker panel into a modal window of its own, ties the panel's two
 * signals to closing it, and returns the window already shown.
 */
#include "ui/dialogs/DatePickWindow.h"

#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace datepickwindow {

CustomTittleWindowController* open(QWidget* over, DNMRDatePickViewController* panel) {
  auto* window = new CustomTittleWindowController(QString());
  // The window grows to the loaded panel's size.
  panel->loadView();
  window->setContentViewController(panel);
  window->setWindowModality(Qt::ApplicationModal);
  QObject::connect(panel, &DNMRDatePickViewController::datePickViewControllerOnCancelButton, window,
                   &CustomTittleWindowController::closeWindow);
  QObject::connect(panel, &DNMRDatePickViewController::datePickViewControllerOnConfirmButton, window,
                   &CustomTittleWindowController::closeWindow);
  // Deletion waits for the event loop, so handlers still running during the close keep a live
  // window.
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, &QObject::deleteLater);
  const QWidget* host = over ? over->window() : nullptr;
  // Centring needs the final size, so it comes after the content is set.
  if (host && host->isVisible()) window->move(host->geometry().center() - window->rect().center());
  window->show();
  return window;
}

}  // namespace datepickwindow
