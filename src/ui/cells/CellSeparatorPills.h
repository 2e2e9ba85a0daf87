#pragma once
// The separator above a row's bubble: the day and the "unread messages" mark, each on its own
// pill (two marks never read as one), the pills stacked with a gap when both show.
#include <QRectF>
#include <QString>
#include <vector>

class IMTableCellView;
class QPainter;

namespace cells {

struct SeparatorPill {
  QString line;
  QRectF pill;  // in the cell's coordinates
  QRectF text;
};

// Gap between the day's pill and the unread mark's pill.
inline constexpr double kSeparatorPillGap = 4;

// The pills of the cell's separator as laid out (none without a separator).
std::vector<SeparatorPill> separatorPills(const IMTableCellView& cell);
void paintSeparatorPills(QPainter& painter, const IMTableCellView& cell);

}  // namespace cells
