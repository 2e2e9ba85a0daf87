#pragma once
// The pop-up alerts on screen now (widget tests of views that show alerts).
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QTest>
#include <QWidget>

#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/PopupAlertViewController.h"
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

// The confirmation a view has up (null when none), its text, and pressing one of its buttons
// (0 yes, otherwise no); false when none is up.
inline PopupAlertViewController* upConfirm(const DNMRAlertBaseViewController* view) {
  auto* window = view ? qobject_cast<PopupAlertWindowController*>(view->alertWindowController()) : nullptr;
  return window ? window->contentViewController() : nullptr;
}
inline QString confirmText(const DNMRAlertBaseViewController* view) {
  PopupAlertViewController* alert = upConfirm(view);
  return alert ? alert->alertLabel()->text() : QString();
}
inline bool answerConfirm(const DNMRAlertBaseViewController* view, int index) {
  PopupAlertViewController* alert = upConfirm(view);
  if (!alert) return false;
  QTest::mouseClick(index == 0 ? alert->yesButton() : alert->noButton(), Qt::LeftButton);
  return true;
}
inline void closeAlerts() {
  for (PopupAlertWindowController* alert : openAlerts()) alert->close();
}

}  // namespace testsupport
