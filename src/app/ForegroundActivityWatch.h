#pragma once
// Tells the message search indexer when the user works in a window, so that its batches wait
// while a list scrolls or a chat opens (and take no core or write lock from them).
#include <QEvent>
#include <QMouseEvent>
#include <QObject>

#include "core/database/MessageSearchIndexer.h"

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
        MessageSearchIndexer::noteForegroundActivity();
        break;
      case QEvent::MouseMove:
        // A drag (a scroll bar's thumb, a selection); a bare hover costs the window little.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) MessageSearchIndexer::noteForegroundActivity();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace app
