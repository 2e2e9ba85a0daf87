/*
 * Paints a tool bar button as a picture with a short title beneath it. The title is broken into
 * lines again at each paint, from the current width, so a resized button needs no stored layout.
 * Measuring and painting take the font from the same helper, so lines that were measured to fit
 * also fit when drawn.
 */
#include "ui/calls/BVCallToolButton.h"

#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kMaxTitleLines = 2;

QFont titleFontOf(const BVCallToolButton& button) {
  const auto& attributed = button.attributedTitle();
  return attributed && attributed->font ? *attributed->font : button.font();
}

}  // namespace

BVCallToolButton::BVCallToolButton(QWidget* parent) : CursorButton(parent) {
  setFlat(true);
  setFocusPolicy(Qt::NoFocus);
  setIconSize(QSize(kImageSide, kImageSide));
}

QStringList BVCallToolButton::titleLines() const {
  const auto& attributed = attributedTitle();
  const QString text = attributed ? attributed->text : this->text();
  if (text.isEmpty()) return {};
  const QFont font = titleFontOf(*this);
  const QFontMetrics metrics(font);
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The line has no text range until it gets a width, so this comes before textStart() and
    // textLength() are read.
    line.setLineWidth(width());
    // With a limit of two, this is true once one line is stored: the second takes everything from
    // its start to the end of the text.
    if (lines.size() == kMaxTitleLines - 1) {
      // The last line takes the rest, elided.
      lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width());
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

void BVCallToolButton::drawRect(QPainter& painter) {
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  if (!icon().isNull()) {
    const QPixmap image = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
    // The pixmap may hold more pixels than it covers, 112 for a side of 56 at a ratio of 2, so
    // centring uses the logical size.
    const QSize side = image.deviceIndependentSize().toSize();
    painter.drawPixmap(QPoint((width() - side.width()) / 2, 0), image);
  }
  const QStringList lines = titleLines();
  if (lines.isEmpty()) return;
  const auto& attributed = attributedTitle();
  const QFont font = titleFontOf(*this);
  painter.save();
  painter.setFont(font);
  painter.setPen(attributed && attributed->foregroundColor ? *attributed->foregroundColor : QColor(Qt::white));
  const QFontMetrics metrics(font);
  // Counted from the icon size, not from the picture drawn: titles start at 56 + 6 = 62 even
  // without an icon and so line up across a bar.
  int y = iconSize().height() + kTitleSpacing;
  for (const QString& line : lines) {
    painter.drawText(QRect(0, y, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     line);
    y += metrics.height();
  }
  painter.restore();
}
