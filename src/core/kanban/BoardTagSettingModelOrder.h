#pragma once
// The display order of a kanban's labels: grouped by colour in the palette's display order,
// the service's order kept inside a group. Stateless; any thread.
#include <QList>
#include <array>

#include "core/kanban/KanbanData.h"

class BoardTagUtility {
 public:
  // Colour numbers (1 to 19) by display position (0 to 18).
  static constexpr std::array<int, 19> kColorOrder = {19, 14, 15, 13, 12, 16, 17, 11, 10, 9,
                                                      8,  6,  7,  5,  18, 2,  1,  4,  3};

  // A new list: the labels grouped by colour (the record's getter) in display order; a label
  // whose colour is none of the 19 numbers (none stored, or negative) is left out.
  static QList<BoardTagPtr> resortListWithList(const QList<BoardTagPtr>& list);
  // The display position of a colour number, or -1 for none of the 19.
  static int positionOfColor(int color);
};
