#pragma once
// The drawn-title window the user may resize, miniaturize and zoom (chats in a window of their
// own, post, card and gallery windows, large feature windows); it also reports resizing.
#include "ui/shell/CustomTittleWindowController.h"

class ResizableCustomTittleWindowController : public CustomTittleWindowController {
  Q_OBJECT

 public:
  explicit ResizableCustomTittleWindowController(const QString& title, QWidget* parent = nullptr);
  ~ResizableCustomTittleWindowController() override;

 Q_SIGNALS:
  // The resize delegate (ResizableCustomTittleWindowControllerDelegate): the window on screen
  // changed its size.
  void windowDidResize(ResizableCustomTittleWindowController* windowController);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
