#pragma once
// The main window's notification list: one resizable window titled "Notifications" holding one
// list controller, both made at the first showing and reused for every later one. GUI thread.
#include <functional>

class NotificationListViewController;
class ResizableCustomTittleWindowController;

namespace notificationlist {

inline constexpr int kWindowWidth = 502;
inline constexpr int kWindowHeight = 700;
inline constexpr int kWindowMaxWidth = 700;
inline constexpr int kWindowMaxHeight = 1000;
inline constexpr char kWindowTitleKey[] = "Notifications";

// Loads the list and shows its window; `made` runs once, when the controller is made (the owner
// connects its delegate signals there).
void showNotificationList(const std::function<void(NotificationListViewController*)>& made);
// Closes the window when it is open.
void closeNotificationList();
// The window and its controller; null before the first showing.
ResizableCustomTittleWindowController* notificationListWindow();
NotificationListViewController* notificationListViewController();

}  // namespace notificationlist
