#pragma once
// Linear gradients of the gradient buttons and views.
#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPointF>

class QPainter;

namespace foundation {

// The axis of a gradient view or button, as fractions of its width and height (heights count up
// from the bottom edge), and whether the whole frame is first filled with the last colour,
// covering what lies outside the axis. The owner sets its own start values.
class GradientAxis {
 public:
  double startWidthRatio() const { return startWidthRatio_; }
  void setStartWidthRatio(double ratio) { startWidthRatio_ = ratio; }
  double startHeightRatio() const { return startHeightRatio_; }
  void setStartHeightRatio(double ratio) { startHeightRatio_ = ratio; }
  double widthRatio() const { return widthRatio_; }
  void setWidthRatio(double ratio) { widthRatio_ = ratio; }
  double heightRatio() const { return heightRatio_; }
  void setHeightRatio(double ratio) { heightRatio_ = ratio; }
  bool fillAllColor() const { return fillAllColor_; }
  void setFillAllColor(bool fill) { fillAllColor_ = fill; }

 protected:
  explicit GradientAxis(double heightRatio) : heightRatio_(heightRatio) {}
  ~GradientAxis() = default;

  double startWidthRatio_ = 0;
  double startHeightRatio_ = 1;
  double widthRatio_ = 1;
  double heightRatio_;
  bool fillAllColor_ = true;
};

// Paints the colours, first to last and spread evenly, along the axis from start to end. Like the
// system's gradient drawing without the extend options, nothing is painted beyond the two lines
// through the ends at right angles to the axis. A single colour fills that band; no colours or a
// zero-length axis paint nothing.
void drawLinearGradient(QPainter& painter, const QList<QColor>& colors, const QPointF& start, const QPointF& end);

// The same colours along the same axis as a brush, for shapes that lie between the two end lines
// (a rectangle whose diagonal is the axis, say): there it paints what drawLinearGradient does.
QLinearGradient linearGradient(const QList<QColor>& colors, const QPointF& start, const QPointF& end);

}  // namespace foundation
