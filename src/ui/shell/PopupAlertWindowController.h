#pragma once
// The window of the standard alert: a frameless window with a drawn title band, the
// PopupAlertViewController as its content, moved by dragging its background. The opener makes
// it, configures the content, shows it (application-modal) and closes it from the button block.
#include <QString>
#include <QWidget>

#include "ui/shell/DraggableWindow.h"

class PopupAlertViewController;
class PopupWindowHeadView;

class PopupAlertWindowController : public shell::DraggableWindow {
  Q_OBJECT

 public:
  // The identifier openers know the alert by.
  static inline const QString kIdentifier = QStringLiteral("PopupAlertWindowController");
  // The title band above the content.
  static constexpr int kTitleBarHeight = 22;
  // The window as laid out, title band included.
  static constexpr int kWindowWidth = 380;
  static constexpr int kContentHeight = 180;

  explicit PopupAlertWindowController(QWidget* parent = nullptr);
  ~PopupAlertWindowController() override;

  PopupAlertViewController* contentViewController() const { return content_; }
  PopupWindowHeadView* headView() const { return headView_; }

  // Puts the title band behind everything and gives the window its look.
  void windowDidLoad();

 Q_SIGNALS:
  // The delegate operation (PopupAlertWindowControllerDelegate): the window is closing.
  void popupAlertWindowWillClose(PopupAlertWindowController* controller);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  PopupAlertViewController* content_ = nullptr;
  PopupWindowHeadView* headView_ = nullptr;
};
