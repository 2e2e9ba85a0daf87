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
#include "ui/chat/ChatInput.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/chat/IMDragView.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewControllerFilesPlan.h"
#include "ui/im/IMViewFiles.h"

namespace {

// Schedule mode: each item becomes a scheduled message of its own.
void scheduleItem(IMViewController& vc, const imfiles::Item& item) {
  const iminput::Services& s = IMViewController::inputServices();
  switch (item.kind) {
    case imfiles::Kind::Video:
      if (s.sendScheduleVideoMessage) return s.sendScheduleVideoMessage(vc, item.url);
      break;
    case imfiles::Kind::Photo:
    case imfiles::Kind::GIF:
      if (s.sendSchedulePhotoMessage) return s.sendSchedulePhotoMessage(vc, item.image, item.gifData);
      break;
    case imfiles::Kind::File:
      if (s.sendScheduleFileMessage) return s.sendScheduleFileMessage(vc, item.url, item.oriFileName);
      break;
  }
  DLogWarn("checkFileTypeAndSendURLs: scheduled sending is not available");
}

void carryOut(IMViewController& vc, const imfiles::Plan& plan, bool scheduled, const QString& peer) {
  if (plan.storageFull) {
    chatfiles::popupAlert(foundation::localized(chatfiles::kStorageAlertKey));
    return;
  }
  const imfiles::Sender& sender = imfiles::sender();
  QList<filetransfer::MediaUploadObjectPtr> pending;
  for (const imfiles::Item& item : plan.items) {
    if (scheduled) {
      scheduleItem(vc, item);
      continue;
    }
    switch (item.kind) {
      case imfiles::Kind::Video:
        sender.sendVideo(item.url, peer);
        break;
      case imfiles::Kind::File:
        sender.sendFile(item.url, peer);
        break;
      case imfiles::Kind::Photo:
        pending << filetransfer::MediaUploadObject::createPhotoObject(item.image, QString());
        break;
      case imfiles::Kind::GIF:
        pending << (item.gifData.isEmpty()
                        ? filetransfer::MediaUploadObject::createPhotoObject(item.image, QString())
                        : filetransfer::MediaUploadObject::createGIFPhotoObject(item.image, item.gifData, QString()));
        break;
    }
  }
  if (!pending.isEmpty()) sender.sendMediaObjects(pending, peer, false);
  if (const QString notice = chatfiles::refusedNotice(plan.refused); !notice.isNull()) chatfiles::popupAlert(notice);
}

}  // namespace

IMViewFiles::IMViewFiles(IMViewController& vc) : vc_(vc) {
  backgroundView_ = new IMBackgroundView(&vc);
  backgroundView_->hide();
  backgroundView_->lower();
  dragView_ = new IMDragView(&vc);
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
  ++dragShowGeneration_;
  layoutViews();
  dragView_->raise();
  dragView_->show();
}

void IMViewFiles::onGlobalDragEnd() {
  const quint64 generation = dragShowGeneration_;
  QPointer<IMViewController> weakView(&vc_);
  platform::DispatchQueue::main()->after(std::chrono::milliseconds(kDragViewHideDelayMs), [weakView, generation] {
    if (!weakView) return;
    IMViewFiles& files = weakView->files();
    // A drag that began meanwhile keeps the overlay.
    if (files.dragShowGeneration_ == generation && !weakView->globalDragging) files.dragView_->hide();
  });
}

void IMViewFiles::dragViewFilePaths(IMDragView* /*view*/, const QVariantList& filePaths) {
  vc_.dragDroppedOnView();
  dragView_->hide();
  QList<QUrl> urls;
  QList<QImage> images;
  for (const QVariant& object : filePaths) {
    if (object.metaType() == QMetaType::fromType<QUrl>())
      urls << object.toUrl();
    else if (object.metaType() == QMetaType::fromType<QImage>())
      images << qvariant_cast<QImage>(object);
  }
  checkFileTypeAndSendURLs(urls, images);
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
