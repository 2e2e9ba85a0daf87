#include "ui/cells/KanbanTextBlock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <vector>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StackedLines.h"

namespace cells {
namespace {

struct ShownLine {
  QString text;  // the line's text as drawn (cut with an ellipsis where the block stops)
  double y = 0;
  double height = 0;
  double width = 0;
  double ascent = 0;
};

// The lines of the text at the width, at most maxLines of them (0: all). The last one takes the
// rest of the text, elided, when lines are left over.
std::vector<ShownLine> layoutLines(const QString& text, const QFont& font, double width, int maxLines) {
  std::vector<ShownLine> lines;
  if (text.isEmpty() || width <= 0) return lines;
  const QString shown = stackedlines::withLineSeparators(text);
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  layout.setTextOption(option);
  stackedlines::stack(layout, width, false, [&](const QTextLine& line, double top) {
    ShownLine s;
    s.text = shown.mid(line.textStart(), line.textLength());
    s.y = top;
    s.height = line.height();
    s.width = line.naturalTextWidth();
    s.ascent = line.ascent();
    lines.push_back(s);
  });
  if (maxLines > 0 && static_cast<int>(lines.size()) > maxLines) {
    ShownLine& last = lines[static_cast<size_t>(maxLines - 1)];
    qsizetype start = 0;
    for (int i = 0; i < maxLines - 1; ++i) start += lines[static_cast<size_t>(i)].text.size();
    QString rest = shown.mid(start);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    const QFontMetricsF metrics(font);
    last.text = metrics.elidedText(rest, Qt::ElideRight, width);
    last.width = std::min(width, metrics.horizontalAdvance(last.text));
    lines.resize(static_cast<size_t>(maxLines));
  }
  for (ShownLine& line : lines) {
    // Trailing spaces and line separators take no room.
    while (!line.text.isEmpty() && (line.text.back().isSpace() || line.text.back() == QChar::LineSeparator))
      line.text.chop(1);
  }
  return lines;
}

}  // namespace

QSizeF KanbanTextBlock::measure(const QString& text, const QFont& font, double width, int maxLines) {
  const std::vector<ShownLine> lines = layoutLines(text, DefaultStyle::withEmojiFallback(font), width, maxLines);
  double w = 0;
  double h = 0;
  for (const ShownLine& line : lines) {
    w = std::max(w, line.width);
    h = line.y + line.height;
  }
  return {w, h};
}

void KanbanTextBlock::paint(QPainter& painter, const QPointF& origin) const {
  if (hidden || text.isEmpty() || frame.isEmpty()) return;
  const QFont shownFont = DefaultStyle::withEmojiFallback(font);
  const QRectF box = frame.translated(origin);
  const std::vector<ShownLine> lines = layoutLines(text, shownFont, box.width(), maxLines);
  double total = 0;
  for (const ShownLine& line : lines) total = line.y + line.height;
  painter.save();
  // Cut at the sides only: the line limit bounds the height, and a frame a little lower than the
  // font's line keeps its descenders.
  painter.setClipRect(QRectF(box.left(), box.top() - 4, box.width(), std::max(box.height(), total) + 8),
                      Qt::IntersectClip);
  painter.setFont(shownFont);
  painter.setPen(color.isValid() ? color : QColor(Qt::black));
  double top = box.top();
  if (alignment & Qt::AlignVCenter) top += (box.height() - total) / 2;
  for (const ShownLine& line : lines) {
    const bool rtl = line.text.isRightToLeft();
    double x = box.left();
    if (alignment & Qt::AlignHCenter)
      x += (box.width() - line.width) / 2;
    else if ((alignment & Qt::AlignRight) || (rtl && !(alignment & Qt::AlignAbsolute)))
      x = box.right() - line.width;
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(QRectF(x, top + line.y, line.width + 1, line.height), line.text, option);
  }
  painter.restore();
}

}  // namespace cells
