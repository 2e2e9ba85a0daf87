/*
 * A counter shared with the queued callbacks decides whether a delayed hide still applies: each
 * show raises it, and the hide acts when it finds the value it saw at the end of the drag.
 */
#include "ui/chat/ChatDropOverlay.h"

#include <chrono>

#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/IMDragView.h"

ChatDropOverlay::ChatDropOverlay(BaseMessageViewController& view, IMDragView* overlay)
    : view_(&view), overlay_(overlay) {}

void ChatDropOverlay::show() {
  ++*generation_;
  if (!overlay_) return;
  overlay_->raise();
  overlay_->show();
}

void ChatDropOverlay::hideAfterDrag() {
  const quint64 started = *generation_;
  platform::DispatchQueue::main()->after(
      std::chrono::milliseconds(kHideDelayMs),
      [view = view_, overlay = overlay_, generation = std::weak_ptr<quint64>(generation_), started] {
        // The counter dies with this object, so a failed lock means the owner is gone. With 3
        // noted and another show since, it reads 4 and the overlay stays.
        const std::shared_ptr<quint64> current = generation.lock();
        // A drag that began meanwhile keeps the overlay.
        if (!view || !overlay || !current || *current != started || view->globalDragging) return;
        overlay->hide();
      });
}

ChatDropOverlay::Dropped ChatDropOverlay::split(const QVariantList& objects) {
  Dropped dropped;
  for (const QVariant& object : objects) {
    // The stored type must match exactly, so a string is not converted to a URL.
    if (object.metaType() == QMetaType::fromType<QUrl>())
      dropped.urls << object.toUrl();
    else if (object.metaType() == QMetaType::fromType<QImage>())
      dropped.images << qvariant_cast<QImage>(object);
  }
  return dropped;
}
