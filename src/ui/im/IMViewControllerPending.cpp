// Placeholders of the sections being built; each section's file replaces its group.
#include "ui/im/IMViewController.h"

// -- live updates
void IMViewController::setupMessageNotification() {}
void IMViewController::setupMessageMutiUpdateNotification() {}
void IMViewController::setupMessageIncomingNotification() {}
void IMViewController::removeMessageObservers() {}
void IMViewController::updateRoomDeleteTimerFromNotif(const platform::Notification&) {}
void IMViewController::contactDataReloadNotify(const platform::Notification&) {}
