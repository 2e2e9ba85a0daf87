/*
 * Asks the gallery's feature entry directly for content on the first photos of a room, and times
 * the call, the first paint, the main picture and the filled strip. One window serves every open,
 * while the content is deleted and made anew. openOnce() clears the image cache and settles before
 * its timer starts, then polls paint watchers while events run. A good open leaves the payloads,
 * picture, picture area and strip cell count for the bare side, which therefore needs one open
 * before its own first run.
 */
#include "GalleryOpen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "../common/EventWaits.h"
#include "../messagelist/PaintShowing.h"
#include "app/GalleryWiring.h"
#include "core/chatlist/ChatListRow.h"
#include "core/foundation/BundleEx.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/gallery/GalleryImageView.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace bench {

namespace {

constexpr int kOpenTimeoutMs = 30000;
constexpr int kSettleTimeoutMs = 30000;

}  // namespace

GalleryOpen::GalleryOpen(ChatRoomPtr room, int photos, int shown)
    : room_(std::move(room)), photos_(photos), shown_(shown) {
  app::galleryWindows(features_);
  // The gallery's window as the main window makes it: resizable, its title, its size.
  window_ = std::make_unique<ResizableCustomTittleWindowController>(foundation::localized(mainwindow::kPhotosTitleKey));
  // The unique_ptr owns the window and later opens use it again, so closing must not delete it.
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->resize(MainFeatureWindows::kGallerySize);
}

GalleryOpen::~GalleryOpen() {
  // Content first, while its window still exists, then the window; the settle comes last to finish
  // the work both leave behind.
  closeContent();
  window_.reset();
  settle(kSettleTimeoutMs);
}

bool GalleryOpen::spinUntil(const std::function<bool()>& done, int timeoutMs, double* longestStep) {
  return benchwait::spinUntil(done, timeoutMs, longestStep);
}

bool GalleryOpen::settle(int timeoutMs) {
  return benchwait::settle(timeoutMs);
}

void GalleryOpen::closeContent() {
  if (!window_) return;
  window_->closeWindow();
  // Another room's gallery starts afresh: the window stays, its content goes.
  window_->setContentViewController(nullptr);
  delete content_.data();
}

// Counts the strip cells that touch the viewport, partly visible ones included. With rows 3 to 9
// in view, rows 0 to 2 are passed over, row 10 ends the scan and the answer is 7.
int GalleryOpen::cellsOnScreen() const {
  if (!content_) return 0;
  GalleryThumbnailView* strip = content_->bottomCollectionView();
  const QRect area = strip->viewport()->rect();
  int cells = 0;
  // The cells on screen are one run: the scan ends after it (a room's strip holds thousands).
  for (int row = 0; row < strip->numberOfRowsShown(); ++row) {
    const bool on = strip->visualRect(strip->model()->index(row, 0)).intersects(area);
    if (!on && cells > 0) break;
    if (on) ++cells;
  }
  return cells;
}

// True once every cell in view has its thumbnail; cells outside the viewport are not looked at, so
// the strip time does not wait for the whole room.
bool GalleryOpen::stripFilled() const {
  if (!content_ || !content_->bottomCollectionView()->isVisible()) return false;
  GalleryThumbnailView* strip = content_->bottomCollectionView();
  const int rows = static_cast<int>(content_->chatArray().size());
  // The strip's row count has to agree with the content's photos before rows are used as indexes
  // into both.
  if (strip->numberOfRowsShown() != rows) return false;
  const QRect area = strip->viewport()->rect();
  int cells = 0;
  for (int row = 0; row < rows; ++row) {
    if (!strip->visualRect(strip->model()->index(row, 0)).intersects(area)) {
      if (cells > 0) break;
      continue;
    }
    // An item not made yet has not been painted.
    if (!content_->itemMade(row) || content_->itemAt(row)->thumbImage.isNull()) return false;
    ++cells;
  }
  // No cell in view counts as not filled; otherwise an empty strip would end the timing at once.
  return cells > 0;
}

std::optional<GalleryTiming> GalleryOpen::openOnce() {
  // Untimed: the former gallery gone with its work, the decoded pictures forgotten, the room's
  // photo messages read as the main window reads them before it asks for the content.
  closeContent();
  DNMRMediaFileManager::instance().clearCache();
  if (!settle(kSettleTimeoutMs)) {
    error_ = QStringLiteral("the former gallery's work did not settle");
    return std::nullopt;
  }
  const QList<ChatPtr> photos = room_->loadPhotoMessages();
  // The count must match exactly. The loop below also relies on it: at(i) needs shown_ to be no
  // larger than photos_.
  if (photos.size() != photos_) {
    error_ = QStringLiteral("the room holds %1 photo messages, not %2").arg(photos.size()).arg(photos_);
    return std::nullopt;
  }
  mainview::FeatureRequest request;
  request.room = chatlist::ChatListRow(room_);
  for (int i = 0; i < shown_; ++i) request.photos.append(photos.at(i));
  request.needShowMenuPage = false;
  request.selectedIndex = 0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the rectangle is null, and the largest picture size becomes 0 x 0.
  const QRect visible = screen ? screen->availableGeometry() : QRect();
  request.mainImgViewMaxSize = QSize(qRound(visible.width() * MainFeatureWindows::kGalleryImageShare),
                                     qRound(visible.height() * MainFeatureWindows::kGalleryImageShare));

  GalleryTiming timing;
  bool anyPaint = false;
  // The watchers are made before the content exists, so they go through content_ at every call and
  // answer null or false until it is set.
  PaintShowing picturePainted([this]() -> QWidget* { return content_ ? content_->mainImageView() : nullptr; },
                              [this] { return content_ && !content_->mainImageView()->image().isNull(); });
  PaintShowing stripPainted(
      [this]() -> QWidget* { return content_ ? content_->bottomCollectionView()->viewport() : nullptr; },
      [this] { return stripFilled(); });
  PaintShowing contentPainted([this]() -> QWidget* { return content_.data(); },
                              [&anyPaint] {
                                // Accepts any paint, and keeps a flag that the timeout message can
                                // report.
                                anyPaint = true;
                                return true;
                              });
  QElapsedTimer timer;
  timer.start();
  // The timer is already running, so the time for making the content counts in every figure, not
  // only in `made`.
  QWidget* answer = features_.galleryContent(nullptr, nullptr, request);
  content_ = qobject_cast<BVGalleryViewController*>(answer);
  if (!content_) {
    // An answer of another type has been given to no window yet, so it is deleted here; a null
    // answer is fine too.
    delete answer;
    error_ = QStringLiteral("the gallery entry answered no gallery");
    return std::nullopt;
  }
  timing.made = timer.nsecsElapsed() / 1e9;
  window_->setContentViewController(content_);
  windowpresent::present(window_.get(), nullptr, windowpresent::Place::CentreWhenHidden);
  const bool shown = spinUntil(
      [&] {
        const double now = timer.nsecsElapsed() / 1e9;
        // The first paint is recorded but not waited for: the spin ends on picture and strip
        // alone. Each figure is the moment a poll noticed the paint, so with the picture seen at
        // 0.040 s and the strip at 0.065 s the spin ends at 0.065 s.
        if (timing.firstPaint == 0 && contentPainted.painted()) timing.firstPaint = now;
        if (timing.picture == 0 && picturePainted.painted()) timing.picture = now;
        if (timing.strip == 0 && stripPainted.painted()) timing.strip = now;
        return timing.picture > 0 && timing.strip > 0;
      },
      kOpenTimeoutMs, &timing.longestStep);
  if (!shown) {
    error_ = QStringLiteral(
                 "the gallery did not paint its picture and strip within %1 s (content painted %2, picture %3, "
                 "strip filled %4)")
                 .arg(kOpenTimeoutMs / 1000)
                 .arg(anyPaint)
                 .arg(!content_->mainImageView()->image().isNull())
                 .arg(stripFilled());
    return std::nullopt;
  }

  // What was shown: the first photo, whole, in a strip of all of them.
  payloads_.clear();
  // Same records in the same order as the request, so the bare side parses exactly the entries the
  // gallery was given.
  for (int i = 0; i < shown_; ++i) payloads_ << photos.at(i)->text();
  shownPicture_ = content_->mainImageView()->image();
  pictureArea_ = content_->mainImageView()->size();
  stripCells_ = cellsOnScreen();
  // A painted picture and a filled strip do not prove which photo is chosen or how many are held,
  // so both are checked before the times are handed out.
  if (content_->selectedIndex() != 0 || content_->chatArray().size() != shown_ ||
      content_->bottomCollectionView()->numberOfRowsShown() != shown_ || content_->menuPageShown()) {
    error_ = QStringLiteral("the gallery shows item %1 of %2 (strip %3, grid page %4), not the first of %5")
                 .arg(content_->selectedIndex())
                 .arg(content_->chatArray().size())
                 .arg(content_->bottomCollectionView()->numberOfRowsShown())
                 .arg(content_->menuPageShown())
                 .arg(shown_);
    return std::nullopt;
  }
  return timing;
}

// Renders the window as it stands now, so after an open it shows that open's content; a null image
// if there is no window.
QImage GalleryOpen::grabWindow() const {
  return window_ ? window_->grab().toImage() : QImage();
}

}  // namespace bench
