/*
 * Drops and direct send requests meet in one function, which asks the view's source for a
 * destination, plans on a background queue and returns to the main queue to send. The overlay's
 * geometry is set when a drag starts and again on resize while it is not hidden. The queued work
 * holds a guarded view pointer instead of this object.
 */
#include "ui/chat/ChatDroppedFiles.h"

#include <QEvent>
#include <QPointer>
#include <algorithm>

#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMDragView.h"

// The drag view is declared before overlay_, so it exists when overlay_ is built from it. The chat
// view is its parent and deletes it.
ChatDroppedFiles::ChatDroppedFiles(BaseMessageViewController& view)
    : view_(view), dragView_(new IMDragView(&view)), overlay_(view, dragView_) {
  dragView_->hide();
  QObject::connect(dragView_, &IMDragView::dragView, &view_,
                   [this](IMDragView* /*dropped*/, const QVariantList& objects) { dragViewFilePaths(objects); });
  // The overlay follows the view's size while it shows.
  view_.installEventFilter(this);
}

ChatDroppedFiles::~ChatDroppedFiles() = default;

bool ChatDroppedFiles::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &view_ && event->type() == QEvent::Resize && !dragView_->isHidden()) layoutDragView();
  return QObject::eventFilter(watched, event);
}

void ChatDroppedFiles::layoutDragView() {
  const int sideWidth = view_.postListWidth();
  // A view 800 wide with a list of 300 gives an overlay of 500; a list wider than the view gives
  // 0, not a negative width.
  dragView_->setGeometry(0, 0, std::max(0, view_.width() - sideWidth), view_.height());
}

void ChatDroppedFiles::onGlobalDragStart() {
  layoutDragView();
  overlay_.show();
}

void ChatDroppedFiles::onGlobalDragEnd() {
  overlay_.hideAfterDrag();
}

void ChatDroppedFiles::dragViewFilePaths(const QVariantList& filePaths) {
  // Ending the drag comes before the permission check, so a drop that may not be sent still clears
  // the overlay.
  view_.dragDroppedOnView();
  dragView_->hide();
  ConversationSource* kind = view_.source();
  if (kind && !kind->composeMaySend()) return;
  const ChatDropOverlay::Dropped dropped = ChatDropOverlay::split(filePaths);
  checkFileTypeAndSendURLs(dropped.urls, dropped.images);
}

void ChatDroppedFiles::checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
  if (fileURLs.isEmpty() && images.isEmpty()) {
    DLogInfo("checkFileTypeAndSendURLs: - fileURLs.count <= 0");
    return;
  }
  // The destination is taken now, before the disk work, so the plan goes to the conversation that
  // was shown at the request even if the view's source changes meanwhile.
  ConversationSource* kind = view_.source();
  std::optional<ConversationSource::FileSends> target = kind ? kind->frameFileSends() : std::nullopt;
  if (!target) return;
  QPointer<BaseMessageViewController> weakView(&view_);
  platform::DispatchQueue::global()->async([weakView, fileURLs, images, target = std::move(*target)] {
    chatfiles::Plan plan = chatfiles::makePlan(fileURLs, images);
    platform::DispatchQueue::main()->async([weakView, plan = std::move(plan), target] {
      if (weakView) chatfiles::carryOut(plan, target.scheduled, target.sends);
    });
  });
}
