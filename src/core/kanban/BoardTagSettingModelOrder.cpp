// BoardTagUtility: the display order of labels.
#include "core/kanban/BoardTagSettingModelOrder.h"

#include <algorithm>

int BoardTagUtility::positionOfColor(int color) {
  const auto found = std::find(kColorOrder.cbegin(), kColorOrder.cend(), color);
  return found == kColorOrder.cend() ? -1 : static_cast<int>(found - kColorOrder.cbegin());
}

QList<BoardTagPtr> BoardTagUtility::resortListWithList(const QList<BoardTagPtr>& list) {
  // One group per display position; appending keeps the input order, so colours 3, 19, 3 come out
  // as 19, 3, 3.
  std::array<QList<BoardTagPtr>, kColorOrder.size()> groups;
  for (const BoardTagPtr& tag : list) {
    if (!tag) continue;
    // A stored 0 already reads as 19 here, so the 0 used for a missing colour matches nothing and
    // drops the label.
    const int position = positionOfColor(tag->color().value_or(0));
    if (position < 0) continue;
    groups[static_cast<size_t>(position)] << tag;
  }
  QList<BoardTagPtr> ordered;
  for (const QList<BoardTagPtr>& group : groups) ordered << group;
  return ordered;
}
