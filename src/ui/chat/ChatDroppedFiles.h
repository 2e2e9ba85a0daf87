#pragma once
// Files and pictures dropped on a chat view or sent to it: the overlay shown while files are
// dragged over the chat (the side list left free), the drop, and sending what was dropped, picked
// or pasted by its kind (ChatFilesPlan.h). The disk is read off the GUI thread; the sends then run
// on it in order. Where they go, and whether the user may send at all, the view's conversation
// source answers. Owned by the view; GUI thread only.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include "ui/chat/ChatDropOverlay.h"
#include "ui/chat/ChatFilesPlan.h"

class BaseMessageViewController;
class IMDragView;

class ChatDroppedFiles : public QObject {
  Q_OBJECT

 public:
  explicit ChatDroppedFiles(BaseMessageViewController& view);
  ~ChatDroppedFiles() override;

  // Over the chat, the side list left free; hidden except during a file drag.
  IMDragView* dragView() const { return dragView_; }
  void layoutDragView();
  // The overlay shows; 0.2 s after the drag ends it hides, unless another drag began meanwhile.
  void onGlobalDragStart();
  void onGlobalDragEnd();
  // A drop: the drag ends and the overlay hides at once; when the user may send, the dropped URLs
  // and pictures are sent (texts are left out).
  void dragViewFilePaths(const QVariantList& filePaths);
  // Free space first, then each URL by its kind and each picture: videos and files in list order,
  // then photos and GIFs together, the refusal notice last; or, in schedule mode, each item
  // scheduled. Nothing when the source has nowhere to send.
  void checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BaseMessageViewController& view_;
  IMDragView* dragView_ = nullptr;
  ChatDropOverlay overlay_;
};

namespace chatfiles {

// A kind's scheduled-message senders as the plan's sends; each does nothing once the view is
// gone, and an unset one stays unset (the plan logs it and leaves its item out).
template <class View, class Video, class Photo, class File>
void setScheduleSends(Sends& sends, View& view, const Video& video, const Photo& photo, const File& file) {
  QPointer<View> weak(&view);
  if (video)
    sends.scheduleVideo = [weak, video](const QUrl& url) {
      if (weak) video(*weak, url);
    };
  if (photo)
    sends.schedulePhoto = [weak, photo](const QImage& image, const QByteArray& gif) {
      if (weak) photo(*weak, image, gif);
    };
  if (file)
    sends.scheduleFile = [weak, file](const QUrl& url, const QString& name) {
      if (weak) file(*weak, url, name);
    };
}

}  // namespace chatfiles
