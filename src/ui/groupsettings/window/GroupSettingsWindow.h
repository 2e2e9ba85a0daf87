#pragma once
// The main window's settings window ("MainVCPopupAnonymousGroupAdminSettingVC"): one window for
// every conversation, made on the first request and reused (closing it keeps it) until
// closeAll(). Each request sets the title, the conversation and the page asked for ("preIndex",
// when given) and shows it; a group without members asks for its member list first, without
// waiting. GUI thread.
#include <QPointer>
#include <QVariantMap>

class AnonymousGroupMainSettingViewController;
class ChatroomSettingRoom;
class CustomTittleWindowController;
class QWidget;

class GroupSettingsWindow {
 public:
  GroupSettingsWindow();
  ~GroupSettingsWindow();
  GroupSettingsWindow(const GroupSettingsWindow&) = delete;
  GroupSettingsWindow& operator=(const GroupSettingsWindow&) = delete;

  // userInfo {"roomInfo": a GroupInfo or Contact record, "preIndex": number, optional}. `over`:
  // the window it opens over the middle of (may be null).
  void open(const QVariantMap& userInfo, QWidget* over);
  // Closes and forgets the window and its content.
  void closeAll();

  // "Secret Chat Settings", "Group Settings" or the chat's name, looked up.
  static QString titleFor(const ChatroomSettingRoom& room);

  CustomTittleWindowController* windowController() const { return windowController_; }
  AnonymousGroupMainSettingViewController* viewController() const { return viewController_; }

 private:
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<AnonymousGroupMainSettingViewController> viewController_;
};
