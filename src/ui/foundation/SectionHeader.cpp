/*
 * Paints a header row from the row rectangle alone: the chevron is placed first, and the title
 * gets the width left of it. The painter's state is saved and restored around the work.
 */
#include "ui/foundation/SectionHeader.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace sectionheader {

QString headerChevronImageName(bool collapsed) {
  return collapsed ? QStringLiteral("icon_chevron_down_secondary_regular_16_light")
                   : QStringLiteral("icon_chevron_up_secondary_regular_16_light");
}

QRect headerChevronRect(const QRect& row) {
  // A row at 0,0 of 200 by 32 puts the chevron at x 200 - 32 = 168 and y (32 - 16) / 2 = 8, which
  // leaves 16 px free to its right.
  return {row.x() + row.width() - kHeaderChevronTrailing, row.y() + (row.height() - kHeaderChevronSide) / 2,
          kHeaderChevronSide, kHeaderChevronSide};
}

void paintSectionHeader(QPainter* painter, const QRect& row, const QString& title, bool collapsed) {
  if (row.height() < 1) return;
  painter->save();
  painter->fillRect(QRect(row.x(), row.y(), row.width(), 1), palette::fieldBorder());
  QFont font = painter->font();
  font.setPixelSize(kHeaderTitlePixelSize);
  font.setBold(false);
  painter->setFont(font);
  painter->setPen(palette::statusText());
  const QRect chevron = headerChevronRect(row);
  // The title stops 8 px before the chevron: in a row 200 wide that is 168 - 8 - 16 = 144 px. A
  // row narrower than 56 px makes this width negative, hence the clamp to 0 when eliding.
  const QRect text(row.x() + kHeaderTitleLeading, row.y(), chevron.left() - 8 - (row.x() + kHeaderTitleLeading),
                   row.height());
  // Section titles come from the language tables and counts: drawn as plain text, elided.
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(title, Qt::ElideRight, std::max(0, text.width())));
  painter->drawImage(chevron, StyleUtil::getImageByName(headerChevronImageName(collapsed)));
  painter->restore();
}

}  // namespace sectionheader
