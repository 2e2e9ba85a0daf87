#pragma once
// What the painted row lists of the post windows share: a delegate that paints each row through
// the owner and sizes it to the viewport's width, and the list's set-up. GUI thread only.
#include <QListView>
#include <functional>

class QPainter;

namespace postrows {

using Paint = std::function<void(QPainter* painter, const QRect& rect, int row)>;
// The row's height at the viewport's width (at least 1 is used).
using Height = std::function<int(int row, int width)>;

// Gives `list` the painting delegate; rows of their own heights laid out again on each resize, no
// frame, no horizontal scroll bar.
void setUp(QListView& list, Paint paint, Height height);

}  // namespace postrows
