#pragma once
// The main window's add-contact window ("MainVCPopupAddContactVC"): made on the first opening
// and reused until closeAll(); every opening clears the last result, puts a "searchText" of the
// user info into the ID field (no search starts, the tab stays) and shows the window. GUI thread.
#include <QPointer>
#include <QVariantMap>

class AddContactViewController;
class CustomTittleWindowController;
class QWidget;

class AddContactWindow {
 public:
  AddContactWindow();
  ~AddContactWindow();
  AddContactWindow(const AddContactWindow&) = delete;
  AddContactWindow& operator=(const AddContactWindow&) = delete;

  // `over`: the window it opens over the middle of (may be null).
  void open(const QVariantMap& userInfo, QWidget* over);
  // Closes and forgets the window and its content (the main window's pop-ups closing, logout).
  void closeAll();

  CustomTittleWindowController* windowController() const { return windowController_; }
  AddContactViewController* viewController() const { return viewController_; }

 private:
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<AddContactViewController> viewController_;
};
