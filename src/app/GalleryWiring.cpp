/*
 * Supplies the gallery widget to the main window's gallery and to the post windows. The main
 * window uses one callback that makes or refills the gallery, while the post windows make it with
 * one hook and fill it with others.
 */
#include "app/GalleryWiring.h"

#include "ui/gallery/BVGalleryViewController.h"
#include "ui/posts/PostWindowHooks.h"

namespace app {

void galleryWindows(MainViewController::FeatureWindows& features) {
  features.galleryContent = [](MainViewController*, QWidget* current,
                               const mainview::FeatureRequest& request) -> QWidget* {
    auto* gallery = qobject_cast<BVGalleryViewController*>(current);
    if (!gallery) {
      gallery = new BVGalleryViewController;
      // The size limit is set at creation only; a later request that reuses the gallery does not
      // change it.
      gallery->setMainImgViewMaxSize(request.mainImgViewMaxSize);
    }
    gallery->setRoomInfo(request.room);
    // An absent value leaves the menu page as it is, false hides it at once, and true is noted for
    // the next showing.
    if (request.needShowMenuPage) {
      gallery->setNeedShowMenuPage(*request.needShowMenuPage);
      if (!*request.needShowMenuPage) gallery->showMenuPage(false);
    }
    gallery->setChatArray(request.photos);
    // The index follows the photos it points into. With no index, a new gallery (`current` is
    // null, so it differs) starts at 0, while a reused one is given no new selection.
    if (request.selectedIndex) {
      gallery->setSelectedIndex(*request.selectedIndex);
    } else if (current != gallery) {
      gallery->setSelectedIndex(0);
    }
    // Already shown: the grid page comes up at once, not at the next opening.
    if (request.needShowMenuPage.value_or(false) && gallery->isVisible()) {
      gallery->showMenuPage(true);
      // The page is already up, so the note is cleared and the next opening does not bring it up
      // again.
      gallery->setNeedShowMenuPage(false);
    }
    return gallery;
  };

  postwindows::Hooks& hooks = postwindows::hooks();
  hooks.makeGallery = [](QSize maxImageSize, std::function<void()> closeWindow) -> QWidget* {
    auto* gallery = new BVGalleryViewController;
    gallery->setMainImgViewMaxSize(maxImageSize);
    gallery->closeWindow = std::move(closeWindow);
    return gallery;
  };
  hooks.showGallery = [](QWidget* content, const QList<posts::PostFilePtr>& files, quint32 index) {
    auto* gallery = qobject_cast<BVGalleryViewController*>(content);
    if (!gallery) return;
    // Files first, then the index that selects among them.
    gallery->setPostFiles(files);
    gallery->setSelectedIndex(index);
  };
  hooks.showAlbumCover = [](QWidget* content, const posts::PostFilePtr& cover,
                            std::function<void(std::optional<qint64>, const QString&)> setCover) {
    auto* gallery = qobject_cast<BVGalleryViewController*>(content);
    if (!gallery) return;
    gallery->hideAddToPostButton(true);
    gallery->setCoverObject(cover);
    // One album at a time: the choice goes to the album that showed the gallery last.
    QObject::disconnect(gallery, &BVGalleryViewController::onSetNoteCover, nullptr, nullptr);
    // With the gallery as context the connection ends with it. An empty `setCover` leaves the
    // signal unconnected after the disconnect above.
    if (setCover) QObject::connect(gallery, &BVGalleryViewController::onSetNoteCover, gallery, std::move(setCover));
  };
  hooks.resizeGallery = [](QWidget* content) {
    if (auto* gallery = qobject_cast<BVGalleryViewController*>(content)) gallery->resizeToFitWindow();
  };
}

}  // namespace app
