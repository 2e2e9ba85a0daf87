#pragma once
// The reaction picker of a chat view: an overlay over the whole view (catching clicks outside
// its bar) whose bar of emoji buttons opens at the pointer. Both chat views make, show and hide
// it alike; each connects the picker's reports to its own reactions. GUI thread only.
#include <QPointF>

class IMFeedbackSelectView;
class QWidget;

namespace chatpicker {

// A new picker over `host`, pinned to its size, overlay and bar hidden.
IMFeedbackSelectView* makeFeedbackSelectView(QWidget* host);
// Shows the picker with `value` marked (below 0: none), its bar centred on the point of the
// host's coordinates where there is room, 8 points inside either edge, its bottom at the point.
void showFeedbackSelectView(IMFeedbackSelectView* picker, QWidget* host, int value, const QPointF& point);
// Hides the overlay and its bar (null: nothing).
void hideFeedbackSelectView(IMFeedbackSelectView* picker);

}  // namespace chatpicker
