#pragma once
// The login window: shown whenever no account is signed in. Its title is the program's name,
// after the e-mail of the account signed in last when there is one; it is moved by
// dragging its background, and holds a WebLoginViewController. When the sign-in completes it
// asks the application to open the main window (openMainWindow) and closes itself.
#include <QWidget>

#include "ui/shell/DraggableWindow.h"

class WebLoginViewController;

class LoginWindowController : public shell::DraggableWindow {
  Q_OBJECT

 public:
  explicit LoginWindowController(QWidget* parent = nullptr);
  ~LoginWindowController() override;

  WebLoginViewController* contentViewController() const { return content_; }
  void closeWindow();

 Q_SIGNALS:
  // The application delegate makes the main window its current window and shows it.
  void openMainWindow();

 private:
  WebLoginViewController* content_ = nullptr;
};
