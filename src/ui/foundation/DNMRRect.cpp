/*
 * Reads and changes widget geometry one component at a time. Each setter copies the current frame,
 * alters one part and hands the whole rectangle back to setGeometry. The placement functions work
 * out a coordinate from the two sizes and pass it to setX or setY, so rounding happens in one
 * place. Widgets are dereferenced without a check and must not be null.
 */
#include "ui/foundation/DNMRRect.h"

#include <QRect>
#include <QWidget>

namespace foundation {

double x(const QWidget* view) {
  return view->geometry().x();
}

double y(const QWidget* view) {
  return view->geometry().y();
}

double width(const QWidget* view) {
  return view->geometry().width();
}

double height(const QWidget* view) {
  return view->geometry().height();
}

QPointF origin(const QWidget* view) {
  return QPointF(view->geometry().topLeft());
}

QSizeF size(const QWidget* view) {
  return QSizeF(view->geometry().size());
}

void setX(QWidget* view, double x) {
  QRect frame = view->geometry();
  // moveLeft shifts the rectangle and keeps its width; QRect::setLeft would hold the right edge
  // still and resize the view.
  frame.moveLeft(qRound(x));
  view->setGeometry(frame);
}

void setY(QWidget* view, double y) {
  QRect frame = view->geometry();
  frame.moveTop(qRound(y));
  view->setGeometry(frame);
}

void setWidth(QWidget* view, double width) {
  QRect frame = view->geometry();
  // The left edge stays put and the right edge moves.
  frame.setWidth(qRound(width));
  view->setGeometry(frame);
}

void setHeight(QWidget* view, double height) {
  QRect frame = view->geometry();
  frame.setHeight(qRound(height));
  view->setGeometry(frame);
}

void setOrigin(QWidget* view, const QPointF& origin) {
  QRect frame = view->geometry();
  frame.moveTopLeft(origin.toPoint());
  view->setGeometry(frame);
}

void setSize(QWidget* view, const QSizeF& size) {
  QRect frame = view->geometry();
  frame.setSize(size.toSize());
  view->setGeometry(frame);
}

double b_x(const QWidget* view) {
  return view->rect().x();
}

double b_y(const QWidget* view) {
  return view->rect().y();
}

double b_width(const QWidget* view) {
  return view->rect().width();
}

double b_height(const QWidget* view) {
  return view->rect().height();
}

QPointF b_origin(const QWidget* view) {
  return QPointF(view->rect().topLeft());
}

QSizeF b_size(const QWidget* view) {
  return QSizeF(view->rect().size());
}

void horizontalCenterAt(QWidget* view, const QWidget* container) {
  // The halving is done in double and rounded by setX: a 50-wide view in a 101-wide container gets
  // 25.5, which becomes 26. A view wider than its container gets a negative x and sticks out on
  // both sides.
  setX(view, (width(container) - width(view)) / 2);
}

void verticalCenterAt(QWidget* view, const QWidget* container) {
  setY(view, (height(container) - height(view)) / 2);
}

void centerAt(QWidget* view, const QWidget* container) {
  // One call changes only x and the other only y, so their order does not affect the result.
  horizontalCenterAt(view, container);
  verticalCenterAt(view, container);
}

void horizontalRightAt(QWidget* view, const QWidget* container) {
  setX(view, width(container) - width(view));
}

void verticalBottomAt(QWidget* view, const QWidget* container) {
  setY(view, height(container) - height(view));
}

}  // namespace foundation
