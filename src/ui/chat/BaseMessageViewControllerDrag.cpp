// Drags over a chat view. Wayland tells no application of drags elsewhere on the screen, so the
// view watches the drags that reach it: while it is shown, an application event filter sees every
// drag event sent to the view or a view inside it (the drop overlay and the input take drops of
// their own, so the drag reaches them, not the chat view). Qt tells a view that a drag left it only
// when the view took the drag's entry: the chat view takes file drags but no drop of its own.
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

#include "ui/chat/BaseMessageViewController.h"

class BaseDragWatch : public QObject {
 public:
  explicit BaseDragWatch(BaseMessageViewController& view) : QObject(&view), view_(view) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragLeave && type != QEvent::Drop) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != &view_ && !view_.isAncestorOf(widget))) return false;
    if (type == QEvent::DragEnter)
      view_.dragEnteredView(static_cast<QDragEnterEvent*>(event)->mimeData());
    else if (type == QEvent::DragLeave)
      view_.dragLeftView();
    else
      view_.dragDroppedOnView();
    return false;
  }

 private:
  BaseMessageViewController& view_;
};

bool ChatViewStatics::dragCarriesFilesOrPicture(const QMimeData* mime) {
  if (!mime) return false;
  if (mime->hasImage()) return true;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return true;
  }
  return false;
}

void BaseMessageViewController::watchDrags(bool on) {
  if (on && !dragWatch_) {
    dragWatch_ = new BaseDragWatch(*this);
    qApp->installEventFilter(dragWatch_);
    // The view itself takes part so that a drag over its plain areas reaches the filter.
    setAcceptDrops(true);
  } else if (!on && dragWatch_) {
    qApp->removeEventFilter(dragWatch_);
    delete std::exchange(dragWatch_, nullptr);
    if (globalDragging) {
      globalDragging = false;
      onGlobalDragEnd();
    }
  }
}

void BaseMessageViewController::dragEnterEvent(QDragEnterEvent* event) {
  if (dragCarriesFilesOrPicture(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void BaseMessageViewController::dragMoveEvent(QDragMoveEvent* event) {
  // Dropped only on the overlay that shows over the view.
  event->ignore();
}

void BaseMessageViewController::dragEnteredView(const QMimeData* mime) {
  // Moving from one view inside the chat to another leaves the first just before entering the
  // second: the pending end is dropped.
  ++dragLeaveGeneration_;
  if (globalDragging || !dragCarriesFilesOrPicture(mime)) return;
  globalDragging = true;
  onGlobalDragStart();
}

void BaseMessageViewController::dragLeftView() {
  if (!globalDragging) return;
  const quint64 generation = ++dragLeaveGeneration_;
  QPointer<BaseMessageViewController> weakSelf(this);
  QMetaObject::invokeMethod(
      this,
      [weakSelf, generation] {
        if (!weakSelf || weakSelf->dragLeaveGeneration_ != generation || !weakSelf->globalDragging) return;
        weakSelf->globalDragging = false;
        weakSelf->onGlobalDragEnd();
      },
      Qt::QueuedConnection);
}

void BaseMessageViewController::dragDroppedOnView() {
  ++dragLeaveGeneration_;
  if (!globalDragging) return;
  globalDragging = false;
  onGlobalDragEnd();
}
