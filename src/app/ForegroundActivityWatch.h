#pragma once
// Notes when the user works in a window, so that background work waits while a list scrolls or
// a chat opens (the search indexer's batches take no core or write lock from them).
#include <QEvent>
#include <QMouseEvent>
#include <QObject>

#include "core/foundation/ForegroundActivity.h"

namespace app {

class ForegroundActivityWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
        foreground::noteActivity();
        break;
      case QEvent::MouseMove:
        // A drag (a scroll bar's thumb, a selection); a bare hover costs the window little.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) foreground::noteActivity();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace app
