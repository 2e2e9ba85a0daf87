#pragma once
// The main window's secret-chat wizard ("MainVCPopupCreateAnonymousGroupVC"): every opening closes
// a wizard that is still open and shows a new one, empty, on page one; the window is forgotten
// once it closed. GUI thread.
#include <QPointer>

class AnonymousGroupCreateViewController;
class CustomTittleWindowController;
class QWidget;

class AnonymousGroupCreateWindow {
 public:
  AnonymousGroupCreateWindow();
  ~AnonymousGroupCreateWindow();
  AnonymousGroupCreateWindow(const AnonymousGroupCreateWindow&) = delete;
  AnonymousGroupCreateWindow& operator=(const AnonymousGroupCreateWindow&) = delete;

  // `over`: the window it opens over the middle of (may be null).
  void open(QWidget* over);
  // Closes and forgets the window (the main window's pop-ups closing, logout).
  void closeAll();

  CustomTittleWindowController* windowController() const { return windowController_; }
  AnonymousGroupCreateViewController* viewController() const { return viewController_; }

 private:
  void forget();

  QPointer<CustomTittleWindowController> windowController_;
  QPointer<AnonymousGroupCreateViewController> viewController_;
};
