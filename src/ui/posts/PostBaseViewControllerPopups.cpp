// The pop-ups every post window opens for its post: the likes list, the read-only file list and
// the photo and video gallery.
#include <QGuiApplication>
#include <QScreen>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/HookSlot.h"
#include "ui/posts/BVPostLikeViewController.h"
#include "ui/posts/PostBaseViewController.h"
#include "ui/posts/PostWindowHooks.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace postwindows {

// The reference is not const, so the same call serves to register the hooks and to read them. The
// file list and the gallery each need their make and show hooks and only log when one is empty;
// resizeGallery may stay empty.
Hooks& hooks() {
  return uihooks::slot<Hooks>();
}

}  // namespace postwindows

namespace {

const QString kLikesKey = QStringLiteral("Likes");
const QString kFileListKey = QStringLiteral("File List");
constexpr int kFileListMinWidth = 501;
constexpr int kFileListMinHeight = 420;
constexpr int kGallerySide = 600;
// Share of the screen's usable width and height given to a picture: 1920 by 1040 allows 1152 by
// 624.
constexpr double kGalleryImageShare = 0.6;

}  // namespace

// ---- Slots ----

ChooseContactViewController* PostBaseViewController::chooseForwardViewController() const {
  // This and the getters below read QPointers, so they give null once the widget has been
  // destroyed, even if no code emptied the slot.
  return chooseForwardViewController_;
}
CustomTittleWindowController* PostBaseViewController::postLikeWindowController() const {
  return postLikeWindowController_;
}
BVPostLikeViewController* PostBaseViewController::postLikeVC() const {
  return postLikeVC_;
}
CustomTittleWindowController* PostBaseViewController::editFileListWindowController() const {
  return editFileListWindowController_;
}
QWidget* PostBaseViewController::editFileListViewController() const {
  return editFileListViewController_;
}
QWidget* PostBaseViewController::postGalleryViewController() const {
  return postGalleryViewController_;
}
ResizableCustomTittleWindowController* PostBaseViewController::postGalleryWindowController() const {
  return postGalleryWindowController_;
}

void PostBaseViewController::showPostLikeList(const posts::PostPtr& post) {
  // A likes window the user closed may still await deletion, but didCloseWindow has emptied its
  // slot, so a new one is made here. An open window is kept and only gets the new post and title.
  if (!postLikeWindowController_ || !postLikeVC_) {
    auto* window = new CustomTittleWindowController(QString(), this);
    auto* likes = new BVPostLikeViewController;
    window->setContentViewController(likes);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &PostBaseViewController::didCloseWindow);
    postLikeVC_ = likes;
    postLikeWindowController_ = window;
  }
  // A null post and a post without a count both give a title for 0 likes.
  const qint64 likes = post ? post->likeCount.value_or(0) : 0;
  postLikeWindowController_->setTitleStr(MiscUtil::countWithUnit(likes, kLikesKey));
  // Set before setPost, so the view already knows its usage when the post arrives.
  postLikeVC_->usageType = usageType;
  postLikeVC_->setPost(post);
  postLikeWindowController_->show();
  postLikeWindowController_->raise();
}

void PostBaseViewController::openFileList(const QList<posts::PostFilePtr>& files, const posts::PostPtr&,
                                          const QString& title) {
  const postwindows::Hooks& hooks = postwindows::hooks();
  // Checked before anything is built, so without the hooks no empty window appears.
  if (!hooks.makeFileList || !hooks.showFileList) {
    DLogWarn("post file list: no file list window is registered");
    return;
  }
  if (!editFileListWindowController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kFileListKey), this);
    window->setMinimumSize(kFileListMinWidth, kFileListMinHeight);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &PostBaseViewController::didCloseWindow);
    editFileListWindowController_ = window;
  }
  editFileListWindowController_->setTitleStr(title.isNull() ? QString(QLatin1String("")) : title);
  // Window and content are made separately. If makeFileList gives null, the window stays in its
  // slot unshown, and the next request tries only the content again.
  if (!editFileListViewController_) {
    QWidget* list = hooks.makeFileList();
    if (!list) {
      DLogWarn("post file list: the file list window made no content");
      return;
    }
    editFileListViewController_ = list;
    editFileListWindowController_->setContentViewController(list);
  }
  // Runs on every request, since the kept list widget still holds the files of the previous one.
  hooks.showFileList(editFileListViewController_, files);
  // Modal without waiting here: the list's finish button closes the window, which ends the run.
  editFileListWindowController_->setWindowModality(Qt::ApplicationModal);
  editFileListWindowController_->show();
  editFileListWindowController_->raise();
}

void PostBaseViewController::openPhotosVCFromArray(const QList<posts::PostFilePtr>& files, quint32 index) {
  const postwindows::Hooks& hooks = postwindows::hooks();
  if (!hooks.makeGallery || !hooks.showGallery) {
    DLogWarn("post gallery: no gallery window is registered");
    return;
  }
  if (!postGalleryWindowController_ || !postGalleryViewController_) {
    // Stays 0 by 0 when the window has no screen, and is passed to makeGallery like that.
    QSize maxImage(0, 0);
    if (const QScreen* screen = window()->screen()) {
      const QRect visible = screen->availableGeometry();
      maxImage = QSize(static_cast<int>(visible.width() * kGalleryImageShare),
                       static_cast<int>(visible.height() * kGalleryImageShare));
    }
    // The window is made before its content because the close callback given to makeGallery refers
    // to it. The slots are filled only after the content exists, so a failure leaves them as they
    // were.
    auto* galleryWindow = new ResizableCustomTittleWindowController(MiscUtil::getAppName(), this);
    // The gallery keeps the callback and may call it after the window has gone; a weak pointer
    // turns that into a no-op.
    QPointer<ResizableCustomTittleWindowController> weakWindow(galleryWindow);
    QWidget* gallery = hooks.makeGallery(maxImage, [weakWindow] {
      if (weakWindow) weakWindow->closeWindow();
    });
    if (!gallery) {
      DLogWarn("post gallery: the gallery window made no content");
      // Nothing else refers to this window yet, and as a child of the post window it would
      // otherwise live as long as that does.
      galleryWindow->deleteLater();
      return;
    }
    galleryWindow->setContentViewController(gallery);
    galleryWindow->resize(kGallerySide, kGallerySide);
    connect(galleryWindow, &CustomTittleWindowController::didCloseWindow, this,
            &PostBaseViewController::didCloseWindow);
    connect(galleryWindow, &ResizableCustomTittleWindowController::windowDidResize, this,
            &PostBaseViewController::windowDidResize);
    postGalleryViewController_ = gallery;
    postGalleryWindowController_ = galleryWindow;
  }
  // Reached for a new gallery and for an open one alike, so asking again moves the open gallery to
  // the new files and index.
  hooks.showGallery(postGalleryViewController_, files, index);
  postGalleryWindowController_->show();
  postGalleryWindowController_->raise();
}

void PostBaseViewController::windowDidResize(ResizableCustomTittleWindowController* windowController) {
  // Only the current gallery counts. Once closeGalleryWindow has emptied the slots, a resize
  // signal from the closing window is ignored.
  if (!windowController || windowController != postGalleryWindowController_ || !postGalleryViewController_) return;
  if (const auto& resize = postwindows::hooks().resizeGallery) resize(postGalleryViewController_);
}

// The slot is emptied before closeWindow(), so a didCloseWindow signal sent during the close no
// longer matches the likes branch. The deletion is then scheduled here, and the local pointer
// stays usable because deleteLater waits for the event loop.
void PostBaseViewController::closeLikeWindow() {
  if (!postLikeWindowController_) return;
  CustomTittleWindowController* window = postLikeWindowController_;
  postLikeWindowController_ = nullptr;
  window->closeWindow();
  window->deleteLater();
}

// Same order as closeLikeWindow, with both slots emptied first so that galleryContent() already
// gives null while the window closes.
void PostBaseViewController::closeGalleryWindow() {
  if (!postGalleryWindowController_) return;
  ResizableCustomTittleWindowController* window = postGalleryWindowController_;
  postGalleryWindowController_ = nullptr;
  postGalleryViewController_ = nullptr;
  window->closeWindow();
  window->deleteLater();
}
