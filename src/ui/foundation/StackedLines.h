#pragma once
// Text laid out in wrapped lines, each placed under the last from the top, as the labels,
// captions and bubbles draw it.
#include <QString>
#include <QTextLayout>
#include <functional>

namespace stackedlines {

struct Extent {
  double height = 0;     // the lines' heights added up
  double usedWidth = 0;  // the widest line's natural width
};

// Lays out the layout's text (its font and option already set) in lines `width` wide.
// `leading`: each line's height includes its font's leading. `each` sees every line once it is
// placed, with its top.
Extent stack(QTextLayout& layout, double width, bool leading,
             const std::function<void(const QTextLine& line, double top)>& each = {});

// The text with its line breaks as line separators, which start new lines in a layout.
QString withLineSeparators(const QString& text);

}  // namespace stackedlines
