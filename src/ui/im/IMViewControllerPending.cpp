// Placeholders of the sections being built; each section's file replaces its group.
#include "ui/im/IMViewController.h"

// -- loading
void IMViewController::loadData() {}

// -- data source
int IMViewController::numberOfRowsInTableView(IMTableView*) {
  return static_cast<int>(messages.size());
}
double IMViewController::tableViewHeightOfRow(IMTableView*, int) {
  return 40;
}
IMTableCellView* IMViewController::tableViewViewForRow(IMTableView*, int) {
  return nullptr;
}

// -- live updates
void IMViewController::setupMessageNotification() {}
void IMViewController::setupMessageMutiUpdateNotification() {}
void IMViewController::setupMessageIncomingNotification() {}
void IMViewController::removeMessageObservers() {}
void IMViewController::updateRoomDeleteTimerFromNotif(const platform::Notification&) {}
void IMViewController::contactDataReloadNotify(const platform::Notification&) {}

// -- scrolling
void IMViewController::myBoundsChangeNotificationHandler() {}
void IMViewController::initializeGoDownButton() {}
void IMViewController::updateGoDownButton() {}
void IMViewController::scrollToChat(const ChatPtr&, bool) {}
