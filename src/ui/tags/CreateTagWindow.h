#pragma once
// The main window's tag creation window ("MainVCPopupCreateTagVC"): one at a time, brought to the
// front when open; a new one takes a "contact" of the user info (a ContactPtr or GroupInfoPtr) as
// its first chosen member. It forgets its window when the content closes it. GUI thread.
#include <QPointer>
#include <QVariantMap>

class CreateTagViewController;
class CustomTittleWindowController;
class QWidget;

class CreateTagWindow {
 public:
  CreateTagWindow() = default;
  ~CreateTagWindow();
  CreateTagWindow(const CreateTagWindow&) = delete;
  CreateTagWindow& operator=(const CreateTagWindow&) = delete;

  void open(const QVariantMap& userInfo, QWidget* over);
  // Closes and forgets the window (the main window's pop-ups closing, logout).
  void closeAll();
  CustomTittleWindowController* windowController() const { return windowController_; }
  CreateTagViewController* viewController() const { return viewController_; }

 private:
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<CreateTagViewController> viewController_;
};
