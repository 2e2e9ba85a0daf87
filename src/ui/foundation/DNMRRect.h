#pragma once
// Short accessors for a widget's frame (its geometry in the parent) and bounds (its own
// rectangle), and placements of a widget inside another.
//
// Frames are integer in Qt: set values are rounded to the nearest pixel. A widget's bounds
// always start at (0, 0) at its frame's size; Qt widgets cannot shift or scale their own
// coordinates, so the bounds are read-only.
#include <QPointF>
#include <QSizeF>

class QWidget;

namespace foundation {

double x(const QWidget* view);
double y(const QWidget* view);
double width(const QWidget* view);
double height(const QWidget* view);
QPointF origin(const QWidget* view);
QSizeF size(const QWidget* view);

// Each replaces one part of the frame and sets the whole frame again.
void setX(QWidget* view, double x);
void setY(QWidget* view, double y);
void setWidth(QWidget* view, double width);
void setHeight(QWidget* view, double height);
void setOrigin(QWidget* view, const QPointF& origin);
void setSize(QWidget* view, const QSizeF& size);

double b_x(const QWidget* view);
double b_y(const QWidget* view);
double b_width(const QWidget* view);
double b_height(const QWidget* view);
QPointF b_origin(const QWidget* view);
QSizeF b_size(const QWidget* view);

// Placements use only the container's size, so they place the view inside the container's own
// coordinates (the view is normally the container's child). Coordinates run from the top:
// verticalBottomAt puts the view at the container's bottom.
void horizontalCenterAt(QWidget* view, const QWidget* container);
void verticalCenterAt(QWidget* view, const QWidget* container);
void centerAt(QWidget* view, const QWidget* container);
void horizontalRightAt(QWidget* view, const QWidget* container);
void verticalBottomAt(QWidget* view, const QWidget* container);

}  // namespace foundation
