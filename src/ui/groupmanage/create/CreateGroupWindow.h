#pragma once
// The main window's create-group window ("MainVCPopupCreateGroupVC" {"type", "mainGroupinfo",
// "contact"}): made on the first opening and kept until it closes; a later opening while it is
// open only sets the kind (with the main group for "sub") and the pre-selected contact and brings
// it to the front. GUI thread.
#include <QPointer>
#include <QVariantMap>

class CreateGroupViewController;
class CustomTittleWindowController;
class QWidget;

class CreateGroupWindow {
 public:
  CreateGroupWindow();
  ~CreateGroupWindow();
  CreateGroupWindow(const CreateGroupWindow&) = delete;
  CreateGroupWindow& operator=(const CreateGroupWindow&) = delete;

  // `over`: the window it opens over the middle of (may be null). An unknown "type" opens nothing.
  void open(const QVariantMap& userInfo, QWidget* over);
  // Closes and forgets the window (the main window's pop-ups closing, logout).
  void closeAll();

  CustomTittleWindowController* windowController() const { return windowController_; }
  CreateGroupViewController* viewController() const { return viewController_; }

 private:
  void forget();

  QPointer<CustomTittleWindowController> windowController_;
  QPointer<CreateGroupViewController> viewController_;
};
