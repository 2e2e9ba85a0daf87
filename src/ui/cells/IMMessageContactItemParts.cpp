/*
 * Lays out and paints wrapped text and draws round avatars. measureWrapped() and paintWrapped()
 * share layOut(), which breaks the text and decides how many lines fit, so equal font, width and
 * options give equal line breaks in both. When text is left over, paintWrapped() draws the kept
 * lines except the last, and hands paintLine() everything from that line's start to be elided.
 * Avatar pictures come from the contact itself or from a shared provider that may deliver them
 * later.
 */
#include "ui/cells/IMMessageContactItemParts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "core/foundation/AvatarInitials.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/DefaultStyle.h"

namespace cardparts {
namespace {

// Describes the lines kept in a QTextLayout owned by the caller. `tops` has one entry for each
// kept line, so its last entry may be read only when keptLines is above 0.
struct Laid {
  QRectF used;
  QList<double> tops;  // the kept lines' tops
  int keptLines = 0;
  bool cut = false;  // text left over after the kept lines
};

QTextOption wrapOption(const QString& text, Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The direction is taken from the text itself, so left alignment is mirrored for a right-to-left
  // text.
  option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  return option;
}

Laid layOut(QTextLayout& layout, const QString& text, const QFont& font, double width, const WrapOptions& options) {
  Laid laid;
  if (text.isEmpty()) return laid;
  QString shown = text;
  // QTextLayout breaks lines at the Unicode line separator, not at '\n'. One character replaces
  // one, so text positions stay the same.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout.setText(shown);
  layout.setFont(DefaultStyle::withEmojiFallback(font));
  layout.setTextOption(wrapOption(text, options.alignment));
  layout.beginLayout();
  double y = 0;
  double used = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    double height = line.height();
    if (options.maxLineHeight > 0) height = std::min(height, options.maxLineHeight);
    // A last line may lose at most half its descent to the bound (as a clipped text field
    // shows it); anything more is left out.
    const double glyphs = std::min(height, line.ascent() + line.descent() / 2);
    // The 0.01 absorbs rounding in a line that fits exactly. With ascent 12, descent 4, height 16
    // and a bound of 30, the first line needs 14 and the second 16 + 14 = 30, so both are kept.
    // Their sum of 32 is then reported as 30.
    if (y + glyphs > options.maxHeight + 0.01) {
      // The rejected line already exists in the layout, so its line count is one above keptLines;
      // callers must loop over keptLines.
      laid.cut = true;
      break;
    }
    // A line shorter than its font keeps its glyphs centred in the height it is given.
    line.setPosition(QPointF(0, y - (line.height() - height) / 2));
    laid.tops.append(y);
    y += height;
    used = std::max(used, line.naturalTextWidth());
    ++laid.keptLines;
  }
  layout.endLayout();
  laid.used = QRectF(0, 0, std::min(used, width), std::min(y, options.maxHeight));
  return laid;
}

}  // namespace

QImage contactAvatarImage(Contact& contact, std::function<void(const QImage&)> arrived) {
  if (contact.isDelete) return contact.avatarImage();
  auto& provider = cells::avatarProvider();
  // Without a provider or a usable key no load is started, and `arrived` never runs.
  if (!provider || !cells::usablePhotoKey(contact.photoKey)) return {};
  return provider(contact.photoKey, [arrived = std::move(arrived)](const QImage& image) {
    if (!image.isNull() && arrived) arrived(image);
  });
}

QString initialsOf(const QString& searchKey) {
  return foundation::personInitials(searchKey);
}

void paintRoundAvatar(QPainter& painter, const cells::CellImage& avatar, const cells::CellInitials& initials,
                      double borderWidth, const QColor& borderColor) {
  // A hidden avatar hides its initials too, since they are drawn inside its frame.
  if (avatar.hidden || avatar.frame.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(avatar.frame);
  painter.setClipPath(circle, Qt::IntersectClip);
  // Visible initials take precedence over a picture, even when both are set.
  if (!initials.hidden) {
    painter.fillPath(circle, initials.color.isValid() ? initials.color : QColor(Qt::gray));
    // A 40 high avatar gives a font size of 18; small ones stop at 8.
    QFont font = DefaultStyle::systemFont(std::max(8, static_cast<int>(avatar.frame.height() * 0.45)));
    painter.setFont(DefaultStyle::withEmojiFallback(font));
    painter.setPen(Qt::white);
    painter.drawText(avatar.frame, Qt::AlignCenter, initials.text);
  } else if (!avatar.image.isNull()) {
    painter.drawImage(avatar.frame, avatar.image);
  }
  // The ring is stroked without the circle clip, which would cut into its smooth outer edge. The
  // restore below brings the caller's clip back.
  painter.setClipping(false);
  if (borderWidth > 0) {
    painter.setPen(QPen(borderColor, borderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so a 2 wide border is moved in by 1 to keep its outer edge on
    // the frame.
    const double inset = borderWidth / 2;
    painter.drawEllipse(avatar.frame.adjusted(inset, inset, -inset, -inset));
  }
  painter.restore();
}

QRectF measureWrapped(const QString& text, const QFont& font, double width, const WrapOptions& options) {
  QTextLayout layout;
  return layOut(layout, text, font, width, options).used;
}

void paintWrapped(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& frame,
                  const WrapOptions& options) {
  if (text.isEmpty() || frame.isEmpty()) return;
  QTextLayout layout;
  WrapOptions bounded = options;
  // The frame's height bounds the text in addition to the caller's own limit.
  bounded.maxHeight = std::min(options.maxHeight, frame.height());
  const Laid laid = layOut(layout, text, font, frame.width(), bounded);
  // A frame too low for even the first line paints nothing; this also guards the read of the last
  // top below.
  if (laid.keptLines == 0) return;
  painter.save();
  painter.setPen(color);
  painter.setClipRect(frame.adjusted(-2, -2, 2, 2), Qt::IntersectClip);
  const int drawn = laid.cut ? laid.keptLines - 1 : laid.keptLines;
  for (int i = 0; i < drawn; ++i) layout.lineAt(i).draw(&painter, frame.topLeft());
  if (laid.cut) {
    // The last kept line shows the rest of the text cut at its tail.
    const QTextLine last = layout.lineAt(laid.keptLines - 1);
    // Takes the text from the last kept line to the very end, not just that line, so the elision
    // has something to cut. Separators become spaces because the result is a single line.
    const QString rest = layout.text().mid(last.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
    const QRectF lineFrame(frame.left(), frame.top() + laid.tops.last(), frame.width(),
                           options.maxLineHeight > 0 ? std::min(last.height(), options.maxLineHeight) : last.height());
    paintLine(painter, rest, font, color, lineFrame, options.alignment);
  }
  painter.restore();
}

void paintLine(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const QRectF& frame,
               Qt::Alignment alignment, std::optional<Qt::LayoutDirection> direction) {
  if (text.isEmpty() || frame.width() <= 0) return;
  painter.save();
  const QFont shownFont = DefaultStyle::withEmojiFallback(font);
  painter.setFont(shownFont);
  painter.setPen(color);
  const QFontMetricsF metrics(shownFont);
  // Elided with the same fallback font it is painted in; other metrics could cut too early or too
  // late.
  const QString shown = metrics.elidedText(text, Qt::ElideRight, frame.width());
  QTextOption option(alignment | Qt::AlignVCenter);
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(direction.value_or(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight));
  // The line keeps its full height even in a frame lower than the font.
  const double height = std::max(frame.height(), metrics.height());
  painter.drawText(QRectF(frame.left(), frame.center().y() - height / 2, frame.width(), height), shown, option);
  painter.restore();
}

}  // namespace cardparts
