// The broadcast input bar's buttons that start a send: the file panel's per-file rules (shared
// with files dropped on the view; the file button itself, like the capture buttons, is the chat
// base's) and the sticker picker's window.
#include "core/foundation/Log.h"
#include "platform/DispatchQueue.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/ChatFilesRules.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/IMDragView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/IMTextView.h"

namespace broadcastsend {

// Runs on a worker thread, since makePlan reads the files from disk, and must not touch the view.
// Only the Image kind carries a decoded picture; Video and File carry just their URL, and carryOut
// reads exactly the field that fits the kind.
FilePlan planFiles(const QList<QUrl>& urls) {
  const chatfiles::Plan sorted = chatfiles::makePlan(urls, {}, kFileRules);
  FilePlan plan;
  plan.unsupported = sorted.refused;
  for (const chatfiles::Item& item : sorted.items) {
    switch (item.kind) {
      case chatfiles::Kind::Video:
        plan.items.append({FileItem::Kind::Video, item.url, {}});
        break;
      // A GIF takes the same path as a photo, so what gets sent is the picture in item.image, not
      // the file behind the URL.
      case chatfiles::Kind::Photo:
      case chatfiles::Kind::GIF:
        plan.items.append({FileItem::Kind::Image, item.url, item.image});
        break;
      case chatfiles::Kind::File:
        plan.items.append({FileItem::Kind::File, item.url, {}});
        break;
    }
  }
  return plan;
}

}  // namespace broadcastsend

void BroadcastSend::install() {
  // A second call would connect the buttons again and one click would then act twice. Each button
  // may be absent, and its connection is then skipped.
  if (installed_) return;
  installed_ = true;
  if (view_.fileButton)
    QObject::connect(view_.fileButton, &CursorButton::clicked, &view_, [this] { view_.fileBtnAction(); });
  if (view_.stickerButton)
    QObject::connect(view_.stickerButton, &CursorButton::clicked, &view_,
                     [this] { view_.composeBar()->onStickerButton(); });
  if (view_.captureButton)
    QObject::connect(view_.captureButton, &CursorButton::clicked, &view_,
                     [this] { view_.screenCapture().onCaptureButton(); });
  if (view_.captureMoreButton)
    QObject::connect(view_.captureMoreButton, &CursorButton::clicked, &view_,
                     [this] { view_.screenCapture().onCaptureMoreButton(); });
  if (view_.sendButton) {
    QObject::connect(view_.sendButton, &CursorButton::clicked, &view_, [this] {
      // Only an entirely empty text is held back here; a single space counts as text and goes on
      // to didPressSendButton.
      if (view_.textView && !view_.textView->toPlainText().isEmpty()) didPressSendButton();
    });
  }
  if (view_.dragView) {
    // The overlay exists only if the drag view did at this point, which is why the drag handlers
    // below test for it.
    overlay_ = std::make_unique<ChatDropOverlay>(view_, view_.dragView);
    QObject::connect(view_.dragView, &IMDragView::dragView, &view_,
                     [this](IMDragView*, const QVariantList& objects) { dragViewFilePaths(objects); });
  }
  addStickerObserver();
}

// ---- Files ----

QFileDialog* BroadcastSend::openPanelForTesting() const {
  return view_.openPanel;
}

// Classifies on a worker and sends on the GUI thread. The view may be closed in between, so the
// weak pointer is tested on the GUI thread, just before use.
void BroadcastSend::sendFileURLs(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  QPointer<BroadcastIMViewController> weakView(&view_);
  // Types, lengths and sizes are read from the disk.
  platform::DispatchQueue::global()->async([weakView, urls] {
    broadcastsend::FilePlan plan = broadcastsend::planFiles(urls);
    platform::DispatchQueue::main()->async([weakView, plan = std::move(plan)] {
      if (weakView) weakView->sending().carryOut(plan);
    });
  });
}

// Starts the sends in plan order on the GUI thread. The notice for refused files comes after the
// loop: with two good files and one refused, both sends are started first.
void BroadcastSend::carryOut(const broadcastsend::FilePlan& plan) {
  using Kind = broadcastsend::FileItem::Kind;
  for (const broadcastsend::FileItem& item : plan.items) {
    switch (item.kind) {
      case Kind::Video:
        sendVideoMessageWithData(item.url);
        break;
      case Kind::Image:
        sendImageMessageWithImage(item.image);
        break;
      case Kind::File:
        sendFileMessageWithURL(item.url);
        break;
    }
  }
  // The supported ones are sent all the same.
  if (const QString notice = chatfiles::refusedNotice(plan.unsupported); !notice.isNull())
    chatfiles::popupAlert(notice);
}

// ---- Drops ----

void BroadcastSend::onGlobalDragStart() {
  if (!overlay_ || !view_.dragView) return;
  // The view may have been resized since the last drag, so the drag view is fitted to it each time
  // before it is shown.
  view_.dragView->setGeometry(view_.rect());
  overlay_->show();
}

void BroadcastSend::onGlobalDragEnd() {
  if (overlay_) overlay_->hideAfterDrag();
}

void BroadcastSend::dragViewFilePaths(const QVariantList& objects) {
  view_.dragDroppedOnView();
  if (view_.dragView) view_.dragView->hide();
  const ChatDropOverlay::Dropped dropped = ChatDropOverlay::split(objects);
  // Pictures alone need no look at the disk, so they are sent directly without a worker.
  if (dropped.urls.isEmpty()) {
    for (const QImage& image : dropped.images) sendImageMessageWithImage(image);
    return;
  }
  // Dropped pictures follow the dropped files, in the order of the drop.
  QPointer<BroadcastIMViewController> weakView(&view_);
  platform::DispatchQueue::global()->async([weakView, dropped] {
    broadcastsend::FilePlan plan = broadcastsend::planFiles(dropped.urls);
    // Adding the pictures to the same plan keeps one order for the whole drop: a picture dropped
    // together with a.pdf is started after a.pdf. Their URL stays empty because carryOut uses only
    // the image for this kind.
    for (const QImage& image : dropped.images) plan.items.append({broadcastsend::FileItem::Kind::Image, {}, image});
    platform::DispatchQueue::main()->async([weakView, plan = std::move(plan)] {
      if (weakView) weakView->sending().carryOut(plan);
    });
  });
}
