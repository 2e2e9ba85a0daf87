#pragma once
// The sticker window of a chat's input bar in the real program: opening it from the bar's sticker
// button, places of its content and photographs of it that wait for its layout.
#include "SmokeFixture.h"

namespace smoke {

// The window's content lies below its 28-point title bar.
inline constexpr int kStickerWindowTitleBar = 28;

class StickerWindowTest : public SmokeTest {
 protected:
  // The screen's part that shows the window.
  QRect boxOf(const QString& window) { return desktop.geometry(window); }
  // A point of the sticker window's content.
  QPoint in(const QString& window, const QPoint& at) {
    return boxOf(window).topLeft() + QPoint(0, kStickerWindowTitleBar) + at;
  }

  // Opens the sticker window from the input bar's sticker button (the toolbar's third, after the
  // file and burn buttons, 40 points apart); its window id.
  QString openStickerWindow(Client& client, const QString& main) {
    const QRect frame = desktop.geometry(main);
    const QSet<QString> before = desktop.visibleWindows(client.app);
    EXPECT_TRUE(desktop.focus(main));
    EXPECT_TRUE(desktop.click(QPoint(frame.left() + kChatPaneLeft + 12 + 2 * 40 + 24, frame.bottom() - 65)));
    const QString window = newWindow(client, before);
    if (!window.isEmpty()) quietShot(boxOf(window));
    return window;
  }

  // The screen once `area` of it held still for two photographs in a row, or as it is after the
  // timeout: stickers and GIFs that play keep their part of the screen moving, so this waits for
  // the layout, not for stillness.
  QImage quietShot(const QRect& area, const QString& name = QString(), int timeoutMs = 5000) {
    const QString file = name.isEmpty() ? scratchShot() : name;
    QImage last = screenshot(file);
    testsupport::spinUntil(
        [&] {
          QImage now = screenshot(file);
          const bool still = alikeButCaret(last.copy(area), now.copy(area));
          last = std::move(now);
          return still;
        },
        timeoutMs);
    return last;
  }
  // Clicks at a place of the sticker window's content and waits until the part of the window
  // given (all of it by default) shows something else; the screen then.
  QImage clickIn(const QString& window, const QPoint& at, const QString& name = QString(), QRect watched = QRect()) {
    const QRect box = watched.isNull() ? boxOf(window) : watched.translated(in(window, QPoint()));
    const QImage before = screenshot(scratchShot()).copy(box);
    EXPECT_TRUE(desktop.click(in(window, at)));
    const bool changed = testsupport::spinUntil([&] { return screenshot(scratchShot()).copy(box) != before; }, 30000);
    EXPECT_TRUE(changed) << "the sticker window did not change on the click at " << at.x() << "," << at.y() << " ("
                         << qPrintable(name) << ")";
    return quietShot(boxOf(window), name);
  }
};

}  // namespace smoke
