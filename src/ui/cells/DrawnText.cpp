#include "ui/cells/DrawnText.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QTextLine>
#include <cmath>

namespace {

// Compared field by field: writing the numbers out as text was a good part of a label's paint.
struct Key {
  QString text;
  QString font;  // emojistandin::fontKey's, shared
  double width = 0;
  double height = 0;
  int alignment = 0;
  int wrapMode = 0;
  int direction = 0;
  int flags = 0;
  double tabStop = 0;
  bool wraps = false;

  bool operator==(const Key& o) const {
    return width == o.width && height == o.height && alignment == o.alignment && wrapMode == o.wrapMode &&
           direction == o.direction && flags == o.flags && tabStop == o.tabStop && wraps == o.wraps && text == o.text &&
           font == o.font;
  }
};

size_t qHash(const Key& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.font, k.width, k.height, k.alignment, k.wrapMode, k.direction, k.flags, k.tabStop,
                    k.wraps);
}

QCache<Key, DrawnText>& texts() {
  // A few labels a row (name, time, quote), for the rows on screen and those scrolled past lately.
  static QCache<Key, DrawnText> cache(1024);
  return cache;
}

int& madeCount() {
  static int made = 0;
  return made;
}

// As the painter reads an alignment: leading/trailing made left/right for the direction.
int visualAlignment(Qt::LayoutDirection direction, int alignment) {
  if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
  if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
    if (direction == Qt::RightToLeft) alignment ^= (Qt::AlignLeft | Qt::AlignRight);
    alignment |= Qt::AlignAbsolute;
  }
  return alignment;
}

}  // namespace

DrawnText::DrawnText(const QString& text, const QFont& font, const QSizeF& size, const QTextOption& option, bool wraps)
    : text_(text), font_(font), option_(option), wraps_(wraps) {
  const Qt::LayoutDirection direction = option.textDirection();
  const int align = visualAlignment(direction, option.alignment().toInt());
  QString shown = text;
  for (QChar& c : shown) {
    if (c == u'\r') c = u' ';
    if (c == u'\n') c = QChar::LineSeparator;
  }
  // A right-aligned line of right-to-left text is moved by its trailing spaces, which only the
  // painter's own engine measures.
  const bool mayBeRightToLeft = direction == Qt::RightToLeft || (direction != Qt::LeftToRight && shown.isRightToLeft());
  direct_ = shown.isEmpty() || shown.contains(u'\t') || shown.contains(u'\x9c') ||
            ((align & Qt::AlignRight) && mayBeRightToLeft);
  if (direct_) return;

  QTextOption laid = option;
  laid.setTextDirection(direction);
  // Alignment is applied per line below, as the painter does.
  laid.setAlignment((align & Qt::AlignJustify) ? Qt::AlignJustify : Qt::AlignLeft);
  layout_.setText(shown);
  layout_.setFont(font);
  layout_.setTextOption(laid);
  layout_.setCacheEnabled(true);
  // A right-to-left paragraph misplaced the pictures of its emoji as message texts do not meet
  // it: left-to-right texts only.
  emoji_.setFormats(layout_, {}, direction != Qt::RightToLeft && !LayoutStandIns::holdsRightToLeft(shown));

  const double lineWidth = wraps ? std::max(0.0, size.width()) : double(0x01000000);
  const double leading = QFontMetricsF(font).leading();
  double height = -leading;
  double width = 0;
  layout_.beginLayout();
  for (;;) {
    QTextLine line = layout_.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    height += leading;
    // Lines on whole pixels, as the painter places them.
    height = std::ceil(height);
    line.setPosition(QPointF(0., height));
    height += line.ascent() + line.descent();
    width = std::max(width, line.naturalTextWidth());
    // Lines below the rectangle are not laid out.
    if (height >= size.height()) break;
  }
  layout_.endLayout();
  emoji_.place(layout_);

  if (align & Qt::AlignBottom)
    top_ = size.height() - height;
  else if (align & Qt::AlignVCenter)
    top_ = (size.height() - height) / 2;
  if (align & Qt::AlignRight)
    left_ = size.width() - width;
  else if (align & Qt::AlignHCenter)
    left_ = (size.width() - width) / 2;
  width_ = width;
  height_ = height;
  // Clipped stand-ins were painted apart from the shaped emoji where the text overflows its
  // rectangle: such a text is drawn by drawText.
  if (!emoji_.isEmpty() && !QRectF(QPointF(), size).contains(QRectF(left_, top_, width_, height_))) {
    direct_ = true;
    return;
  }
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const double advance = layout_.lineAt(i).horizontalAdvance();
    double x = 0;
    if (align & Qt::AlignRight)
      x = size.width() - advance;
    else if (align & Qt::AlignHCenter)
      x = (size.width() - advance) / 2;
    lineLefts_.push_back(x);
  }
}

void DrawnText::paint(QPainter& painter, const QRectF& rect) const {
  if (direct_) {
    if (text_.isEmpty()) return;
    painter.save();
    painter.setFont(font_);
    if (wraps_ || option_.wrapMode() == QTextOption::NoWrap) {
      painter.drawText(rect, text_, option_);
    } else {
      // Laid out from flags without Qt::TextWordWrap: drawText's default option, no wrapping.
      painter.drawText(rect, option_.alignment().toInt(), text_);
    }
    painter.restore();
    return;
  }
  const QRectF bounds(rect.x() + left_, rect.y() + top_, width_, height_);
  const bool clip = !rect.contains(bounds);
  if (clip) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
  }
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const QPointF origin(rect.x() + lineLefts_[size_t(i)], rect.y() + top_);
    layout_.lineAt(i).draw(&painter, origin);
    emoji_.paintLine(painter, i, origin);
  }
  if (clip) painter.restore();
}

const DrawnText& DrawnText::cached(const QString& text, const QFont& font, const QSizeF& size,
                                   const QTextOption& option, bool wraps) {
  const Key key{text,
                emojistandin::fontKey(font),
                size.width(),
                size.height(),
                int(option.alignment().toInt()),
                int(option.wrapMode()),
                int(option.textDirection()),
                int(option.flags().toInt()),
                option.tabStopDistance(),
                wraps};
  if (const DrawnText* found = texts().object(key)) return *found;
  ++madeCount();
  auto* laid = new DrawnText(text, font, size, option, wraps);
  texts().insert(key, laid);
  return *laid;
}

void DrawnText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                     const QTextOption& option) {
  if (text.isEmpty()) return;
  cached(text, font, rect.size(), option, option.wrapMode() != QTextOption::NoWrap).paint(painter, rect);
}

void DrawnText::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font) {
  if (text.isEmpty()) return;
  QString shown = text;
  if (flags & Qt::TextSingleLine) shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // drawText's default option, in the painter's direction.
  QTextOption option(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
  option.setTextDirection(painter.layoutDirection());
  cached(shown, font, rect.size(), option, (flags & Qt::TextWordWrap) != 0).paint(painter, rect);
}

int DrawnText::made() {
  return madeCount();
}
