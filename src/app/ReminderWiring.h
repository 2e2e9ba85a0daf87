#pragma once
// Reminders on a message meet the chat views: the message menus' "Remind me" and "Remind others"
// of the one-to-one and group views, and the group view's closing of the reminder windows with
// its others. Registered once at start on the GUI thread.
namespace app {

void installReminderServices();

}  // namespace app
