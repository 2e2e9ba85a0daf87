#pragma once
// A menu built for one showing: popped up at the pointer, deleted when it closes. None is a no-op.
// GUI thread only.
#include <QCursor>
#include <QMenu>
#include <memory>

inline void popUpAtCursor(std::unique_ptr<QMenu> menu) {
  if (!menu) return;
  QMenu* shown = menu.release();
  shown->setAttribute(Qt::WA_DeleteOnClose);
  shown->popup(QCursor::pos());
}
