#pragma once
// Puts the notification list's record behind the receiving side's list seam (writer and
// look-ups). Called once at start by the application delegate; calling it again changes nothing.
namespace notifications {

void installNotificationList();

}  // namespace notifications
