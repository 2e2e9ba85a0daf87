#pragma once
// Files and pictures into a one-to-one chat, and what shows behind its rows: the drop overlay shown
// while files are dragged over the chat, the file button's open panel, sending what was dropped,
// picked or pasted by its kind (IMViewControllerFilesPlan.h), and the wallpaper. The chat view owns
// one (IMViewController::files()); GUI thread only, the disk is read off it.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include "platform/NotificationCenter.h"
#include "ui/chat/ChatDropOverlay.h"

class IMBackgroundView;
class IMDragView;
class IMViewController;
class QFileDialog;

class IMViewFiles {
 public:
  static constexpr int kDragViewHideDelayMs = ChatDropOverlay::kHideDelayMs;

  explicit IMViewFiles(IMViewController& vc);
  ~IMViewFiles();

  // The overlay over the chat (the posts side list left free), hidden except during a drag.
  IMDragView* dragView() const { return dragView_; }
  // The wallpaper behind the message table, as large as the table.
  IMBackgroundView* backgroundView() const { return backgroundView_; }
  // The views follow the chat view's layout.
  void layoutViews();

  // The overlay shows; 0.2 s after the drag ends it hides, unless another drag began meanwhile.
  void onGlobalDragStart();
  void onGlobalDragEnd();
  // The overlay's drop: the drag ends and the overlay hides at once; dropped URLs and pictures go
  // to checkFileTypeAndSendURLs (texts are left out).
  void dragViewFilePaths(IMDragView* view, const QVariantList& filePaths);

  // Sends files and pictures by their kinds: a blocked peer gets the unblock request instead;
  // what reads the disk runs off the GUI thread, then the sends run in order (videos and files in
  // list order, then photos and GIFs together, the refusal notice last), or, in schedule mode, each
  // item is scheduled.
  void checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images);
  // The file button: the unblock request for a blocked peer; otherwise the open panel (several
  // files, "btn_send"), whose choice is sent in one call.
  void fileBtnAction();
  void videoFileAction() { fileBtnAction(); }
  QFileDialog* openPanelForTesting() const;

  // The room's wallpaper, else the account's, or none (the table's "EDEDED"); see
  // IMViewControllerWallpaperKeys.h. Pictures are read off the GUI thread.
  void updateBGImageView();
  // A wallpaper saved for this chat's contact: the room's row is read again, then redrawn.
  void wallPaperChangeNotif(const platform::Notification& notification);

 private:
  void applyWallpaper(const QImage& image);

  IMViewController& vc_;
  IMDragView* dragView_ = nullptr;
  ChatDropOverlay overlay_;
  IMBackgroundView* backgroundView_ = nullptr;
  quint64 wallpaperGeneration_ = 0;
  QPointer<QFileDialog> openPanel_;
};
