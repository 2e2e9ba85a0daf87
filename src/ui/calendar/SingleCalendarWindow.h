#pragma once
// Opens the one-date popup as its owners do: an application-modal custom-title window with an
// empty title over `over`'s window, the popup set up with the settings, then shown. The window
// does not block the event loop; it deletes itself (and the popup) once closed.
//
// Done closes the window and hands the result to `done` (one-date mode) or `doneMultiple`
// (range mode); a mode without its handler leaves the window open, as a delegate that does not
// answer. Cancel, or closing the window, closes it and calls `cancelled`. GUI thread.
#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

class CustomTittleWindowController;
class QWidget;
class SingleCalendarViewController;

namespace singlecalendarwindow {

struct Settings {
  bool singleSelection = true;
  std::optional<QDateTime> minDate;
  std::optional<QDateTime> maxDate;
  // Passed when valid.
  QDateTime selectedDate;
  QDateTime calendarDate;
};

struct Handlers {
  std::function<void(const QDateTime& date)> done;
  std::function<void(const std::optional<QList<QDateTime>>& dates)> doneMultiple;
  std::function<void()> cancelled;
};

// Answers the window; its content is the popup.
CustomTittleWindowController* open(QWidget* over, const Settings& settings, Handlers handlers);

// The popup of a window that open() made.
SingleCalendarViewController* popupOf(CustomTittleWindowController* window);

}  // namespace singlecalendarwindow
