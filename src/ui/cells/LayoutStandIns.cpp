#include "ui/cells/LayoutStandIns.h"

#include <QTextLine>
#include <cmath>

bool LayoutStandIns::holdsRightToLeft(const QString& text) {
  for (const char32_t u : text.toUcs4()) {
    switch (QChar::direction(u)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
        return true;
      default:
        break;
    }
  }
  return false;
}

void LayoutStandIns::setFormats(QTextLayout& layout, QList<QTextLayout::FormatRange> formats, bool standIns,
                                const QList<std::pair<int, int>>& leftAlone) {
  emoji_.clear();
  if (standIns) {
    for (emojistandin::StandIn& standIn : emojistandin::find(layout.text(), layout.font(), leftAlone)) {
      QTextLayout::FormatRange format;
      format.start = standIn.start;
      format.length = standIn.length;
      format.format = emojistandin::format(*standIn.picture);
      formats.append(format);
      emoji_.push_back({std::move(standIn), -1, QPointF()});
    }
  }
  layout.setFormats(formats);
}

void LayoutStandIns::place(const QTextLayout& layout) {
  for (Placed& e : emoji_) {
    const int from = e.standIn.start;
    const int to = from + e.standIn.length;
    const QTextLine line = layout.lineForTextPosition(from);
    // A stand-in after the last line's text (past a line separator no line was made for, or in
    // the trailing space the line ends on) is not drawn, as its text is not.
    if (!line.isValid() || from >= line.textStart() + line.textLength()) {
      e.line = -1;
      continue;
    }
    e.line = line.lineNumber();
    e.baseLineLeft =
        QPointF(emojistandin::place(line, from, to, e.standIn.picture->advance).left, line.y() + line.ascent());
  }
}

namespace {

// A line is drawn from its origin in 26.6 fixed point; the emoji take the same origin, so that a
// glyph halfway between two pixels goes to the same one.
QPointF asLinesDrawIt(const QPointF& origin) {
  return {std::round(origin.x() * 64) / 64, std::round(origin.y() * 64) / 64};
}

}  // namespace

void LayoutStandIns::paintLine(QPainter& painter, int line, const QPointF& origin) const {
  const QPointF from = asLinesDrawIt(origin);
  for (const Placed& e : emoji_) {
    if (e.line == line) emojistandin::paint(painter, from + e.baseLineLeft, *e.standIn.picture);
  }
}

void LayoutStandIns::paint(QPainter& painter, const QPointF& origin) const {
  const QPointF from = asLinesDrawIt(origin);
  for (const Placed& e : emoji_) {
    if (e.line >= 0) emojistandin::paint(painter, from + e.baseLineLeft, *e.standIn.picture);
  }
}
