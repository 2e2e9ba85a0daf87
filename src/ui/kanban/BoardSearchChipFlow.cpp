/*
 * Wraps chips of given widths into lines, once to measure the height and once to place them.
 */
#include "ui/kanban/BoardSearchChipFlow.h"

#include <algorithm>

namespace boardsearchflow {

// Widths 60, 50 and 40 in 120 with spacing 10 and height 30: the second chip ends exactly at 120
// and stays, the third wraps, giving 70. No chips still give one line.
double height(const QList<double>& widths, double maxWidth, double chipHeight, double spacing) {
  double h = chipHeight;
  double x = 0;
  for (const double w : widths) {
    if (x + w > maxWidth) {
      h += chipHeight + spacing;
      x = w;
    } else {
      x += w + spacing;
    }
  }
  return h;
}

QList<QRectF> layout(const QList<double>& widths, double maxWidth, double chipHeight, double spacing) {
  QList<QRectF> places;
  double y = 0;
  double x = 0;    // the running width the break test reads
  double pos = 0;  // where the next chip of the line starts
  bool lineEmpty = true;
  for (const double w : widths) {
    if (x + w > maxWidth && !lineEmpty) {
      y += chipHeight + spacing;
      x = w;
      // A chip wider than the line is cut to maxWidth.
      places.append(QRectF(0, y, std::min(w, maxWidth), chipHeight));
      pos = w + spacing;
      continue;
    }
    places.append(QRectF(pos, y, std::min(w, maxWidth), chipHeight));
    x += w + spacing;
    pos += w + spacing;
    lineEmpty = false;
  }
  return places;
}

}  // namespace boardsearchflow
