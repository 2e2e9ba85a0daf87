// Placeholders of the sections being built; each section's file replaces its group.
#include "ui/im/IMViewController.h"

// -- scrolling
void IMViewController::myBoundsChangeNotificationHandler() {}
void IMViewController::initializeGoDownButton() {}
void IMViewController::updateGoDownButton() {}
void IMViewController::scrollToChat(const ChatPtr&, bool) {}
