#pragma once
// Files and pictures into a one-to-one chat: the drop overlay and the sending of what was
// dropped, picked or pasted (ui/chat/ChatDroppedFiles.h). The chat view owns one
// (IMViewController::files()); GUI thread only, the disk is read off it.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include "ui/chat/ChatDroppedFiles.h"

class IMViewController;
class QFileDialog;

class IMViewFiles {
 public:
  explicit IMViewFiles(IMViewController& vc);
  ~IMViewFiles();

  // The overlay over the chat and the sends of what it takes.
  ChatDroppedFiles& dropped() { return dropped_; }
  IMDragView* dragView() const { return dropped_.dragView(); }
  // The views follow the chat view's layout.
  void layoutViews();

  // A blocked peer gets the unblock request instead (OneToOneSource::frameFileSends).
  void checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
    dropped_.checkFileTypeAndSendURLs(fileURLs, images);
  }
  // The file button's open panel while it shows (the button is the chat base's fileBtnAction).
  QFileDialog* openPanelForTesting() const;

 private:
  IMViewController& vc_;
  ChatDroppedFiles dropped_;
};
