/*
 * Builds the popup and its window, joins their signals to the caller's handlers and shows the
 * window without blocking. Every way out passes through closeWindow() or didCloseWindow, and a
 * shared flag lets at most one handler run. The handlers and the flag live in shared pointers held
 * by the connections, so they outlast open() itself.
 */
#include "ui/calendar/SingleCalendarWindow.h"

#include <memory>

#include "ui/calendar/SingleCalendarViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace singlecalendarwindow {

CustomTittleWindowController* open(QWidget* over, const Settings& settings, Handlers handlers) {
  auto* window = new CustomTittleWindowController(QString());
  auto* popup = new SingleCalendarViewController;
  popup->setMinDate(settings.minDate);
  popup->setMaxDate(settings.maxDate);
  // Always passed, because the popup's own default is range mode while Settings defaults to one
  // date.
  popup->setSingleSelection(settings.singleSelection);
  // The popup forwards a date to its calendar unchecked, so an invalid one is held back here.
  if (settings.selectedDate.isValid()) popup->setSelectedDate(settings.selectedDate);
  if (settings.calendarDate.isValid()) popup->setCalendarDate(settings.calendarDate);
  window->setContentViewController(popup);
  // As small as the popup: the window only grows to its content by itself.
  window->resize(popup->sizeHint() + QSize(0, shell::kTitleBarHeight));
  window->setWindowModality(Qt::ApplicationModal);

  // One answer per window: a result, or the cancel that a close without one stands for.
  auto answered = std::make_shared<bool>(false);
  auto shared = std::make_shared<Handlers>(std::move(handlers));
  if (shared->done) {
    QObject::connect(popup, &SingleCalendarViewController::singleCalendarDonePressed, window,
                     [window, answered, shared](SingleCalendarViewController*, const QDateTime& date) {
                       if (*answered) return;
                       *answered = true;
                       // The flag is set before closing: didCloseWindow may arrive during this
                       // call and would otherwise report a cancel as well.
                       window->closeWindow();
                       shared->done(date);
                     });
  }
  if (shared->doneMultiple) {
    QObject::connect(
        popup, &SingleCalendarViewController::singleCalendarDonePressedWithMultipleDate, window,
        [window, answered, shared](SingleCalendarViewController*, const std::optional<QList<QDateTime>>& dates) {
          if (*answered) return;
          *answered = true;
          window->closeWindow();
          shared->doneMultiple(dates);
        });
  }
  // Only closes; the didCloseWindow handler below makes the call to cancelled, just as for a
  // window closed by its title bar.
  QObject::connect(popup, &SingleCalendarViewController::singleCalendarCancelPressed, window,
                   [window] { window->closeWindow(); });
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [window, answered, shared] {
    // Deferred, since the window is still emitting this signal and a Done handler may still be
    // running further up the stack.
    window->deleteLater();
    if (*answered) return;
    *answered = true;
    if (shared->cancelled) shared->cancelled();
  });
  const QWidget* host = over ? over->window() : nullptr;
  // Puts the two centres on each other: a host centred at (499, 399) and a window whose own centre
  // is (149, 199) give a top left corner of (350, 200).
  if (host && host->isVisible()) window->move(host->geometry().center() - window->rect().center());
  window->show();
  return window;
}

SingleCalendarViewController* popupOf(CustomTittleWindowController* window) {
  return window ? qobject_cast<SingleCalendarViewController*>(window->contentViewController()) : nullptr;
}

}  // namespace singlecalendarwindow
