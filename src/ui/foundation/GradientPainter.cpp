#include "ui/foundation/GradientPainter.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace foundation {

QLinearGradient linearGradient(const QList<QColor>& colors, const QPointF& start, const QPointF& end) {
  QLinearGradient gradient(start, end);
  if (colors.isEmpty()) return gradient;
  if (colors.size() == 1) {
    gradient.setColorAt(0, colors.first());
    gradient.setColorAt(1, colors.first());
  } else {
    const qsizetype last = colors.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) gradient.setColorAt(qreal(i) / qreal(last), colors.at(i));
  }
  return gradient;
}

void drawLinearGradient(QPainter& painter, const QList<QColor>& colors, const QPointF& start, const QPointF& end) {
  if (colors.isEmpty()) return;
  const QLineF axis(start, end);
  const qreal length = axis.length();
  if (length <= 0) return;

  // Draw in coordinates where the axis runs along x from 0 to length, so the band between the
  // end lines is a rectangle; its height only has to cover the widget.
  const QRectF window = painter.window();
  const qreal reach = std::max<qreal>(1, std::abs(window.width()) + std::abs(window.height()) + length) * 2;

  const QLinearGradient gradient = linearGradient(colors, QPointF(0, 0), QPointF(length, 0));

  painter.save();
  painter.translate(start);
  painter.rotate(-axis.angle());  // QLineF angles run counter-clockwise, y grows downwards
  painter.fillRect(QRectF(0, -reach, length, 2 * reach), gradient);
  painter.restore();
}

}  // namespace foundation
