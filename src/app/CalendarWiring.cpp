#include "app/CalendarWiring.h"

#include "core/foundation/Log.h"
#include "ui/calendar/CalendarRules.h"
#include "ui/calendar/SingleCalendarWindow.h"
#include "ui/foundation/HookSlot.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"

namespace app {

void installCalendar() {
  uihooks::hook(&creategrouplater::Later::pickDisbandDate) =
      [](CreateGroupViewController& window, const QDateTime& minDate, const QDateTime& maxDate, const QDateTime& shown,
         std::function<void(std::optional<QDateTime>)> done) {
        singlecalendarwindow::Settings settings;
        settings.singleSelection = true;
        settings.minDate = minDate;
        settings.maxDate = maxDate;
        settings.calendarDate = shown;
        singlecalendarwindow::Handlers handlers;
        // The calendar starts on today, which is before the first allowed day: a Done without a
        // pick (or after Today) must not replace the window's date by one the group cannot have.
        handlers.done = [done, minDate, maxDate](const QDateTime& date) {
          if (!calendarrules::dayAvailable(date.date(), minDate, maxDate)) {
            DLogInfo("createGroup: disband date outside the allowed days, kept the previous one");
            return done(std::nullopt);
          }
          done(date);
        };
        handlers.cancelled = [done] { done(std::nullopt); };
        singlecalendarwindow::open(&window, settings, std::move(handlers));
      };
}

}  // namespace app
