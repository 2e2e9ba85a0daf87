/*
 * Paints the label's text itself, wrapped and in the vertical middle, in place of QLabel's own
 * drawing; QLabel's alignment and rich text have no effect here. paintEvent() passes the widget's
 * rectangle to drawInteriorWithFrame(), which takes its target from titleRectForBounds() and lays
 * the text out again to draw it. The measuring and the drawing layout share font() and
 * wrappingOption(); if they differed, the measured height would no longer suit the drawn lines.
 */
#include "ui/foundation/VerticallyCenteredTextFieldCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "ui/foundation/StackedLines.h"

namespace {

QTextOption wrappingOption() {
  QTextOption option;
  // A word wider than the line is broken inside, so no line runs past the width.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

}  // namespace

VerticallyCenteredTextFieldCell::VerticallyCenteredTextFieldCell(QWidget* parent) : QLabel(parent) {}

VerticallyCenteredTextFieldCell::~VerticallyCenteredTextFieldCell() = default;

void VerticallyCenteredTextFieldCell::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

void VerticallyCenteredTextFieldCell::setBackgroundStyle(BackgroundStyle style) {
  if (backgroundStyle_ == style) return;
  backgroundStyle_ = style;
  update();
}

QRectF VerticallyCenteredTextFieldCell::plainTitleRect(const QRectF& bounds) const {
  const QMargins m = contentsMargins();
  const int extra = margin();
  return bounds.adjusted(m.left() + extra, m.top() + extra, -(m.right() + extra), -(m.bottom() + extra));
}

double VerticallyCenteredTextFieldCell::textHeight(double width) const {
  const QString content = text();
  if (content.isEmpty()) return 0;
  QTextLayout layout(content, font());
  layout.setTextOption(wrappingOption());
  // Margins can exceed a narrow control, hence the floor of 0 on the width. Rounding up leaves
  // room for fractional line heights: 33.6 becomes 34.
  return std::ceil(stackedlines::stack(layout, std::max(0.0, width), false).height);
}

QRectF VerticallyCenteredTextFieldCell::titleRectForBounds(const QRectF& bounds) const {
  QRectF title = plainTitleRect(bounds);
  const double h = textHeight(title.width());
  // The middle is taken from the full bounds, not from the area inside the margins. With bounds 40
  // high, no margins and text 16 high, the top lands at 12.
  if (h < title.height()) {
    title.moveTop(bounds.top() + (bounds.height() - h) / 2);
    title.setHeight(h);
  }
  return title;
}

void VerticallyCenteredTextFieldCell::drawInteriorWithFrame(const QRectF& frame, QPainter& painter) const {
  const QString content = text();
  if (content.isEmpty()) return;
  const QRectF title = titleRectForBounds(frame);
  const QColor color = (highlighted_ && backgroundStyle_ == BackgroundStyle::Emphasized)
                           ? QColor(Qt::white)
                           : palette().color(foregroundRole());

  QTextLayout layout(content, font());
  layout.setTextOption(wrappingOption());
  layout.beginLayout();
  QList<QTextLine> visible;
  double y = 0;
  bool truncated = false;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(title.width());
    // The first line always shows; later ones only when they fit whole.
    if (!visible.isEmpty() && y + line.height() > title.height()) {
      truncated = true;
      break;
    }
    line.setPosition(QPointF(0, y));
    y += line.height();
    visible.append(line);
  }
  layout.endLayout();

  painter.save();
  painter.setPen(color);
  painter.setFont(font());
  // The first line is kept even when it is taller than the title, so the clip keeps it inside.
  painter.setClipRect(title);
  for (int i = 0; i < visible.size(); ++i) {
    const QTextLine& line = visible.at(i);
    const QPointF origin = title.topLeft() + line.position();
    if (truncated && i == visible.size() - 1) {
      // The rest of the text goes behind an ellipsis on the last visible line.
      const QString rest = content.mid(line.textStart());
      // simplified() turns line breaks into spaces, so the remaining text can be elided as one
      // line.
      const QString elided = QFontMetricsF(font()).elidedText(rest.simplified(), Qt::ElideRight, title.width());
      painter.drawText(QRectF(origin, QSizeF(title.width(), line.height())), Qt::AlignLeft | Qt::AlignTop, elided);
    } else {
      line.draw(&painter, title.topLeft());
    }
  }
  painter.restore();
}

void VerticallyCenteredTextFieldCell::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawInteriorWithFrame(QRectF(rect()), painter);
}
