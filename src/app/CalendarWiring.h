#pragma once
// The one-date calendar popup where windows built before it ask for a date: the create-group
// window's disband date. Registered once at start on the GUI thread.
namespace app {

void installCalendar();

}  // namespace app
