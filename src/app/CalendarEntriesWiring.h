#pragma once
// Calendar entries from messages meet the chat views: the due-date rows' "Add to calendar" (the
// calendar entries, then the main window's alert). Registered once at start on the GUI thread.
#include <QString>

namespace app {

void installCalendarEntries();

// The due-date rows' calendar service: the event under the key, starting and ending at the date
// (seconds since 1970); then "MainVCPopupNormalAlert" with {"msg": "success"} or, when no
// calendar program took the entry, {"msg": "msg_calendar_not_taken"}, on the GUI thread.
void addToCalendar(const QString& title, double date, const QString& eventKey);

}  // namespace app
