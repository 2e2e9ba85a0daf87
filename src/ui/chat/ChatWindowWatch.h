#pragma once
// A chat view follows the resizes of the window it is in now (the main window's pane or a window
// of its own): the view filters that window's events, and only that one's. GUI thread only.
#include <QPointer>
#include <QWidget>

namespace chatwindow {

// Moves the view's event filter from `watched` to the view's current window, if that changed;
// `watched` then names that window. The view alone (no window around it) is not watched.
void watchOwnWindow(QWidget& view, QPointer<QWidget>& watched);

}  // namespace chatwindow
