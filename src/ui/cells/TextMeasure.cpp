/*
 * Computes the outer size of a text at a maximum width from two parts: the text's own laid-out
 * size and the horizontal extras of its container. metricsOf or paintedTextView supplies the
 * extras; the measures lay the text out, round its size up and add them. Text fields go through
 * wrappedTextSize, text views through PlainTextLayout or RichTextLayout. maxWidth is the room for
 * the text alone, so a result can be wider than it by the extras. heightForTextView stands apart
 * and reads the height from a live widget's document.
 */
#include "ui/cells/TextMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>

#include "ui/cells/PlainTextLayout.h"
#include "ui/cells/RichTextLayout.h"

namespace textmeasure {
namespace {

constexpr double kMinimumHeight = 17;

// Rounds before adding the extras, so fractional insets stay fractional in the result. With extras
// of 10, a used size of 100.2 x 14.3 gives 111 x 17: the width is 101 + 10, and the height 15 is
// raised to the minimum.
QSizeF finish(double usedWidth, double usedHeight, double extraWidth) {
  return {std::ceil(usedWidth) + extraWidth, std::max(std::ceil(usedHeight), kMinimumHeight)};
}

double viewExtraWidth(const ContainerMetrics& view) {
  return view.leftInset + view.rightInset + 2 * view.lineFragmentPadding + view.containerInsetWidth;
}

// A template because QTextEdit and QPlainTextEdit share no base class that offers document().
template <typename Edit>
ContainerMetrics textViewMetrics(const Edit* edit) {
  ContainerMetrics m;
  m.kind = ContainerMetrics::Kind::TextView;
  // The contents margins (a frame sets them to its width) stand between the widget's edge and
  // its viewport; the viewport has no inset of its own (the document margin is the padding).
  const QMargins contents = edit->contentsMargins();
  m.leftInset = contents.left();
  m.rightInset = contents.right();
  m.lineFragmentPadding = edit->document()->documentMargin();
  return m;
}

}  // namespace

ContainerMetrics metricsOf(const QWidget* container) {
  ContainerMetrics m;
  if (const auto* line = qobject_cast<const QLineEdit*>(container)) {
    m.kind = ContainerMetrics::Kind::TextField;
    m.leftInset = line->contentsMargins().left() + line->textMargins().left();
    m.rightInset = line->contentsMargins().right() + line->textMargins().right();
  } else if (const auto* label = qobject_cast<const QLabel*>(container)) {
    m.kind = ContainerMetrics::Kind::TextField;
    // QLabel's margin() applies on every side, so it counts once left and once right: contents
    // margins of 2 and a margin of 3 give insets of 5 each.
    m.leftInset = label->contentsMargins().left() + label->margin();
    m.rightInset = label->contentsMargins().right() + label->margin();
  } else if (const auto* edit = qobject_cast<const QTextEdit*>(container)) {
    m = textViewMetrics(edit);
  } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(container)) {
    m = textViewMetrics(plain);
  }
  return m;
}

ContainerMetrics paintedTextView() {
  ContainerMetrics m;
  m.kind = ContainerMetrics::Kind::TextView;
  m.lineFragmentPadding = 5;
  return m;
}

QTextOption wrappingOption(Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

QSizeF wrappedTextSize(const QString& text, const QFont& font, double maxWidth) {
  if (text.isEmpty()) return {0, 0};
  // As drawText lays a wrapped text out: line breaks as line separators, lines on whole pixels
  // one leading apart.
  QString shown = text;
  // Each replacement is one character for one, so the length stays the same. QTextLayout does not
  // break a line at "\n", only at the line separator.
  for (QChar& c : shown) {
    if (c == u'\r') c = u' ';
    if (c == u'\n') c = QChar::LineSeparator;
  }
  QTextLayout layout(shown, font);
  layout.setTextOption(wrappingOption(Qt::AlignLeft | Qt::AlignTop));
  const double leading = QFontMetricsF(font).leading();
  const double lineWidth = std::max(maxWidth, 0.0);
  double height = -leading;
  double width = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    width = std::max(width, line.naturalTextWidth());
  }
  layout.endLayout();
  return {width, std::max(height, 0.0)};
}

QSizeF textFieldMeasure(const QString& text, const QFont& font, double maxWidth, const ContainerMetrics& field) {
  const QSizeF size = wrappedTextSize(text, font, maxWidth);
  const double w = std::ceil(size.width());
  const double h = std::ceil(size.height());
  return {w + field.leftInset + field.rightInset, std::max(h, kMinimumHeight)};
}

QSizeF textViewMeasure(const QString& text, const QFont& font, double maxWidth, const ContainerMetrics& view) {
  return textViewMeasure(PlainTextLayout(text, font, maxWidth), text.isEmpty(), view);
}

QSizeF textViewMeasure(const PlainTextLayout& layout, bool empty, const ContainerMetrics& view) {
  // An empty text counts as 0 x 0 whatever height its layout reports; finish then still gives the
  // extras as width and 17 as height.
  const QSizeF used = empty ? QSizeF(0, 0) : layout.usedSize();
  return finish(used.width(), used.height(), viewExtraWidth(view));
}

QSizeF attrTextViewMeasure(const RichText& text, const QFont& defaultFont, double maxWidth,
                           const ContainerMetrics& view) {
  const RichTextLayout layout(text, defaultFont, QColor(), maxWidth);
  return finish(layout.usedSize().width(), layout.usedSize().height(), viewExtraWidth(view));
}

QSizeF attrTextViewMeasure(const RichTextLayout& layout, const ContainerMetrics& view) {
  return finish(layout.usedSize().width(), layout.usedSize().height(), viewExtraWidth(view));
}

double heightForTextView(QTextEdit* view) {
  if (!view || !view->document() || !view->document()->documentLayout()) return 0;
  QTextDocument* doc = view->document();
  // Asking for the last block's frame lays the whole document out first.
  const QRectF last = doc->documentLayout()->blockBoundingRect(doc->lastBlock());
  // Block rectangles are in document coordinates, which start above the top margin. With a margin
  // of 4 and a last block ending at 64, the height is 60.
  return std::max(0.0, last.bottom() - doc->documentMargin());
}

double heightForTextView(QPlainTextEdit* view) {
  if (!view || !view->document()) return 0;
  QTextDocument* doc = view->document();
  auto* layout = doc->documentLayout();
  if (!layout) return 0;
  double h = 0;
  // The plain text layout gives each block's rectangle from its own origin, not its place in the
  // document, so the heights are summed. The cost grows with the number of blocks.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) h += layout->blockBoundingRect(b).height();
  return h;
}

}  // namespace textmeasure
