#pragma once
// The login window: shown whenever no account is signed in. Its title is the program's name,
// after the e-mail of the account signed in last when there is one; it is moved by
// dragging its background, and holds a WebLoginViewController. When the sign-in completes it
// asks the application to open the main window (openMainWindow) and closes itself.
#include <QWidget>

#include "ui/shell/WindowChrome.h"

class WebLoginViewController;

class LoginWindowController : public QWidget {
  Q_OBJECT

 public:
  explicit LoginWindowController(QWidget* parent = nullptr);
  ~LoginWindowController() override;

  WebLoginViewController* contentViewController() const { return content_; }
  void closeWindow();

 Q_SIGNALS:
  // The application delegate makes the main window its current window and shows it.
  void openMainWindow();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  WebLoginViewController* content_ = nullptr;
  shell::WindowDragger dragger_;
};
