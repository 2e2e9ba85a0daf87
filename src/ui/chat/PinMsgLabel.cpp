/*
 * Lays out a short text with QTextLayout, cuts it to the field's size and paints it. The setters
 * only store what they are given and ask for a repaint; the layout itself is worked out afresh by
 * layOut() for each paint and each visibleLines() call, so both give the same lines for the same
 * text, font and size. Within layOut(), the lines are broken first, and only if some did not fit
 * is the last kept one rebuilt as a separate one-line layout ending in an ellipsis. Plain and
 * styled text replace each other, and a styled one wins in text().
 */
#include "ui/chat/PinMsgLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <memory>

namespace {

const QChar kEllipsis(0x2026);

bool isBreak(QChar c) {
  return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The text as laid out: hard line breaks become line separators (same length).
QString layoutText(QString text) {
  // Replaced one for one, because the style ranges count characters from the start of the text and
  // would shift if the length changed. A "\r\n" pair therefore becomes two separators.
  for (QChar& c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QChar::LineSeparator;
  return text;
}

QList<QTextLayout::FormatRange> formatsOf(const RichText& rich) {
  QList<QTextLayout::FormatRange> formats;
  // Runs carry no position of their own, so it is summed up from their lengths. An attachment
  // counts as one character, which has to match the plain text that is laid out with these ranges.
  int start = 0;
  for (const RichTextRun& run : rich.runs) {
    const int length = run.isAttachment() ? 1 : int(run.text.size());
    QTextCharFormat format;
    if (run.font) format.setFont(*run.font);
    if (run.color) format.setForeground(*run.color);
    if (run.bold) format.setFontWeight(QFont::Bold);
    if (run.italic) format.setFontItalic(true);
    if (run.underline) format.setFontUnderline(true);
    if (run.strikeOut) format.setFontStrikeOut(true);
    // An empty run is left out; it would style nothing and does not move the start of the next
    // one.
    if (length > 0) formats.append({start, length, format});
    start += length;
  }
  return formats;
}

// The formats of the first `length` characters; the ellipsis after them takes the last one's.
QList<QTextLayout::FormatRange> cutFormats(const QList<QTextLayout::FormatRange>& formats, int offset, int length) {
  // Keeps the overlap of each range with the cut and shifts it to start from 0. With offset 10 and
  // length 5, a range of 4 characters at 8 gives begin 10 and end 12, so it becomes 2 characters
  // at 0.
  QList<QTextLayout::FormatRange> cut;
  for (const auto& range : formats) {
    const int begin = std::max(range.start, offset);
    const int end = std::min(range.start + range.length, offset + length);
    if (end > begin) cut.append({begin - offset, end - begin, range.format});
  }
  // With a length of 0 no range overlaps, and the ellipsis is drawn in the field's own font and
  // pen.
  if (!cut.isEmpty()) cut.last().length += 1;
  return cut;
}

// The paragraph's lines at a size: as many as fit the height (always the first), the last one
// replaced by a cut copy when the field truncates and more text follows.
struct FieldLayout {
  QString text;
  std::unique_ptr<QTextLayout> body;
  // The body may hold one more line, the one that did not fit, so loops must stop at this count
  // and not at the body's own line count.
  int keptLines = 0;
  std::unique_ptr<QTextLayout> tail;  // replaces kept line keptLines - 1
  QString tailText;
  qreal height = 0;
};

// The longest start of `rest` (whole graphemes, not past a line break) that fits the width with
// an ellipsis after it; trailing spaces are dropped before the ellipsis.
int fittingPrefix(const QString& rest, const QFontMetricsF& metrics, qreal width) {
  int limit = int(rest.size());
  for (int i = 0; i < rest.size(); ++i)
    if (isBreak(rest.at(i))) {
      limit = i;
      break;
    }
  // The 0 makes sure there is always a result: when not even one grapheme fits, the ellipsis
  // stands alone.
  QList<int> bounds{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest);
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at <= limit; at = finder.toNextBoundary())
    bounds.append(int(at));
  int low = 0;
  int high = int(bounds.size()) - 1;
  // Binary search for the last boundary that fits. The middle is rounded up so that low = mid
  // always moves on. With high 5 and boundary 3 the last to fit, it tries 3 (low becomes 3), then
  // 4 (high becomes 3), and stops.
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(rest.left(bounds[mid]) + kEllipsis) <= width)
      low = mid;
    else
      high = mid - 1;
  }
  int length = bounds[low];
  while (length > 0 && rest.at(length - 1).isSpace()) --length;
  return length;
}

FieldLayout layOut(const QString& plain, const std::optional<RichText>& rich, const QFont& font, QSizeF size,
                   bool truncates) {
  FieldLayout out;
  out.text = layoutText(plain);
  // Without text there is no body, so callers must look at keptLines, which is 0 here, before they
  // use it.
  if (out.text.isEmpty()) return out;
  const QList<QTextLayout::FormatRange> formats = rich ? formatsOf(*rich) : QList<QTextLayout::FormatRange>();
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  const bool rightToLeft = out.text.isRightToLeft();
  option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // AlignAbsolute stops Qt from mirroring left and right in a right-to-left paragraph, which would
  // undo the choice made here.
  option.setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);

  out.body = std::make_unique<QTextLayout>(out.text, font);
  out.body->setTextOption(option);
  out.body->setFormats(formats);
  // The lines are drawn after endLayout(), so the shaping is kept instead of being worked out
  // again.
  out.body->setCacheEnabled(true);
  bool moreText = false;
  out.body->beginLayout();
  for (;;) {
    QTextLine line = out.body->createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    line.setLineWidth(size.width());
    // In a field 44 high with lines of 20, the third line would reach 60 and is refused, leaving
    // two. The keptLines test lets the first line through even when it is higher than the field.
    if (out.keptLines > 0 && out.height + line.height() > size.height()) {
      moreText = true;
      break;
    }
    line.setPosition(QPointF(0, out.height));
    out.height += line.height();
    ++out.keptLines;
  }
  out.body->endLayout();
  if (!moreText || !truncates) return out;

  const QTextLine last = out.body->lineAt(out.keptLines - 1);
  // Runs to the end of the whole text, not of the wrapped line, so the cut can also show the start
  // of a word that had been wrapped to the next line.
  const QString rest = out.text.mid(last.textStart());
  const int length = fittingPrefix(rest, QFontMetricsF(font), size.width());
  out.tailText = rest.left(length) + kEllipsis;
  out.tail = std::make_unique<QTextLayout>(out.tailText, font);
  option.setWrapMode(QTextOption::NoWrap);
  out.tail->setTextOption(option);
  out.tail->setFormats(cutFormats(formats, last.textStart(), length));
  out.tail->beginLayout();
  QTextLine line = out.tail->createLine();
  line.setLeadingIncluded(true);
  line.setLineWidth(size.width());
  // Takes over the place of the line it stands for, so the same offset serves body and tail when
  // painting.
  line.setPosition(last.position());
  out.tail->endLayout();
  return out;
}

}  // namespace

PinMsgLabel::PinMsgLabel(QWidget* parent) : QWidget(parent) {
  // Clicks go to whatever lies beneath (the bar's invisible button).
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

PinMsgLabel::~PinMsgLabel() = default;

QString PinMsgLabel::text() const {
  return attributed_ ? attributed_->plainText() : text_;
}

void PinMsgLabel::setText(const QString& text) {
  text_ = text;
  attributed_.reset();
  update();
}

void PinMsgLabel::setAttributedText(const RichText& text) {
  attributed_ = text;
  text_.clear();
  update();
}

void PinMsgLabel::setTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

void PinMsgLabel::setTruncatesTail(bool truncates) {
  truncatesTail_ = truncates;
  update();
}

QStringList PinMsgLabel::visibleLines() const {
  const FieldLayout layout = layOut(text(), attributed_, font(), size(), truncatesTail_);
  QStringList lines;
  for (int i = 0; i < layout.keptLines; ++i) {
    if (layout.tail && i == layout.keptLines - 1) {
      lines.append(layout.tailText);
      break;
    }
    const QTextLine line = layout.body->lineAt(i);
    QString piece = layout.text.mid(line.textStart(), line.textLength());
    while (!piece.isEmpty() && (piece.back().isSpace() || isBreak(piece.back()))) piece.chop(1);
    lines.append(piece);
  }
  return lines;
}

void PinMsgLabel::paintEvent(QPaintEvent*) {
  const FieldLayout layout = layOut(text(), attributed_, font(), size(), truncatesTail_);
  if (layout.keptLines == 0) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setPen(textColor_);
  // Text 40 high in a field of 44 starts at 2. Text higher than the field starts at 0, so its top
  // stays visible and the clip cuts the bottom.
  const QPointF offset(0, std::max<qreal>(0, (height() - layout.height) / 2));
  const int bodyLines = layout.tail ? layout.keptLines - 1 : layout.keptLines;
  for (int i = 0; i < bodyLines; ++i) layout.body->lineAt(i).draw(&painter, offset);
  if (layout.tail) layout.tail->lineAt(0).draw(&painter, offset);
}

void PinMsgLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) update();
  QWidget::changeEvent(event);
}
