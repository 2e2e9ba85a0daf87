/*
 * Links the group chat view's handling of dropped files to the code that sends to a group. Drag
 * events and file lists go from the view to a ChatDroppedFiles helper made on first use. For the
 * sending itself, frameFileSends hands out functions bound to the group shown at that moment.
 * Immediate sends pass through a replaceable sender that falls back to the group sending manager,
 * while scheduled ones use the view's own table of later sends.
 */
#include "ui/group/GroupDroppedFiles.h"

#include "core/filetransfer/MediaUploadObject.h"
#include "core/groupsending/GroupIMManager.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

namespace groupfiles {

namespace {

std::optional<Sender>& testSender() {
  static std::optional<Sender> s;
  return s;
}

const Sender& sender() {
  // Checked at each call, so a replacement takes effect at once and clearing it brings the manager
  // back.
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

}  // namespace

void setSenderForTesting(std::optional<Sender> s) {
  testSender() = std::move(s);
}

}  // namespace groupfiles

ChatDroppedFiles& GroupIMViewController::droppedFiles() {
  if (!droppedFiles_) droppedFiles_ = std::make_shared<ChatDroppedFiles>(*this);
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

std::optional<ConversationSource::FileSends> GroupSource::frameFileSends() {
  const GroupInfoPtr group = view_.roomInfo_;
  // Without a group or a group id there is no target, so no functions are handed out.
  if (!group || !group->groupId) return std::nullopt;
  // Copied into the lambdas, so files still go to this group if the view shows another one by the
  // time they are sent.
  const qint64 groupId = *group->groupId;
  const GroupIMViewController::Later& later = GroupIMViewController::later();
  FileSends out;
  // The mode is read once here, so switching it later does not change this set of sends.
  out.scheduled = chatschedule::isOn(view_);
  chatfiles::Sends& sends = out.sends;
  sends.sendVideo = [groupId](const QUrl& url) { groupfiles::sender().sendVideo(url, groupId); };
  sends.sendFile = [groupId](const QUrl& url) { groupfiles::sender().sendFile(url, groupId); };
  sends.sendMediaObjects = [groupId](const QList<filetransfer::MediaUploadObjectPtr>& objects) {
    groupfiles::sender().sendMediaObjects(objects, groupId, false);
  };
  chatfiles::setScheduleSends(sends, view_, later.sendScheduleVideoMessage, later.sendSchedulePhotoMessage,
                              later.sendScheduleFileMessage);
  return out;
}
