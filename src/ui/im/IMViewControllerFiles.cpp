// Files into the chat: the drop overlay shown while files are dragged over the view, the file
// button's open panel, and sending what was dropped, picked or pasted by its kind.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatDropOverlay.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMDragView.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerFilesPlan.h"
#include "ui/im/IMViewFiles.h"

namespace {

// The one-to-one sending manager, or in schedule mode the scheduled-message senders.
void carryOut(IMViewController& vc, const imfiles::Plan& plan, bool scheduled, const QString& peer) {
  const imfiles::Sender& sender = imfiles::sender();
  const iminput::Services& s = IMViewController::inputServices();
  chatfiles::Sends sends;
  sends.sendVideo = [&](const QUrl& url) { sender.sendVideo(url, peer); };
  sends.sendFile = [&](const QUrl& url) { sender.sendFile(url, peer); };
  sends.sendMediaObjects = [&](const QList<filetransfer::MediaUploadObjectPtr>& objects) {
    sender.sendMediaObjects(objects, peer, false);
  };
  if (s.sendScheduleVideoMessage) sends.scheduleVideo = [&](const QUrl& url) { s.sendScheduleVideoMessage(vc, url); };
  if (s.sendSchedulePhotoMessage)
    sends.schedulePhoto = [&](const QImage& image, const QByteArray& gif) {
      s.sendSchedulePhotoMessage(vc, image, gif);
    };
  if (s.sendScheduleFileMessage)
    sends.scheduleFile = [&](const QUrl& url, const QString& name) { s.sendScheduleFileMessage(vc, url, name); };
  chatfiles::carryOut(plan, scheduled, sends);
}

}  // namespace

IMViewFiles::IMViewFiles(IMViewController& vc) : vc_(vc), dragView_(new IMDragView(&vc)), overlay_(vc, dragView_) {
  backgroundView_ = new IMBackgroundView(&vc);
  backgroundView_->hide();
  backgroundView_->lower();
  dragView_->hide();
  QObject::connect(dragView_, &IMDragView::dragView, &vc,
                   [this](IMDragView* view, const QVariantList& objects) { dragViewFilePaths(view, objects); });
}

IMViewFiles::~IMViewFiles() = default;

void IMViewFiles::layoutViews() {
  backgroundView_->setGeometry(vc_.tableView()->geometry());
  const auto& later = IMViewController::later();
  const int postWidth = later.postListWidth ? static_cast<int>(later.postListWidth(vc_)) : 0;
  dragView_->setGeometry(0, 0, std::max(0, vc_.width() - postWidth), vc_.height());
}

IMViewFiles& IMViewController::files() const {
  return *files_;
}

void IMViewController::onGlobalDragStart() {
  files_->onGlobalDragStart();
}

void IMViewController::onGlobalDragEnd() {
  files_->onGlobalDragEnd();
}

// ---- The drop overlay ----

void IMViewFiles::onGlobalDragStart() {
  layoutViews();
  overlay_.show();
}

void IMViewFiles::onGlobalDragEnd() {
  overlay_.hideAfterDrag();
}

void IMViewFiles::dragViewFilePaths(IMDragView* /*view*/, const QVariantList& filePaths) {
  vc_.dragDroppedOnView();
  dragView_->hide();
  const ChatDropOverlay::Dropped dropped = ChatDropOverlay::split(filePaths);
  checkFileTypeAndSendURLs(dropped.urls, dropped.images);
}

// ---- Sending files and pictures ----

void IMViewFiles::checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
  if (fileURLs.isEmpty() && images.isEmpty()) {
    DLogInfo("checkFileTypeAndSendURLs: - fileURLs.count <= 0");
    return;
  }
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (!peer) return;
  if (peer->isBlock) {
    vc_.onUnBlockButton();
    return;
  }
  const bool scheduled = vc_.scheduleMode;
  const QString peerName = peer->accountName;
  QPointer<IMViewController> weakSelf(&vc_);
  platform::DispatchQueue::global()->async([weakSelf, fileURLs, images, scheduled, peerName] {
    imfiles::Plan plan = imfiles::makePlan(fileURLs, images);
    platform::DispatchQueue::main()->async([weakSelf, plan = std::move(plan), scheduled, peerName] {
      if (weakSelf) carryOut(*weakSelf, plan, scheduled, peerName);
    });
  });
}

// ---- The file button ----

void IMViewFiles::fileBtnAction() {
  const std::shared_ptr<Contact> peer = vc_.peerContact();
  if (peer && peer->isBlock) {
    vc_.onUnBlockButton();
    return;
  }
  QPointer<IMViewController> weakSelf(&vc_);
  chatinput::openFilePanel(&vc_, openPanel_, [weakSelf](const QList<QUrl>& urls) {
    if (weakSelf) weakSelf->files().checkFileTypeAndSendURLs(urls, {});
  });
}

QFileDialog* IMViewFiles::openPanelForTesting() const {
  return openPanel_;
}
