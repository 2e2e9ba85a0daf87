#pragma once
// The pop-up alerts on screen now (widget tests of views that show alerts).
#include <QApplication>
#include <QList>
#include <QWidget>

#include "ui/shell/PopupAlertWindowController.h"

namespace testsupport {

inline QList<PopupAlertWindowController*> openAlerts() {
  QList<PopupAlertWindowController*> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* alert = qobject_cast<PopupAlertWindowController*>(widget);
    if (alert && alert->isVisible()) open.append(alert);
  }
  return open;
}

}  // namespace testsupport
