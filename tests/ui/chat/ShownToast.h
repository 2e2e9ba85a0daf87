#pragma once
// The toast a chat view shows now, read from its visible toast views, for tests of any kind.
#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/foundation/ToastTipView.h"

namespace showntoast {

// The text of the toast shown last and not hidden since (the view itself may be off screen);
// empty when none shows.
inline QString text(QWidget& view) {
  for (ToastTipView* toast : view.findChildren<ToastTipView*>())
    if (!toast->isHidden() && toast->notifyLabel()) return toast->notifyLabel()->text();
  return QString();
}

inline void hideAll(QWidget& view) {
  for (ToastTipView* toast : view.findChildren<ToastTipView*>()) toast->hide();
}

}  // namespace showntoast
