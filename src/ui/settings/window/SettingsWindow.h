#pragma once
// The main window's settings window ("showSettingMainVC" with a page number): every opening
// empties and closes an existing settings window and opens a new one on the page asked for
// (1 about, 2 feedback, 3 shortcuts, anything else the account page); bringToFront() is the
// plain show-settings action, which reuses an open window. GUI thread.
#include <QPointer>

class CustomTittleWindowController;
class SettingsMainViewController;
class QWidget;

class SettingsWindow {
 public:
  SettingsWindow();
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // `over`: the window it opens over the middle of (may be null).
  void open(int preItem, QWidget* over);
  // An open window comes to the front; without one, a new window on the account page.
  void bringToFront(QWidget* over);
  // Closes and forgets the window (the main window's pop-ups closing, logout).
  void closeAll();

  CustomTittleWindowController* windowController() const { return windowController_; }
  SettingsMainViewController* viewController() const { return viewController_; }

 private:
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<SettingsMainViewController> viewController_;
};
