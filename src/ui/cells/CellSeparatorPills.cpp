#include "ui/cells/CellSeparatorPills.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewShared.h"

namespace cells {

namespace {

// Room left and right of a pill's text, and the pill's reach beyond the text's frame.
constexpr double kTextPadding = 8;
constexpr double kPillReach = 8;

}  // namespace

std::vector<SeparatorPill> separatorPills(const IMTableCellView& cell) {
  std::vector<SeparatorPill> pills;
  if (!cell.topLabel || cell.topLabel->hidden) return pills;
  const QString shown = cell.topLabel->shownText();
  if (shown.isEmpty()) return pills;
  const double height = cell.topLabelHeightConstraint.value_or(0);
  if (height <= 0) return pills;
  const QStringList lines = shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.isEmpty()) return pills;
  const QFontMetricsF metrics(DefaultStyle::withEmojiFallback(systemFont(12)));
  const double cellWidth = cell.frameSize().width();
  // One line fills the band; two share it, the gap between them.
  const double each = lines.size() == 1 ? height : (height - kSeparatorPillGap * (lines.size() - 1)) / lines.size();
  double top = 0;
  for (const QString& line : lines) {
    const double width = std::min(std::ceil(metrics.horizontalAdvance(line)) + kTextPadding, cellWidth - 40);
    const QRectF text((cellWidth - width) / 2, top, width, each);
    pills.push_back({line, text.adjusted(-kPillReach, 0, kPillReach, 0), text});
    top += each + kSeparatorPillGap;
  }
  return pills;
}

void paintSeparatorPills(QPainter& painter, const IMTableCellView& cell) {
  // One mark (the common case, painted with every frame): the label and its pill as laid out.
  if (cell.topLabel && !cell.topLabel->hidden && !cell.topLabel->shownText().contains(QLatin1Char('\n'))) {
    if (cell.topLabel->shownText().isEmpty()) return;
    paintImage(painter, cell.topLabelBGView);
    paintLabel(painter, *cell.topLabel);
    return;
  }
  const std::vector<SeparatorPill> pills = separatorPills(cell);
  for (const SeparatorPill& pill : pills) {
    CellImage background = cell.topLabelBGView;
    background.frame = pill.pill;
    background.cornerRadius = std::min(background.cornerRadius, pill.pill.height() / 2);
    paintImage(painter, background);
    CellLabel label = *cell.topLabel;
    RichText text;
    if (label.attributed) {
      text.font = label.attributed->font;
      text.color = label.attributed->color;
    }
    RichTextRun run;
    run.text = pill.line;
    text.runs.append(run);
    label.attributed = text;
    label.text = pill.line;
    label.frame = pill.text;
    paintLabel(painter, label);
  }
}

}  // namespace cells
