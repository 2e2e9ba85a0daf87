// Painting a notification row: background (hover, selection), avatar or initials disc, small
// icon, the sentence on up to two lines, the age and place line, the unread dot.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/notifications/NotificationListCell.h"

namespace {

constexpr int kLeading = 16;
constexpr int kTextLeading = 12;
constexpr int kDotSize = 8;
constexpr int kDotTrailing = 14;
constexpr int kTextTrailing = 34;
constexpr qreal kTopLineHeight = 20;
constexpr qreal kBottomLineHeight = 16;
constexpr qreal kLineGap = 4;
constexpr qreal kPlaceGap = 12;

// The sentence reads in the interface's direction whatever script the name it starts with is in.
QTextOption sentenceOption() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(QGuiApplication::layoutDirection());
  return option;
}

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

void drawCircleImage(QPainter& painter, const QRectF& box, const QImage& image) {
  QPainterPath clip;
  clip.addEllipse(box);
  painter.save();
  painter.setClipPath(clip, Qt::IntersectClip);
  painter.drawImage(box, image);
  painter.restore();
}

QString flattened(const QString& text) {
  QString flat = text;
  flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  return flat;
}

// The bold ranges that reach into text from `start` on, moved to start there.
QList<QTextLayout::FormatRange> rangesFrom(const QList<QTextLayout::FormatRange>& formats, int start) {
  QList<QTextLayout::FormatRange> shifted;
  for (QTextLayout::FormatRange range : formats) {
    const int end = range.start + range.length;
    if (end <= start) continue;
    range.start = std::max(0, range.start - start);
    range.length = end - start - range.start;
    shifted.append(range);
  }
  return shifted;
}

// Lays the text out in lines of the width, at most maxLines + 1 of them (one more tells that the
// text goes on); answers how many were made.
int layOut(QTextLayout& layout, qreal width, int maxLines) {
  layout.setTextOption(sentenceOption());
  layout.beginLayout();
  int count = 0;
  while (count <= maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    line.setPosition(QPointF(0, count * kTopLineHeight));
    ++count;
  }
  layout.endLayout();
  return count;
}

// The longest start of `rest` that, with an ellipsis, fits on one line in its formats.
QString elidedLine(const QString& rest, const QList<QTextLayout::FormatRange>& formats, const QFont& font,
                   qreal width) {
  const auto fits = [&](const QString& candidate) {
    QTextLayout layout(candidate, font);
    layout.setFormats(formats);
    return layOut(layout, width, 1) == 1 && layout.lineAt(0).naturalTextWidth() <= width;
  };
  if (fits(rest)) return rest;
  int low = 0;
  int high = int(rest.size());
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (fits(rest.left(mid) + QChar(0x2026))) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // Never split a surrogate pair.
  if (low > 0 && rest.at(low - 1).isHighSurrogate()) --low;
  return rest.left(low).trimmed() + QChar(0x2026);
}

// How many lines the sentence takes, at most maxLines.
int sentenceLines(const QString& text, const QList<QTextLayout::FormatRange>& formats, const QFont& font, qreal width,
                  int maxLines) {
  if (text.isEmpty()) return 0;
  QTextLayout layout(flattened(text), font);
  layout.setFormats(formats);
  return std::min(layOut(layout, width, maxLines), maxLines);
}

// The sentence in the width; past the last line the text is cut, the last line ending in an
// ellipsis.
void drawSentence(QPainter& painter, const QString& text, const QList<QTextLayout::FormatRange>& formats,
                  const QFont& font, const QColor& color, const QPointF& origin, qreal width, int maxLines) {
  const QString flat = flattened(text);
  QTextLayout layout(flat, font);
  layout.setFormats(formats);
  const int count = layOut(layout, width, maxLines);
  painter.setPen(color);
  if (count <= maxLines) {
    layout.draw(&painter, origin);
    return;
  }
  for (int i = 0; i < maxLines - 1; ++i) layout.lineAt(i).draw(&painter, origin);
  const int start = layout.lineAt(maxLines - 1).textStart();
  const QList<QTextLayout::FormatRange> shifted = rangesFrom(formats, start);
  QTextLayout last(elidedLine(flat.mid(start), shifted, font, width), font);
  last.setFormats(shifted);
  layOut(last, width, 1);
  last.lineAt(0).draw(&painter, origin + QPointF(0, (maxLines - 1) * kTopLineHeight));
}

}  // namespace

void NotificationListCell::paint(QPainter* painter, const QRect& rect, bool hovered, bool selected,
                                 const QImage& gifFrame) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipRect(rect);
  painter->fillRect(rect, hex(kRowColor));
  if (hovered) painter->fillRect(rect, hex(kHoverColor));
  if (selected) painter->fillRect(rect, hex(kSelectionColor));

  const QRectF avatar(rect.left() + kLeading, rect.top() + (rect.height() - kAvatarSize) / 2.0, kAvatarSize,
                      kAvatarSize);
  if (!avatarImage_.isNull()) drawCircleImage(*painter, avatar, avatarImage_);
  if (!nameAvatarHidden_) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(initialsColor_);
    painter->drawEllipse(avatar);
    painter->setPen(Qt::white);
    painter->setFont(DefaultStyle::systemFont(initialsText_.size() > 1 ? 16 : 20));
    painter->drawText(avatar, Qt::AlignCenter, initialsText_);
  }

  // The small icon sits on the avatar's lower right corner, on a white ring.
  QImage icon = gifFrame;
  if (icon.isNull() && !smallIconName_.isEmpty()) icon = StyleUtil::getImageByName(smallIconName_);
  if (!icon.isNull()) {
    const QRectF box(avatar.right() - kSmallIconSize + 4, avatar.bottom() - kSmallIconSize + 4, kSmallIconSize,
                     kSmallIconSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(box.adjusted(-1.5, -1.5, 1.5, 1.5));
    painter->drawImage(box, icon);
  }

  const qreal left = avatar.right() + kTextLeading;
  const qreal width = rect.right() + 1 - kTextTrailing - left;
  const QFont plain = DefaultStyle::systemFont(15);
  const QFont bold = DefaultStyle::systemFont(15, true);
  const QFont& topFont = topStyled_ ? plain : bold;
  const int lines = sentenceLines(topText_, topFormats_, topFont, width, kMaxTopLines);
  const qreal height = lines * kTopLineHeight + (lines > 0 ? kLineGap : 0) + kBottomLineHeight;
  const qreal top = rect.top() + (rect.height() - height) / 2.0;
  if (lines > 0) {
    drawSentence(*painter, topText_, topFormats_, topFont, hex(kTopColor), QPointF(left, top), width, kMaxTopLines);
  }

  const QFont small = DefaultStyle::systemFont(12);
  const QFontMetricsF metrics(small);
  const qreal bottom = top + lines * kTopLineHeight + (lines > 0 ? kLineGap : 0);
  painter->setFont(small);
  painter->setPen(hex(kBottomColor));
  const qreal ageWidth = std::min(width, metrics.horizontalAdvance(bottomLeftText_));
  painter->drawText(QRectF(left, bottom, ageWidth + 1, kBottomLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    bottomLeftText_);
  if (!bottomRightHidden_ && !bottomRightText_.isEmpty()) {
    const qreal placeWidth = width - ageWidth - kPlaceGap;
    const QString place = metrics.elidedText(bottomRightText_, Qt::ElideRight, placeWidth);
    painter->drawText(QRectF(left + ageWidth + kPlaceGap, bottom, placeWidth, kBottomLineHeight),
                      Qt::AlignRight | Qt::AlignVCenter, place);
  }

  if (!unreadDotHidden_) {
    const QRectF dot(rect.right() + 1 - kDotTrailing - kDotSize, rect.top() + (rect.height() - kDotSize) / 2.0,
                     kDotSize, kDotSize);
    const QList<QColor> colors = StyleUtil::getGradientColorArray();
    QLinearGradient gradient(dot.bottomLeft(), dot.topRight());
    if (!colors.isEmpty()) {
      gradient.setColorAt(0, colors.first());
      gradient.setColorAt(1, colors.last());
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(dot);
  }
  painter->restore();
}
