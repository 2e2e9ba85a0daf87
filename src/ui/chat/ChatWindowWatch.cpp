/*
 * Calls can be repeated freely: nothing changes until view.window() differs from the remembered
 * window.
 */
#include "ui/chat/ChatWindowWatch.h"

namespace chatwindow {

void watchOwnWindow(QWidget& view, QPointer<QWidget>& watched) {
  QWidget* own = view.window();
  if (own == watched) return;
  // QPointer reads null once the old window is destroyed.
  if (watched) watched->removeEventFilter(&view);
  watched = own;
  if (own && own != &view) own->installEventFilter(&view);
}

}  // namespace chatwindow
