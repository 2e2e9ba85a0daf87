/*
 * Drives a gallery open through the real main window and times it by polling. prepare() has to
 * succeed first, because it makes the main view that openOnce() and gallery() reach. openOnce()
 * closes the former gallery, posts the two notifications, spins the event loop until both times
 * are filled, then checks what is shown and keeps the sizes for the bare side. A failure leaves
 * its reason in error_.
 */
#include "GalleryClick.h"

#include <QElapsedTimer>

#include "../common/EventWaits.h"
#include "../messagelist/PaintShowing.h"
#include "app/GalleryWiring.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/gallery/GalleryImageView.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"

namespace bench {

namespace {

constexpr int kTimeoutMs = 60000;

}  // namespace

GalleryClick::GalleryClick() = default;

GalleryClick::~GalleryClick() {
  // Popups are closed through the main view, so this comes before the window goes; the settle then
  // runs down the work both leave behind.
  if (main_) main_->featureWindows()->closeAllPopupWindow();
  window_.reset();
  benchwait::settle(kTimeoutMs);
}

bool GalleryClick::prepare() {
  MainViewController::FeatureWindows features;
  app::galleryWindows(features);
  MainViewController::setFeatureWindows(features);
  auto* content = new MainViewController;
  // A guarded pointer without ownership: it turns null when the view is deleted, which openOnce()
  // reports as a failure.
  main_ = content;
  window_ = std::make_unique<MainWindowController>(content);
  window_->resize(1200, 800);
  window_->show();
  if (!benchwait::settle(kTimeoutMs)) {
    error_ = QStringLiteral("the main window's start did not settle");
    return false;
  }
  return true;
}

// Looked up anew at each call, as the gallery comes and goes with every open; null while there is
// none or when the window holds another type.
BVGalleryViewController* GalleryClick::gallery() const {
  return main_ ? qobject_cast<BVGalleryViewController*>(main_->featureWindows()->galleryWindow().vc.data()) : nullptr;
}

std::optional<GalleryClickTiming> GalleryClick::openOnce(const ChatRoomPtr& room, int photos) {
  if (!main_) {
    error_ = QStringLiteral("the main window is gone");
    return std::nullopt;
  }
  // Untimed: the former gallery gone with its work, the decoded pictures forgotten, the chosen
  // photo's record at hand as the chat view holds it.
  main_->featureWindows()->closeAllPopupWindow();
  DNMRMediaFileManager::instance().clearCache();
  const QList<ChatPtr> first = room->loadPhotoMessages(1);
  if (first.isEmpty() || !benchwait::settle(kTimeoutMs)) {
    error_ = QStringLiteral("the room has no photo, or the former gallery's work did not settle");
    return std::nullopt;
  }

  GalleryClickTiming timing;
  // Set up before the posts, when no gallery exists yet, so both lambdas ask gallery() each time
  // instead of keeping a pointer.
  PaintShowing picturePainted([this]() -> QWidget* { return gallery() ? gallery()->mainImageView() : nullptr; },
                              [this] { return gallery() && !gallery()->mainImageView()->image().isNull(); });
  QElapsedTimer timer;
  timer.start();
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kShowGalleryNotification, QVariantList{QVariant::fromValue(room), QVariant()});
  center.post(foundation::kSelectGalleryItemNotification, QVariant::fromValue(first.first()));
  const bool shown = benchwait::spinUntil(
      [&] {
        const double now = timer.nsecsElapsed() / 1e9;
        // Zero means not seen yet, so each time is taken once: a picture seen at 0.03 s keeps that
        // value while the spin goes on to the last photo at 0.12 s.
        if (timing.picture == 0 && picturePainted.painted()) timing.picture = now;
        if (timing.whole == 0 && gallery() && gallery()->chatArray().size() == photos) timing.whole = now;
        return timing.picture > 0 && timing.whole > 0;
      },
      kTimeoutMs, &timing.longestStep);
  if (!shown) {
    error_ = QStringLiteral(
                 "the gallery did not paint its picture and take all %1 photos within %2 s (picture %3, "
                 "photos %4)")
                 .arg(photos)
                 .arg(kTimeoutMs / 1000)
                 .arg(timing.picture > 0)
                 .arg(gallery() ? gallery()->chatArray().size() : -1);
    return std::nullopt;
  }
  // The watcher accepts any non-null image; this makes sure it belongs to item 0 and not to the
  // grid page.
  if (gallery()->selectedIndex() != 0 || gallery()->menuPageShown()) {
    error_ = QStringLiteral("the gallery shows item %1 (grid page %2), not the first photo")
                 .arg(gallery()->selectedIndex())
                 .arg(gallery()->menuPageShown());
    return std::nullopt;
  }
  // Reached only by a good open, so a failed one leaves the former sizes in place.
  windowSize_ = main_->featureWindows()->galleryWindow().wc->size();
  pictureArea_ = gallery()->mainImageView()->size();
  return timing;
}

}  // namespace bench
