#pragma once
// The about window: no system frame, a drawn title band, a white background and only a close
// button. Its content (the about page) is set by the opener. The delegate
// (AboutWindowControllerDelegate) is whoever connects to aboutWindowWillClose, and forgets the
// window there; closing never deletes the controller.
#include <QPointer>
#include <QWidget>

#include "ui/shell/DraggableWindow.h"
#include "ui/shell/WindowChrome.h"

class AboutWindowHeadView;

class AboutWindowController : public shell::DraggableWindow {
  Q_OBJECT

 public:
  explicit AboutWindowController(QWidget* parent = nullptr);
  // Logs "dealloc about".
  ~AboutWindowController() override;

  // The page below the band, filling the rest of the window; the window takes it over (a
  // previous one is deleted) and grows to its size hint.
  void setContentViewController(QWidget* content);
  QWidget* contentViewController() const { return content_; }

  AboutWindowHeadView* headView() const { return headView_; }
  shell::WindowButton* closeButton() const { return closeButton_; }

 public Q_SLOTS:
  // Closes the window; a window shown application-modally stops blocking the others with it.
  void closeWindow();

 Q_SIGNALS:
  // windowWillClose: sent once per close of the window on screen.
  void aboutWindowWillClose(AboutWindowController* windowController);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void windowDidLoad();
  void layoutChildren();

  AboutWindowHeadView* headView_ = nullptr;
  QPointer<QWidget> content_;
  shell::WindowButton* closeButton_ = nullptr;
};
