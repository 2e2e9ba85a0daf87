#include "ui/cells/ElidedLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>

#include "core/foundation/TextCut.h"

namespace {

QCache<QString, ElidedLine>& lines() {
  // Two lines a chat row, for the rows on screen and those scrolled past lately.
  static QCache<QString, ElidedLine> cache(512);
  return cache;
}

int& madeCount() {
  static int made = 0;
  return made;
}

// elidedText returns a text it need not cut as it is, but for one holding the separator of
// length variants, whose first variant it takes.
constexpr char16_t kVariantSeparator = u'\x9c';

}  // namespace

ElidedLine::ElidedLine(const QString& text, const QFont& font, double width, const QList<ColouredRange>& ranges) {
  layOut(text, font, width, ranges);
  // A line plainly narrower than the width stands as it is, without asking elidedText, whose
  // measuring shapes the colour emoji again. The margin is far above the stand-ins' rounding;
  // trailing white space is not in the natural width, so such a line is measured by elidedText.
  const QTextLine line = layout_.lineAt(0);
  const bool fits = !text.isEmpty() && line.isValid() && line.textLength() == text.size() &&
                    line.naturalTextWidth() + 1 < width && !text.back().isSpace() &&
                    !text.contains(QChar(kVariantSeparator));
  if (fits) return;
  const QString cut = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
  if (cut != text) layOut(cut, font, width, ranges);
}

void ElidedLine::layOut(const QString& text, const QFont& font, double width, const QList<ColouredRange>& ranges) {
  layout_.setText(text);
  layout_.setFont(font);
  layout_.setCacheEnabled(true);
  QList<QTextLayout::FormatRange> formats;
  for (const ColouredRange& range : ranges) {
    const int end = std::min<int>(range.start + range.length, static_cast<int>(text.size()));
    if (range.start >= end) continue;
    QTextLayout::FormatRange format;
    format.start = range.start;
    format.length = end - range.start;
    format.format.setForeground(range.color);
    formats.append(format);
  }
  // A cluster a range begins or ends within is drawn as the direct layout draws it, split.
  QList<std::pair<int, int>> cutClusters;
  for (const QTextLayout::FormatRange& f : formats) {
    cutClusters.append({f.start, f.start});
    cutClusters.append({f.start + f.length, f.start + f.length});
  }
  emoji_.setFormats(layout_, formats, !LayoutStandIns::holdsRightToLeft(text), cutClusters);
  layout_.beginLayout();
  QTextLine line = layout_.createLine();
  line.setLineWidth(width);
  layout_.endLayout();
  height_ = line.height();
  emoji_.place(layout_);
}

void ElidedLine::paint(QPainter& painter, const QRectF& box) const {
  const QPointF topLeft(box.left(), box.top() + (box.height() - height_) / 2);
  layout_.draw(&painter, topLeft);
  emoji_.paint(painter, topLeft);
}

const ElidedLine& ElidedLine::cached(const QString& whole, const QFont& font, double width,
                                     const QList<ColouredRange>& ranges) {
  // Only the start of a long text can show on one line; the rest is never shaped.
  const QString text = foundation::previewText(whole);
  QString key = text;
  key += QChar(0);
  key += emojistandin::fontKey(font);
  key += QChar(0);
  key += QString::number(width, 'g', 17);
  for (const ColouredRange& r : ranges) {
    key += QChar(0);
    key += QString::number(r.start) + QLatin1Char(',') + QString::number(r.length) + QLatin1Char(',') +
           QString::number(r.color.rgba64());
  }
  if (const ElidedLine* line = lines().object(key)) return *line;
  ++madeCount();
  auto* line = new ElidedLine(text, font, width, ranges);
  lines().insert(key, line);
  return *line;
}

int ElidedLine::made() {
  return madeCount();
}
