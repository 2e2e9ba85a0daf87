#pragma once
// The section header row of a collapsible list (the contact tab, the forward chooser), painted: a
// hairline on top, the title with its count in the status colour and the chevron of the section's
// state (down while closed, up while open), as the collapsible headers of the group lists show them.
#include <QRect>
#include <QString>

class QPainter;

namespace sectionheader {

inline constexpr int kHeaderTitleLeading = 16;
inline constexpr int kHeaderTitlePixelSize = 14;
inline constexpr int kHeaderChevronSide = 16;
inline constexpr int kHeaderChevronTrailing = 32;  // from the row's right edge to the chevron's left

// The picture name of the chevron for a closed or open section.
QString headerChevronImageName(bool collapsed);
// Where the chevron goes in a header row.
QRect headerChevronRect(const QRect& row);
void paintSectionHeader(QPainter* painter, const QRect& row, const QString& title, bool collapsed);

}  // namespace sectionheader
