#pragma once
// What the drawn-title windows share: the height of their title band, the round window buttons
// in its corner and moving the window by dragging its background. These windows have no system
// frame; they draw their own band and buttons.
#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QPushButton>

class QMouseEvent;
class QWidget;

namespace shell {

// Height of the title band at the top of a window.
inline constexpr int kTitleBarHeight = 28;

// A round window button (close, miniaturize, zoom) of the given fill colour, 12 points wide.
class WindowButton : public QPushButton {
  Q_OBJECT

 public:
  WindowButton(const QColor& color, QWidget* parent);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

// Places the three buttons in the band's left corner, in the order close, miniaturize, zoom;
// hidden buttons keep their places, as in the system's title bars.
void layoutWindowButtons(WindowButton* close, WindowButton* miniaturize, WindowButton* zoom);

// Makes `content` the window's content below the title band: the window owns it, deletes the
// one it replaces, and grows to the content's size hint. False when `content` is already the
// content (nothing changed).
bool adoptContent(QWidget* window, QPointer<QWidget>& slot, QWidget* content);

// Draws a thin outline along the edges of a window without a system frame, above its content
// (and letting the pointer through), so that it stands apart from a window of the same colour
// behind it; it follows the window's size.
void addWindowOutline(QWidget* window);

// Moves a window by its background. A press starts the platform's own move when it offers one;
// otherwise the window follows the pointer until the button is released.
class WindowDragger {
 public:
  void mousePress(QWidget* window, QMouseEvent* event);
  void mouseMove(QWidget* window, QMouseEvent* event);
  void mouseRelease(QMouseEvent* event);

 private:
  bool dragging_ = false;
  QPoint offset_;
};

}  // namespace shell
