#pragma once
// One square tile of an album's photo or video: the picture (aspect-fill, rounded 4), and the
// overlays its owner shows or hides for each item: sending (an animated cancel mark on a dark
// circle), retry, the selection mark with its serial number in counting mode, the cover of an
// item removed by an admin, the expired mark, and on hover the more button over a top gradient.
//
// A plain object that the owner's painted list paints into a rectangle and feeds pointer events
// (no widget per tile). It never touches records, files or the network: the owner fills the
// picture and decides the overlays. GUI thread only.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

namespace foundation {
class AnimatedPicture;
}

class AlbumMediaView {
 public:
  static constexpr int kCornerRadius = 4;
  static constexpr int kMoreButtonSide = 20;
  static constexpr int kMoreButtonTop = 4;
  static constexpr int kMoreButtonRight = 2;
  static constexpr int kCheckSide = 22;
  static constexpr int kCheckInset = 6;

  // Each callback is optional: an unset one swallows its event.
  struct Delegate {
    std::function<void(AlbumMediaView* tile)> onMediaViewLeftClick;
    std::function<void(AlbumMediaView* tile)> onMediaViewRightClick;
    std::function<void(AlbumMediaView* tile)> onMediaViewMoreButtonClick;
  };

  AlbumMediaView();
  ~AlbumMediaView();

  Delegate delegate;

  // Overlays, shown or hidden by the owner.
  bool inProgressShown = false;
  bool redoShown = false;
  bool selectedShown = false;
  bool adminDeleteShown = false;
  bool expiredShown = false;
  bool playShown = false;
  // The text over a removed item; the owner may replace it.
  QString adminDeleteText;
  // Whether hovering shows the more button and the top gradient.
  bool enableMoreButton = false;

  // The picture; a null image clears it.
  void setImage(const QImage& image) { cacheImage_ = image; }
  const QImage& cacheImage() const { return cacheImage_; }

  // The selection mark: the number image with the serial number when selected in counting mode,
  // the ticked box when selected otherwise, the empty box when not selected. It does not show or
  // hide the mark (selectedShown does).
  void setSelected(bool selected, bool countingMode, int serialNumber);
  const QString& selectedImageName() const { return selectedImageName_; }
  bool selectedLabelShown() const { return selectedLabelShown_; }
  const QString& selectedLabelText() const { return selectedLabelText_; }

  // Restarts the sending animation (owners call it each time they show the overlay).
  void reloadInprogressView();

  // Hover over the tile: with enableMoreButton, the more button and top gradient follow it.
  void pointerEntered();
  void pointerLeft();
  bool moreButtonShown() const { return moreButtonShown_; }
  bool topGradientShown() const { return moreButtonShown_; }

  // A press at a point of the tile's rectangle (in the same coordinates as `tile`); always taken.
  void mousePress(const QRect& tile, const QPoint& point, bool rightButton);

  void paint(QPainter* painter, const QRect& tile);
  static QRect moreButtonRect(const QRect& tile);
  static QRect checkRect(const QRect& tile);

 private:
  QImage cacheImage_;
  QString selectedImageName_;
  bool selectedLabelShown_ = false;
  QString selectedLabelText_;
  bool moreButtonShown_ = false;
  std::shared_ptr<foundation::AnimatedPicture> progress_;
};
