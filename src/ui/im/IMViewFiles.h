#pragma once
// Files and pictures into a one-to-one chat, and what shows behind its rows: the drop overlay and
// the sending of what was dropped, picked or pasted (ui/chat/ChatDroppedFiles.h), and the
// wallpaper. The chat view owns
// one (IMViewController::files()); GUI thread only, the disk is read off it.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include "platform/NotificationCenter.h"
#include "ui/chat/ChatDroppedFiles.h"

class IMBackgroundView;
class IMViewController;
class QFileDialog;

class IMViewFiles {
 public:
  explicit IMViewFiles(IMViewController& vc);
  ~IMViewFiles();

  // The overlay over the chat and the sends of what it takes.
  ChatDroppedFiles& dropped() { return dropped_; }
  IMDragView* dragView() const { return dropped_.dragView(); }
  // The wallpaper behind the message table, as large as the table.
  IMBackgroundView* backgroundView() const { return backgroundView_; }
  // The views follow the chat view's layout.
  void layoutViews();

  // A blocked peer gets the unblock request instead (OneToOneSource::frameFileSends).
  void checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
    dropped_.checkFileTypeAndSendURLs(fileURLs, images);
  }
  // The file button's open panel while it shows (the button is the chat base's fileBtnAction).
  QFileDialog* openPanelForTesting() const;

  // The room's wallpaper, else the account's, or none (the table's "EDEDED"); see
  // IMViewControllerWallpaperKeys.h. Pictures are read off the GUI thread.
  void updateBGImageView();
  // A wallpaper saved for this chat's contact: the room's row is read again, then redrawn.
  void wallPaperChangeNotif(const platform::Notification& notification);

 private:
  void applyWallpaper(const QImage& image);

  IMViewController& vc_;
  ChatDroppedFiles dropped_;
  IMBackgroundView* backgroundView_ = nullptr;
  quint64 wallpaperGeneration_ = 0;
};
