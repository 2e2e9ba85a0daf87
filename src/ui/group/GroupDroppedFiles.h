#pragma once
// Files and pictures into a group chat: the drop overlay shown while files are dragged over the
// chat, and sending what was dropped, picked or pasted by its kind (ui/chat/ChatFilesPlan.h) with
// the group sending manager, or in schedule mode as scheduled messages. The disk is read off the
// GUI thread; the sends then run on it in order. Owned by the view
// (GroupIMViewController::droppedFiles()).
#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "ui/chat/ChatDropOverlay.h"

class GroupIMViewController;
class IMDragView;

namespace filetransfer {
class MediaUploadObject;
}

namespace groupfiles {

// What the sends go through: the group sending manager. Tests may record instead.
struct Sender {
  std::function<void(const QUrl& url, qint64 groupId)> sendVideo;
  std::function<void(const QUrl& url, qint64 groupId)> sendFile;
  std::function<void(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, qint64 groupId,
                     bool unGroupSend)>
      sendMediaObjects;
};
void setSenderForTesting(std::optional<Sender> sender);

}  // namespace groupfiles

class GroupDroppedFiles : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDragViewHideDelayMs = ChatDropOverlay::kHideDelayMs;

  explicit GroupDroppedFiles(GroupIMViewController& view);
  ~GroupDroppedFiles() override;

  // Over the chat, the posts side list left free; hidden except during a file drag.
  IMDragView* dragView() const { return dragView_; }
  // The overlay shows; 0.2 s after the drag ends it hides, unless another drag began meanwhile.
  void onGlobalDragStart();
  void onGlobalDragEnd();
  // A drop: the overlay hides at once; when the user may speak, the dropped URLs and pictures are
  // sent (texts are left out), else the speaking-limit notice shows.
  void dragViewFilePaths(IMDragView* view, const QVariantList& filePaths);
  // Free space first, then each URL by its kind and each picture; too long videos and too large
  // files are left out and told in one notice at the end.
  void checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutDragView();

  GroupIMViewController& vc_;
  IMDragView* dragView_ = nullptr;
  ChatDropOverlay overlay_;
};
