/*
 * Turns the drag events of the view and its inner widgets into one state, globalDragging_, and
 * shows or hides the overlay from it. eventFilter sorts the events into dragEntered, dragLeft and
 * dragDropped, and these call onGlobalDragStart or onGlobalDragEnd only when the state changes.
 * Two counters guard the delayed steps: dragGeneration_ voids a leave that an entry follows,
 * showGeneration_ voids a hide that a newer drag overtakes. Dropped paths take another way, from
 * the overlay's signal straight to the view.
 */
#include "ui/kanban/CardFileDrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <chrono>

#include "platform/DispatchQueue.h"
#include "ui/chat/IMDragView.h"
#include "ui/kanban/BoardCardView.h"

CardFileDrop::CardFileDrop(BoardCardView& view) : QObject(&view), view_(view) {
  overlay_ = new IMDragView(&view);
  overlay_->setupTitle(IMDragView::addFilesTitle());
  overlay_->hide();
  connect(overlay_, &IMDragView::dragView, this,
          [this](IMDragView* /*overlay*/, const QVariantList& objects) { view_.dragViewFilePaths(objects); });
}

CardFileDrop::~CardFileDrop() {
  if (watching_) qApp->removeEventFilter(this);
}

bool CardFileDrop::carriesLocalFiles(const QMimeData* mime) {
  if (!mime) return false;
  // One local file is enough, even among web addresses; a drag of plain text has no URLs and gives
  // false.
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return true;
  return false;
}

void CardFileDrop::watch(bool on) {
  if (on == watching_) return;
  watching_ = on;
  if (on) {
    qApp->installEventFilter(this);
    // The view takes part so that a drag over its plain areas reaches the filter.
    view_.setAcceptDrops(true);
    return;
  }
  qApp->removeEventFilter(this);
  view_.setAcceptDrops(false);
  // With the filter gone no leave or drop would be seen any more, so the state is ended here.
  if (globalDragging_) {
    globalDragging_ = false;
    onGlobalDragEnd();
  }
}

bool CardFileDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The overlay is a child of the view, so entering it or dropping on it passes this test and is
  // counted like any inner widget.
  if (!widget || (widget != &view_ && !view_.isAncestorOf(widget))) return false;
  if (type == QEvent::DragEnter) {
    const QMimeData* mime = static_cast<QDragEnterEvent*>(event)->mimeData();
    dragEntered(mime);
    if (widget == &view_) {
      // The view takes a file drag's entry (so that it hears when the drag leaves) but no drop.
      auto* enter = static_cast<QDragEnterEvent*>(event);
      if (carriesLocalFiles(mime) && view_.canEdit())
        enter->acceptProposedAction();
      else
        enter->ignore();
      return true;
    }
    return false;
  }
  if (type == QEvent::DragMove) {
    // Dropped only on the overlay that shows over the view.
    if (widget == &view_) {
      static_cast<QDragMoveEvent*>(event)->ignore();
      return true;
    }
    return false;
  }
  if (type == QEvent::DragLeave)
    dragLeft();
  else
    dragDropped();
  return false;
}

void CardFileDrop::dragEntered(const QMimeData* mime) {
  ++dragGeneration_;
  if (globalDragging_ || !carriesLocalFiles(mime)) return;
  globalDragging_ = true;
  onGlobalDragStart();
}

void CardFileDrop::dragLeft() {
  if (!globalDragging_) return;
  // If this leave makes the counter 5 and the entry into a neighbouring widget makes it 6, the
  // queued call finds 6 instead of 5 and does nothing. With no entry it is still 5 and the drag
  // ends.
  const quint64 generation = ++dragGeneration_;
  QPointer<CardFileDrop> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, generation] {
        if (!self || self->dragGeneration_ != generation || !self->globalDragging_) return;
        self->globalDragging_ = false;
        self->onGlobalDragEnd();
      },
      Qt::QueuedConnection);
}

void CardFileDrop::dragDropped() {
  ++dragGeneration_;
  if (!globalDragging_) return;
  globalDragging_ = false;
  onGlobalDragEnd();
}

void CardFileDrop::onGlobalDragStart() {
  // Counted before the edit check, so a hide still waiting from an earlier drag is voided in
  // either case.
  ++*showGeneration_;
  // An archived card or a kanban the user may not edit shows nothing.
  if (!view_.canEdit()) return;
  // No layout holds the overlay, so it takes the view's present size at each showing.
  overlay_->setGeometry(view_.rect());
  overlay_->raise();
  overlay_->show();
}

void CardFileDrop::onGlobalDragEnd() {
  const quint64 started = *showGeneration_;
  QPointer<CardFileDrop> self(this);
  platform::DispatchQueue::main()->after(std::chrono::milliseconds(kHideDelayMs),
                                         [self, generation = std::weak_ptr<quint64>(showGeneration_), started] {
                                           const std::shared_ptr<quint64> current = generation.lock();
                                           // A drag that began meanwhile keeps the overlay.
                                           if (!self || !current || *current != started || self->globalDragging_)
                                             return;
                                           self->overlay_->hide();
                                         });
}
