/*
 * Supplies the parts that windows without a system frame share: round buttons, dragging by the
 * background, content replacement and an outline. WindowDragger expects its window to forward
 * press, move and release events, and keeps drag state only when the platform does not take over
 * the move. adoptContent works on a slot held by the caller, while the outline is a child widget
 * that tracks its window through an event filter.
 */
#include "ui/shell/WindowChrome.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "ui/foundation/Palette.h"

namespace shell {

namespace {
constexpr int kButtonSize = 12;
constexpr int kButtonSpacing = 8;
constexpr int kButtonLeft = 10;
}  // namespace

WindowButton::WindowButton(const QColor& color, QWidget* parent) : QPushButton(parent), color_(color) {
  setFixedSize(kButtonSize, kButtonSize);
  setFocusPolicy(Qt::NoFocus);
  setFlat(true);
}

void WindowButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isDown() ? color_.darker(120) : color_);
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void layoutWindowButtons(WindowButton* close, WindowButton* miniaturize, WindowButton* zoom) {
  // (28 - 12) / 2 puts the buttons 8 below the top edge; their left edges fall at 10, 30 and 50.
  const int top = (kTitleBarHeight - kButtonSize) / 2;
  int left = kButtonLeft;
  for (WindowButton* button : {close, miniaturize, zoom}) {
    if (button) button->move(left, top);
    // Advances for a null button too, so the remaining ones keep their usual places.
    left += kButtonSize + kButtonSpacing;
  }
}

void WindowDragger::mousePress(QWidget* window, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  event->accept();
  // Once the platform accepts the move it handles the rest of the drag, so dragging_ stays false
  // and mouseMove does nothing. A widget without a native window handle uses the manual path
  // below.
  if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove()) return;
  dragging_ = true;
  // Distance from the window's corner to the pointer; subtracting it in mouseMove keeps the
  // grabbed point under the pointer.
  offset_ = event->globalPosition().toPoint() - window->pos();
}

void WindowDragger::mouseMove(QWidget* window, QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  window->move(event->globalPosition().toPoint() - offset_);
  event->accept();
}

void WindowDragger::mouseRelease(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

// Passing null deletes the current content and leaves the slot empty.
bool adoptContent(QWidget* window, QPointer<QWidget>& slot, QWidget* content) {
  if (slot == content) return false;
  delete slot;
  slot = content;
  if (content) {
    content->setParent(window);
    const QSize hint = content->sizeHint();
    // The window only grows: a hint of 300 x 200 asks for at least 300 x 228, and a larger window
    // keeps its size.
    if (hint.isValid())
      window->resize(qMax(window->width(), hint.width()), qMax(window->height(), hint.height() + kTitleBarHeight));
    // setParent hides a widget, so it has to be shown again.
    content->show();
  }
  return true;
}

namespace {

class WindowOutline : public QWidget {
 public:
  explicit WindowOutline(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    // The window owns the outline as its child, so the filter lasts as long as both do.
    window->installEventFilter(this);
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Kept on top: content put in later would cover it.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Show) {
      setGeometry(static_cast<QWidget*>(watched)->rect());
      raise();
    }
    // The events are only observed; the window still handles them.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette::black(56 / 255.0));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // it is shrunk to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

void addWindowOutline(QWidget* window) {
  if (window) new WindowOutline(window);
}

}  // namespace shell
