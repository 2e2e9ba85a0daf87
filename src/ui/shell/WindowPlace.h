#pragma once
// Where windows come up: over the window that opened them and inside a screen, and, for the
// windows that keep it, at the size and place they had last time.
//
// GUI thread only.
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace shell {

// `rect` moved (not resized) so that it lies inside `area`; one larger than the area keeps its
// top-left corner in it, so the title band stays reachable.
QRect keptInside(const QRect& rect, const QRect& area);

// A rectangle of `size` centred over `host`'s window, kept inside the screen under that centre.
QRect centredOver(const QSize& size, const QWidget* host);

// The window `window` should open over: its owner's window when shown, else the active window
// (the one the user asked from), never itself; null when there is none.
QWidget* openerOf(const QWidget* window);

// Where a stored frame goes on the screens there are now (their available areas; the first is
// the primary one): where it was while enough of it shows on one of them, else centred on the
// primary screen at its size.
QRect placeStoredFrame(const QRect& stored, const QList<QRect>& screens);

// Keeps `window`'s frame (and whether it is maximized) in the preferences under `key`: gives it
// the stored one now, then stores each move and resize while it shows, and its last one when it
// closes. Without a stored frame the window keeps its own.
void keepFrame(QWidget* window, const QString& key);
// Set (true) on a window that keepFrame gave a stored frame: the frame is the user's, not to be
// refitted by its contents.
inline constexpr char kStoredFrameProperty[] = "dnmrStoredFrame";

}  // namespace shell
