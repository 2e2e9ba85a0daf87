#include "ui/group/GroupDroppedFiles.h"

#include <QEvent>
#include <QPointer>

#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatDropOverlay.h"
#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/IMDragView.h"
#include "ui/group/GroupIMViewController.h"

namespace groupfiles {

namespace {

std::optional<Sender>& testSender() {
  static std::optional<Sender> s;
  return s;
}

const Sender& sender() {
  if (testSender()) return *testSender();
  static const Sender manager{
      // The manager reads the video from its file; its data need not be read into memory here.
      [](const QUrl& url, qint64 groupId) { GroupIMManager::instance().sendVideo(url, groupId); },
      [](const QUrl& url, qint64 groupId) { GroupIMManager::instance().sendFile(url, groupId); },
      [](const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, qint64 groupId, bool unGroupSend) {
        GroupIMManager::instance().sendMediaObjects(objects, groupId, unGroupSend);
      }};
  return manager;
}

// The group sending manager, or in schedule mode the scheduled-message senders.
void carryOut(GroupIMViewController& vc, const chatfiles::Plan& plan, bool scheduled, qint64 groupId) {
  const Sender& send = sender();
  const GroupIMViewController::Later& later = GroupIMViewController::later();
  chatfiles::Sends sends;
  sends.sendVideo = [&](const QUrl& url) { send.sendVideo(url, groupId); };
  sends.sendFile = [&](const QUrl& url) { send.sendFile(url, groupId); };
  sends.sendMediaObjects = [&](const QList<filetransfer::MediaUploadObjectPtr>& objects) {
    send.sendMediaObjects(objects, groupId, false);
  };
  if (later.sendScheduleVideoMessage)
    sends.scheduleVideo = [&](const QUrl& url) { later.sendScheduleVideoMessage(vc, url); };
  if (later.sendSchedulePhotoMessage)
    sends.schedulePhoto = [&](const QImage& image, const QByteArray& gif) {
      later.sendSchedulePhotoMessage(vc, image, gif);
    };
  if (later.sendScheduleFileMessage)
    sends.scheduleFile = [&](const QUrl& url, const QString& name) { later.sendScheduleFileMessage(vc, url, name); };
  chatfiles::carryOut(plan, scheduled, sends);
}

}  // namespace

void setSenderForTesting(std::optional<Sender> s) {
  testSender() = std::move(s);
}

}  // namespace groupfiles

GroupDroppedFiles& GroupIMViewController::droppedFiles() {
  if (!droppedFiles_) droppedFiles_ = std::make_shared<GroupDroppedFiles>(*this);
  return *droppedFiles_;
}

void GroupIMViewController::onGlobalDragStart() {
  droppedFiles().onGlobalDragStart();
}

void GroupIMViewController::onGlobalDragEnd() {
  droppedFiles().onGlobalDragEnd();
}

void GroupIMViewController::checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
  droppedFiles().checkFileTypeAndSendURLs(fileURLs, images);
}

GroupDroppedFiles::GroupDroppedFiles(GroupIMViewController& view)
    : vc_(view), dragView_(new IMDragView(&view)), overlay_(view, dragView_) {
  dragView_->hide();
  QObject::connect(dragView_, &IMDragView::dragView, &vc_,
                   [this](IMDragView* dropped, const QVariantList& objects) { dragViewFilePaths(dropped, objects); });
  // The overlay follows the view's size.
  vc_.installEventFilter(this);
}

GroupDroppedFiles::~GroupDroppedFiles() = default;

bool GroupDroppedFiles::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &vc_ && event->type() == QEvent::Resize && !dragView_->isHidden()) layoutDragView();
  return QObject::eventFilter(watched, event);
}

void GroupDroppedFiles::layoutDragView() {
  const auto& postListWidth = GroupIMViewController::later().postListWidth;
  const int postWidth = postListWidth ? static_cast<int>(postListWidth(vc_)) : 0;
  dragView_->setGeometry(0, 0, std::max(0, vc_.width() - postWidth), vc_.height());
}

// ---- The drop overlay ----

void GroupDroppedFiles::onGlobalDragStart() {
  layoutDragView();
  overlay_.show();
}

void GroupDroppedFiles::onGlobalDragEnd() {
  overlay_.hideAfterDrag();
}

void GroupDroppedFiles::dragViewFilePaths(IMDragView* /*view*/, const QVariantList& filePaths) {
  vc_.dragDroppedOnView();
  dragView_->hide();
  if (!vc_.speakLimits().canSpeak()) {
    vc_.speakLimits().showlimitSpeakingToast();
    return;
  }
  const ChatDropOverlay::Dropped dropped = ChatDropOverlay::split(filePaths);
  checkFileTypeAndSendURLs(dropped.urls, dropped.images);
}

// ---- Sending files and pictures ----

void GroupDroppedFiles::checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
  if (fileURLs.isEmpty() && images.isEmpty()) {
    DLogInfo("checkFileTypeAndSendURLs: - fileURLs.count <= 0");
    return;
  }
  const GroupInfoPtr group = vc_.roomInfo_;
  if (!group || !group->groupId) return;
  const qint64 groupId = *group->groupId;
  const auto& scheduleMode = GroupIMViewController::later().scheduleMode;
  const bool scheduled = scheduleMode && scheduleMode(vc_);
  QPointer<GroupIMViewController> weakView(&vc_);
  platform::DispatchQueue::global()->async([weakView, fileURLs, images, scheduled, groupId] {
    chatfiles::Plan plan = chatfiles::makePlan(fileURLs, images);
    platform::DispatchQueue::main()->async([weakView, plan = std::move(plan), scheduled, groupId] {
      if (weakView) groupfiles::carryOut(*weakView, plan, scheduled, groupId);
    });
  });
}
