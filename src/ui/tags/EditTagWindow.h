#pragma once
// The main window's tag editing window ("MainVCPopupEditTagVC" {"tag"}): one at a time; each
// request hands the tag to it (also when open) and brings it to the front; it forgets its window
// when the content closes it. GUI thread.
#include <QPointer>
#include <QVariantMap>

class CustomTittleWindowController;
class EditTagViewController;
class QWidget;

class EditTagWindow {
 public:
  EditTagWindow() = default;
  ~EditTagWindow();
  EditTagWindow(const EditTagWindow&) = delete;
  EditTagWindow& operator=(const EditTagWindow&) = delete;

  void open(const QVariantMap& userInfo, QWidget* over);
  void closeAll();
  CustomTittleWindowController* windowController() const { return windowController_; }
  EditTagViewController* viewController() const { return viewController_; }

 private:
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<EditTagViewController> viewController_;
};
