#pragma once
// The content a bubble item builds for its row: painted, not a widget. The item builds it on the
// first request, keeps it and hands the same object to whichever cell shows the row; the cell
// gives it its host area (the item's display size), paints it there and passes it the mouse
// events that land inside. Coordinates are the host area's own, origin top-left.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;
class IMMessageItem;

// A mouse event as the list hands it to a cell and a cell to its hosted content.
struct CellMouseEvent {
  enum class Type { Press, Move, Release, RightPress, Enter, Leave };
  Type type = Type::Press;
  QPointF pos;  // in the receiver's coordinates
  Qt::MouseButton button = Qt::LeftButton;
  Qt::KeyboardModifiers modifiers;
  int clickCount = 1;     // 1 for a single press, 2 for the second press of a double click, ...
  bool dragging = false;  // Move with the left button held since a press in this receiver
};

class MessageItemView {
 public:
  virtual ~MessageItemView() = default;

  // Paints the content into `rect` (the host area, in the painter's coordinates).
  virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
  // Mouse events inside the host area (pos relative to its top-left corner); true when the
  // content took the event, so the host's own click handling does not run.
  virtual bool mouseEvent(const CellMouseEvent& /*event*/) { return false; }
  virtual Qt::CursorShape cursorAt(const QPointF& /*pos*/) const { return Qt::ArrowCursor; }
  virtual QString toolTipAt(const QPointF& /*pos*/) const { return {}; }
  // The text selected in the content (copy, right-click menus); empty when nothing is.
  virtual QString selectedText() const { return {}; }
  virtual void clearSelection() {}
  // True while the content shows something that moves (it then gets frames from the frame clock).
  virtual bool isAnimating() const { return false; }
};
