#pragma once
// The window of most secondary windows (dialogs, pickers, editors, separate chats): no system
// frame, a drawn head band with the centred title behind the content, a close button that goes
// through closeWindow(), no miniaturize or zoom button. The window can be moved by dragging its
// background. Unless placed before, it first opens centred over its owner's window or else the
// active one, inside the screen.
//
// The delegate (CustomTittleWindowControllerDelegate) is whoever connects to the signals below:
// the controller sends only these three. Closing the window hides it and ends an application-
// modal run; it never deletes the controller, which lives as long as its owner keeps it.
//
// Typical use: make it with a title, setContentViewController(), connect didCloseWindow (to
// forget it), then show() - with Qt::ApplicationModal set first for a dialog.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/shell/DraggableWindow.h"
#include "ui/shell/WindowChrome.h"

class SettingsWindowHeadView;

class CustomTittleWindowController : public shell::DraggableWindow {
  Q_OBJECT

 public:
  // The window is built at once: the band shows the title and the window's own title is the
  // same text.
  explicit CustomTittleWindowController(const QString& title, QWidget* parent = nullptr);
  ~CustomTittleWindowController() override;

  SettingsWindowHeadView* titleview() const { return titleview_; }

  QString titleStr() const { return titleStr_; }
  // Stores the title, shows it in the band and makes it the window's title; an open window is
  // retitled at once.
  void setTitleStr(const QString& title);
  // The same as setTitleStr().
  void setupTitle(const QString& title);

  // The window's content, placed below the band and filling the rest of the window; the window
  // takes it over (a previous content is deleted). The window grows to the content's size hint.
  void setContentViewController(QWidget* content);
  QWidget* contentViewController() const { return content_; }
  // Hands the content over, unparented and hidden, leaving the window without one (null when
  // it has none).
  QWidget* takeContentViewController();

  shell::WindowButton* closeButton() const { return closeButton_; }
  shell::WindowButton* miniaturizeButton() const { return miniaturizeButton_; }
  shell::WindowButton* zoomButton() const { return zoomButton_; }

 public Q_SLOTS:
  // Closes the window; a window shown application-modally stops blocking the others with it.
  void closeWindow();

 Q_SIGNALS:
  // windowWillClose
  void didCloseWindow(CustomTittleWindowController* windowController);
  // windowDidBecomeMain / windowDidResignMain: the window became or stopped being the active one.
  void windowControllerDidBecomeMain(CustomTittleWindowController* windowController);
  void windowControllerDidResignMain(CustomTittleWindowController* windowController);

 protected:
  // Shows the miniaturize and zoom buttons and lets the edges resize the window (the resizable
  // variant), or the opposite.
  void setResizable(bool resizable);
  bool isResizable() const { return resizable_; }

  void closeEvent(QCloseEvent* event) override;
  // The first showing that nobody placed opens centred over the window it was opened from.
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void windowDidLoad();
  void layoutChildren();
  Qt::Edges edgesAt(const QPoint& position) const;
  void onZoomButton();

  SettingsWindowHeadView* titleview_ = nullptr;
  QPointer<QWidget> content_;
  shell::WindowButton* closeButton_ = nullptr;
  shell::WindowButton* miniaturizeButton_ = nullptr;
  shell::WindowButton* zoomButton_ = nullptr;
  QString titleStr_;
  bool resizable_ = false;
  bool isMain_ = false;
  bool placed_ = false;
};
