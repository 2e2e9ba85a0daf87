#pragma once
// The chip areas of the search panel (the chosen items, the kanban's labels): chips run left to
// right and wrap to a new line at the left edge. The height rule and the placement break lines
// alike; only a chip wider than the whole line differs (the height counts a line for it, the
// placement keeps it on the line it starts, cut to the width).
#include <QList>
#include <QRectF>

namespace boardsearchflow {

// Height of chips of `widths` wrapped at `maxWidth`: one line of `chipHeight` to start; a chip
// that does not fit after the running width (x + w > maxWidth) starts a line (+ chipHeight +
// spacing) and the running width restarts at its own width, without the spacing.
double height(const QList<double>& widths, double maxWidth, double chipHeight, double spacing);

// The chips' places by the same breaks, from (0, 0); a chip alone on its line is never pushed
// to a line of its own and is cut to maxWidth.
QList<QRectF> layout(const QList<double>& widths, double maxWidth, double chipHeight, double spacing);

}  // namespace boardsearchflow
