/*
 * Breaks a text layout into lines placed one below another, totals their height and widest natural
 * width, and turns newlines into the separators such a layout breaks at.
 */
#include "ui/foundation/StackedLines.h"

#include <algorithm>

namespace stackedlines {

Extent stack(QTextLayout& layout, double width, bool leading,
             const std::function<void(const QTextLine& line, double top)>& each) {
  Extent extent;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLeadingIncluded(leading);
    line.setLineWidth(width);
    line.setPosition(QPointF(0, extent.height));
    // Runs before the height grows, so the callback gets this line's own top, 0 for the first.
    if (each) each(line, extent.height);
    extent.height += line.height();
    extent.usedWidth = std::max(extent.usedWidth, line.naturalTextWidth());
  }
  layout.endLayout();
  return extent;
}

QString withLineSeparators(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return shown;
}

}  // namespace stackedlines
