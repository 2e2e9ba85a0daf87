/*
 * Draws labels, images and styled text from plain part values, and hands out named images from
 * caches. paintLabel passes styled labels to paintRichText and draws plain ones through DrawnText,
 * while paintImage uses clipRounded for its corners. The paint functions restore the painter they
 * are given, but clipRounded leaves the clip narrowed for its caller to undo. The image caches are
 * static, take no lock and keep each entry for the life of the process.
 */
#include "ui/cells/IMTableCellViewParts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "ui/cells/DrawnText.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {
namespace {

// One laid-out line of styled text. runs and pieces run in parallel, with an empty piece for an
// attachment; the pointers refer to the caller's text and are valid only while it is being
// painted.
struct Line {
  QList<const RichTextRun*> runs;
  QList<QString> pieces;  // the run's text on this line
  double width = 0;
  double ascent = 0;
  double descent = 0;
};

// The flags can only add a style: a run without bold stays bold if its own or the base font is
// bold.
QFont runFont(const RichTextRun& run, const QFont& base) {
  QFont font = run.font.value_or(base);
  if (run.bold) font.setBold(true);
  if (run.italic) font.setItalic(true);
  if (run.underline) font.setUnderline(true);
  if (run.strikeOut) font.setStrikeOut(true);
  return DefaultStyle::withEmojiFallback(font);
}

}  // namespace

void paintLabel(QPainter& painter, const CellLabel& label) {
  if (label.hidden || label.frame.isEmpty()) return;
  if (label.attributed) {
    paintRichText(painter, *label.attributed, label.frame, label.alignment, label.font, label.textColor);
    return;
  }
  if (label.text.isEmpty()) return;
  painter.save();
  const QFont font = DefaultStyle::withEmojiFallback(label.font);
  painter.setFont(font);
  painter.setPen(label.textColor.isValid() ? label.textColor : QColor(Qt::black));
  // Absolute: a right-to-left name stays where the layout put it (next to its bubble).
  QTextOption option(label.alignment | Qt::AlignAbsolute);
  option.setWrapMode(label.wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  // Right-to-left texts keep their own direction; the alignment stays the layout's.
  option.setTextDirection(label.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  QString shown = label.text;
  if (!label.wraps) {
    CellLabel::Elided& cut = label.elided;
    // Compared with the painter's font rather than the label's, because the painter resolves the
    // font it is given against its device. The initial width of -1 matches no frame, so the first
    // paint measures.
    if (cut.width != label.frame.width() || cut.text != label.text || cut.font != painter.font()) {
      const QFontMetricsF metrics(painter.font());
      cut = {label.text, painter.font(), label.frame.width(),
             metrics.elidedText(label.text, Qt::ElideRight, label.frame.width())};
    }
    shown = cut.shown;
  }
  // Kept laid out: the rows on screen paint the same labels every frame.
  DrawnText::draw(painter, label.frame, shown, font, option);
  painter.restore();
}

void clipRounded(QPainter& painter, const QRectF& frame, double radius) {
  QPainterPath path;
  path.addRoundedRect(frame, radius, radius);
  painter.setClipPath(path, Qt::IntersectClip);
}

void paintImage(QPainter& painter, const CellImage& image) {
  if (image.hidden || image.frame.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Clipping comes first so that both the background and the picture get the rounded corners.
  if (image.cornerRadius > 0) cells::clipRounded(painter, image.frame, image.cornerRadius);
  if (image.background.isValid()) painter.fillRect(image.frame, image.background);
  // The picture is stretched to the frame; keeping its proportions is up to whoever sets the
  // frame.
  if (!image.image.isNull()) painter.drawImage(image.frame, image.image);
  painter.restore();
}

void paintRichText(QPainter& painter, const RichText& text, const QRectF& frame, Qt::Alignment alignment,
                   const QFont& font, const QColor& color) {
  const QFont baseFont = text.font.value_or(font);
  const QColor baseColor = text.color.value_or(color.isValid() ? color : QColor(Qt::black));
  // Lines break at paragraph breaks and line feeds; labels of the cell are short.
  QList<Line> lines(1);
  for (const auto& run : text.runs) {
    const QFont f = runFont(run, baseFont);
    const QFontMetricsF metrics(f);
    auto addPiece = [&](const QString& piece) {
      Line& line = lines.last();
      line.runs.append(&run);
      line.pieces.append(piece);
      line.ascent = std::max(line.ascent, metrics.ascent());
      line.descent = std::max(line.descent, metrics.descent());
      if (run.isAttachment()) {
        line.width += run.attachmentBounds.width();
        // Attachment bounds are relative to the baseline with y growing downwards: a top of -12
        // and a height of 16 ask for an ascent of 12 and a descent of 4. The run's font still sets
        // the minimum for both.
        line.ascent = std::max(line.ascent, -run.attachmentBounds.top());
        line.descent = std::max(line.descent, run.attachmentBounds.bottom());
      } else {
        line.width += metrics.horizontalAdvance(piece);
      }
    };
    if (run.isAttachment()) {
      addPiece(QString());
    } else {
      // Two line feeds in a row give an empty part: "a", blank, "b" become three lines, the middle
      // one without pieces. Its height is filled in from the base font below.
      const QStringList parts = run.text.split(QLatin1Char('\n'));
      for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) lines.append(Line());
        if (!parts[i].isEmpty()) addPiece(parts[i]);
      }
    }
    if (run.paragraphBreak) lines.append(Line());
  }
  for (auto& line : lines) {
    if (line.ascent == 0) {
      const QFontMetricsF metrics(baseFont);
      line.ascent = metrics.ascent();
      line.descent = metrics.descent();
    }
  }
  double total = 0;
  for (const auto& line : lines) total += line.ascent + line.descent;
  double y = frame.top();
  // Two lines of 15 in a frame 40 high start 5 below its top. Text taller than the frame gives a
  // negative offset and sticks out equally above and below. With neither flag set the text starts
  // at the top.
  if (alignment & Qt::AlignVCenter) y = frame.top() + (frame.height() - total) / 2;
  if (alignment & Qt::AlignBottom) y = frame.bottom() - total;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const auto& line : lines) {
    double x = frame.left();
    if (alignment & Qt::AlignHCenter) x = frame.left() + (frame.width() - line.width) / 2;
    if (alignment & Qt::AlignRight) x = frame.right() - line.width;
    // Runs of different sizes share this baseline, which the tallest ascent of the line decides.
    const double baseline = y + line.ascent;
    for (int i = 0; i < line.runs.size(); ++i) {
      const RichTextRun& run = *line.runs[i];
      if (run.isAttachment()) {
        const QRectF target = run.attachmentBounds.translated(x, baseline);
        painter.drawImage(target, run.attachment);
        x += run.attachmentBounds.width();
        continue;
      }
      const QFont f = runFont(run, baseFont);
      painter.setFont(f);
      painter.setPen(run.color.value_or(baseColor));
      painter.drawText(QPointF(x, baseline), line.pieces[i]);
      // Measured as in the first pass, so the pieces add up to the line width that the alignment
      // used.
      x += QFontMetricsF(f).horizontalAdvance(line.pieces[i]);
    }
    y += line.ascent + line.descent;
  }
  painter.restore();
}

// The reference points into the hash, and a later insert may move its entries: copy the image
// instead of holding on to the reference. A null result is kept as well, so a name that failed to
// load is not tried again.
const QImage& cellImageNamed(const QString& name) {
  static QHash<QString, QImage> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.insert(name, StyleUtil::getImageByName(name));
  return it.value();
}

const QImage& cellImageNamed(const QString& name, const QColor& tint) {
  if (!tint.isValid()) return cellImageNamed(name);
  static QHash<QString, QImage> cache;
  // The alpha is part of the key, so tints differing only in opacity stay apart. Opaque red gives
  // the name followed by "##ffff0000", as QColor's own text starts with a hash sign too.
  const QString key = name + QLatin1Char('#') + tint.name(QColor::HexArgb);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.insert(key, StyleUtil::getImageByName(name, tint));
  return it.value();
}

}  // namespace cells
