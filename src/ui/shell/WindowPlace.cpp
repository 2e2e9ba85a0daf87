/*
 * Computes where windows open and remembers frames between runs. keepFrame reads a stored frame,
 * fits it to the present screens through placeStoredFrame, then installs a FrameKeeper that writes
 * later changes back under the same key. centredOver and openerOf serve windows placed relative to
 * another one. keptInside is the shared step that moves a rectangle into a screen area without
 * resizing it.
 */
#include "ui/shell/WindowPlace.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>
#include <QWidget>

#include "platform/UserDefaults.h"

namespace shell {

namespace {

// How much of a stored frame must show on a screen for it to count as on that screen: enough to
// grab it by its title.
constexpr int kMinimumShownWidth = 100;
constexpr int kMinimumShownHeight = 40;

// The primary screen goes first because placeStoredFrame falls back to the first entry.
QList<QRect> screenAreas() {
  QList<QRect> areas;
  if (QScreen* primary = QGuiApplication::primaryScreen()) areas.append(primary->availableGeometry());
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen()) areas.append(screen->availableGeometry());
  return areas;
}

// Missing entries read as 0, and a zero width or height makes the rectangle invalid, which
// keepFrame takes as nothing stored.
QRect readFrame(const QVariantMap& stored) {
  return {static_cast<int>(stored.value(QStringLiteral("x")).toLongLong()),
          static_cast<int>(stored.value(QStringLiteral("y")).toLongLong()),
          static_cast<int>(stored.value(QStringLiteral("width")).toLongLong()),
          static_cast<int>(stored.value(QStringLiteral("height")).toLongLong())};
}

// Stores the window's frame as it changes; the frame of a maximized window is the one it goes
// back to.
class FrameKeeper : public QObject {
 public:
  // Parented to the window, so it is destroyed with it and window_ does not outlive its target.
  FrameKeeper(QWidget* window, QString key) : QObject(window), window_(window), key_(std::move(key)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
      case QEvent::Close:
        // Moves and resizes made while the window is hidden, such as during set-up, are not
        // stored.
        if (window_->isVisible()) store();
        break;
      default:
        break;
    }
    return false;
  }

  void store() const {
    // Neither state has a frame worth returning to, so the last stored one stays.
    if (window_->isMinimized() || window_->isFullScreen()) return;
    const bool maximized = window_->isMaximized();
    const QRect frame = maximized ? window_->normalGeometry() : window_->geometry();
    if (!frame.isValid()) return;
    platform::UserDefaults::standard().setObject(QVariantMap{{QStringLiteral("x"), frame.x()},
                                                             {QStringLiteral("y"), frame.y()},
                                                             {QStringLiteral("width"), frame.width()},
                                                             {QStringLiteral("height"), frame.height()},
                                                             {QStringLiteral("maximized"), maximized}},
                                                 key_);
  }

 private:
  QWidget* window_;
  QString key_;
};

}  // namespace

QRect keptInside(const QRect& rect, const QRect& area) {
  if (!area.isValid()) return rect;
  QRect out = rect;
  // Right and bottom are corrected first so that left and top win when the rectangle is too large.
  // In an area 1000 wide starting at 0, a rectangle 1200 wide at x 50 first moves to -200, then
  // back to 0.
  if (out.right() > area.right()) out.moveRight(area.right());
  if (out.bottom() > area.bottom()) out.moveBottom(area.bottom());
  if (out.left() < area.left()) out.moveLeft(area.left());
  if (out.top() < area.top()) out.moveTop(area.top());
  return out;
}

QRect centredOver(const QSize& size, const QWidget* host) {
  const QWidget* window = host ? host->window() : nullptr;
  QRect rect(QPoint(0, 0), size);
  if (!window) return rect;
  rect.moveCenter(window->geometry().center());
  QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
  // No screen may lie under the centre, for instance when the host is mostly off screen; the
  // host's own screen is used then.
  if (!screen) screen = window->screen();
  return screen ? keptInside(rect, screen->availableGeometry()) : rect;
}

QWidget* openerOf(const QWidget* window) {
  if (!window) return nullptr;
  // A parent whose window is hidden does not count, and the search goes on to the active window.
  if (QWidget* owner = window->parentWidget(); owner && owner->window()->isVisible()) return owner->window();
  QWidget* active = QApplication::activeWindow();
  return active && active != window && active->isVisible() ? active : nullptr;
}

QRect placeStoredFrame(const QRect& stored, const QList<QRect>& screens) {
  if (screens.isEmpty()) return stored;
  for (const QRect& area : screens) {
    const QRect shown = area.intersected(stored);
    // A frame narrower or lower than the minimum must show in full along that side. On a single
    // screen 1920 wide, a frame 800 wide at x 1850 shows only 70 of the required 100 and is
    // centred instead.
    if (shown.width() >= qMin(kMinimumShownWidth, stored.width()) &&
        shown.height() >= qMin(kMinimumShownHeight, stored.height()) && !shown.isEmpty())
      return stored;
  }
  QRect centred(QPoint(0, 0), stored.size());
  centred.moveCenter(screens.first().center());
  // Centring alone would push the title of an oversized frame above the screen.
  return keptInside(centred, screens.first());
}

void keepFrame(QWidget* window, const QString& key) {
  if (!window) return;
  const QVariantMap stored = platform::UserDefaults::standard().dictionaryForKey(key);
  const QRect frame = readFrame(stored);
  if (frame.isValid()) {
    // The normal frame is set before the maximized state, so un-maximizing returns to it.
    window->setGeometry(placeStoredFrame(frame, screenAreas()));
    window->setProperty(kStoredFrameProperty, true);
    if (stored.value(QStringLiteral("maximized")).toBool())
      window->setWindowState(window->windowState() | Qt::WindowMaximized);
  }
  // Installed last, so restoring the frame is not itself recorded as a change.
  window->installEventFilter(new FrameKeeper(window, key));
}

}  // namespace shell
