// The texts of EventKitConstants.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/calendarevents/EventKitConstants.h"

namespace calendarevents {

[[gnu::init_priority(101)]] const QString kEventTableKey = QStringLiteral("EventTable");
[[gnu::init_priority(101)]] const QString kEntryFolder = QStringLiteral("Calendar");
[[gnu::init_priority(101)]] const QString kEntryExtension = QStringLiteral(".ics");
[[gnu::init_priority(101)]] const QString kOpenerProgram = QStringLiteral("xdg-open");
[[gnu::init_priority(101)]] const QString kErrorDomain = QStringLiteral("DNMRCalendarEventErrorDomain");

}  // namespace calendarevents
