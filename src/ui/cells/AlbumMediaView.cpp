/*
 * Lays out, paints and hit-tests one tile, whose parts are plain values that the owner may also
 * change directly. Part frames are computed from the tile's size in layoutParts() and lie in the
 * tile's own coordinates. paint() shifts the painter by the tile's origin to match them, while
 * mouse positions arrive already relative to the tile and are shifted once more for the reaction
 * pill. Presses and the pill's signals end in delegate calls; changes that the tile notices itself
 * go out as needsDisplay. The delegate is a plain pointer that may be null, so it must outlive the
 * tile or be reset first.
 */
#include "ui/cells/AlbumMediaView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/foundation/BundleEx.h"
#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/cells/IMMessageVideoItemView.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kEdge = 4;
constexpr double kSelectInset = 8;
// Taller than the pill's strip: the pill takes 24 plus 4 below it, so the shade reaches 16 above
// the pill's top.
constexpr double kShadeHeight = 44;

// Aspect fill: the picture covers the frame, centred, its overflow clipped.
void paintFilled(QPainter& painter, const QRectF& frame, const QImage& image) {
  if (image.isNull() || frame.isEmpty()) return;
  QSizeF natural = image.deviceIndependentSize();
  if (natural.isEmpty()) return;
  // A 400x300 picture in a 100x100 frame becomes about 133x100; centred, it loses roughly 17 on
  // the left and on the right to the clip.
  natural.scale(frame.size(), Qt::KeepAspectRatioByExpanding);
  QRectF target(QPointF(0, 0), natural);
  target.moveCenter(frame.center());
  painter.save();
  // Intersecting keeps the clip the caller has set; replacing it would let a picture paint outside
  // the tile.
  painter.setClipRect(frame, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

void paintNamed(QPainter& painter, const cells::CellImage& part) {
  if (part.hidden || part.image.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(part.frame, part.image);
  painter.restore();
}

}  // namespace

AlbumMediaView::AlbumMediaView() : feedbackView_(std::make_unique<IMTableCellFeedbackView>()) {
  beAdminDeleteView.background = palette::mediaBackdrop();
  cells::CellLabel& label = beAdminDeleteView.adminDeleteLabel;
  label.textColor = palette::mutedText();
  label.font = QFont();
  label.font.setPixelSize(15);
  label.alignment = Qt::AlignCenter;
  label.wraps = true;
  label.setText(foundation::localized(QStringLiteral("This message has been deleted by the admin.")));

  redoImageView.hidden = true;
  redoImageView.setNamedImage(QStringLiteral("icon_mark_video_refresh_40"),
                              cells::cellImageNamed(QStringLiteral("icon_mark_video_refresh_40")));
  inProgressImageView.background = palette::inkMedium();
  selectedImageView.hidden = true;
  selectedLabel.hidden = true;
  selectedLabel.textColor = palette::white();
  selectedLabel.font = QFont();
  selectedLabel.font.setPixelSize(12);
  selectedLabel.font.setWeight(QFont::Bold);
  selectedLabel.alignment = Qt::AlignCenter;
  moreButton.hidden = true;
  moreButton.image = cells::cellImageNamed(QStringLiteral("icon_navigation_more_ios"), DefaultStyle::mainColor());

  // The pill's pictures come from the shared picture cache, which the reaction picker may not
  // have filled yet.
  cells::registerReactionEmojiImages();
  IMTableCellFeedbackView* bar = feedbackView_.get();
  bar->setAppliesViewAsOutgoing(false);
  bar->isSmallStyle = true;
  // The handlers look the delegate up when the signal arrives, so it may be set or replaced after
  // construction.
  connect(bar, &IMTableCellFeedbackView::feedBackViewDidClickFeedbackButton, this, [this] {
    if (delegate_) delegate_->onMediaViewFeedbackButtonClick(this);
  });
  connect(bar, &IMTableCellFeedbackView::feedBackViewDidClickResultEmoji, this, [this] {
    if (delegate_) delegate_->onMediaViewFeedbackResultButtonClick(this);
  });
  connect(bar, &IMTableCellFeedbackView::feedBackViewMoveinFeedbackView, this, [this] {
    feedbackOverlayShown = true;
    Q_EMIT needsDisplay();
  });
  connect(bar, &IMTableCellFeedbackView::feedBackViewMoveoutFeedbackView, this, [this] {
    feedbackOverlayShown = false;
    Q_EMIT needsDisplay();
  });
  connect(bar, &IMTableCellFeedbackView::needsDisplay, this, &AlbumMediaView::needsDisplay);
}

AlbumMediaView::~AlbumMediaView() = default;

void AlbumMediaView::setFrame(const QRectF& frame) {
  frame_ = frame;
  layoutParts();
}

// Must run whenever the tile's size changes, since painting and hit tests read the stored frames.
void AlbumMediaView::layoutParts() {
  const QRectF bounds(QPointF(0, 0), frame_.size());
  beAdminDeleteView.adminDeleteLabel.frame = bounds.adjusted(8, 8, -8, -8);
  QRectF mark(0, 0, kMarkSide, kMarkSide);
  mark.moveCenter(bounds.center());
  // The retry and in-progress marks share one place; if both are visible, the in-progress disc is
  // painted over the retry mark.
  redoImageView.frame = mark;
  inProgressImageView.frame = mark;
  // In a tile 200 wide the mark's left edge is at 200 - 8 - 20 = 172; the more button mirrors it
  // on the left, starting at 8.
  selectedImageView.frame =
      QRectF(bounds.right() - kSelectInset - kSelectSide, bounds.top() + kSelectInset, kSelectSide, kSelectSide);
  selectedLabel.frame = selectedImageView.frame;
  moreButton.frame = QRectF(bounds.left() + kSelectInset, bounds.top() + kSelectInset, kSelectSide, kSelectSide);
  // A 200x150 tile gives the bar the frame (4, 122, 192, 24).
  feedbackView_->frame = QRectF(kEdge, bounds.bottom() - kEdge - kBarHeight, bounds.width() - 2 * kEdge, kBarHeight);
  // The pill and its buttons follow the bar's width.
  if (feedbackView_->cacheContentView() || feedbackView_->feedbackButton().inTree) feedbackView_->layoutEmojiInfo();
}

void AlbumMediaView::setImage(const QImage& image) {
  thumImageView.image = image;
  // paint() prefers a GIF to the still picture, so an old one left here would hide the new image.
  thumImageView.gif = nullptr;
  cacheImage_ = image;
  Q_EMIT needsDisplay();
}

void AlbumMediaView::setGifImage(const foundation::AnimatedPicturePtr& gif) {
  thumImageView.gif = gif;
  // A null GIF leaves both the kept and the shown picture empty, which clears the tile.
  cacheImage_ = gif ? gif->firstFrame() : QImage();
  thumImageView.image = cacheImage_;
  Q_EMIT needsDisplay();
}

void AlbumMediaView::reloadInprogressView() {
  // The animation is made on first use and then reused; a later call just restarts it.
  if (!inProgressImageView.animation) inProgressImageView.animation = videoitem::makeInProgressAnimation();
  if (inProgressImageView.animation) inProgressImageView.animation->restart();
}

void AlbumMediaView::setSelected(bool selected, bool isCountingMode, int serialNumber) {
  QString name;
  if (isCountingMode && selected)
    name = QStringLiteral("button_control_number_on");
  else if (selected)
    name = QStringLiteral("button_control_checkbox_on");
  else
    name = QStringLiteral("button_control_checkbox_off");
  // Visibility of the mark is left alone: it starts hidden and the owner has to show it.
  selectedImageView.setNamedImage(name, cells::cellImageNamed(name));
  selectedLabel.setText(serialNumber > 0 ? QString::number(serialNumber) : QString());
  // In counting mode an unselected tile shows the empty box without a number, even though the text
  // may be set.
  selectedLabel.hidden = !isCountingMode || !selected;
}

bool AlbumMediaView::isAnimating() const {
  // A visible in-progress mark counts as animating even before its animation has been made.
  if (!inProgressImageView.hidden) return true;
  return thumImageView.gif && thumImageView.gif->isAnimated();
}

// Later parts cover earlier ones: the picture, the administrator cover, the shade, the pill, then
// the marks and the more button. The cover therefore hides the picture but not the controls.
void AlbumMediaView::paint(QPainter& painter) const {
  painter.save();
  painter.translate(frame_.topLeft());
  const QRectF bounds(QPointF(0, 0), frame_.size());
  painter.setClipRect(bounds, Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing);
  if (thumImageView.gif)
    paintFilled(painter, bounds, thumImageView.gif->frameAt(foundation::FrameClock::instance().nowMs()));
  else
    paintFilled(painter, bounds, thumImageView.image);
  if (!beAdminDeleteView.hidden) {
    painter.fillRect(bounds, beAdminDeleteView.background);
    cells::paintLabel(painter, beAdminDeleteView.adminDeleteLabel);
  }
  if (feedbackOverlayShown) {
    const QRectF shade(0, bounds.bottom() - kShadeHeight, bounds.width(), kShadeHeight);
    QLinearGradient gradient(shade.topLeft(), shade.bottomLeft());
    gradient.setColorAt(0, palette::black(0));
    gradient.setColorAt(1, palette::black(0.4));
    painter.fillRect(shade, gradient);
  }
  if (!feedbackHidden) feedbackView_->paint(painter);
  paintNamed(painter, redoImageView);
  if (!inProgressImageView.hidden) {
    const QRectF f = inProgressImageView.frame;
    painter.setPen(Qt::NoPen);
    painter.setBrush(inProgressImageView.background);
    painter.drawEllipse(f);
    // Without an animation the dark disc is still drawn, just with no mark on it.
    if (inProgressImageView.animation) {
      const QImage frame = inProgressImageView.animation->frameAt(foundation::FrameClock::instance().nowMs());
      painter.save();
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(f, frame);
      painter.restore();
    }
  }
  if (!selectedImageView.hidden) {
    paintNamed(painter, selectedImageView);
    // The number is tied to its mark: hiding the mark hides the number too, whatever the label's
    // own flag says.
    if (!selectedLabel.hidden) cells::paintLabel(painter, selectedLabel);
  }
  if (!moreButton.hidden && !moreButton.image.isNull()) painter.drawImage(moreButton.frame, moreButton.image);
  painter.restore();
}

bool AlbumMediaView::barAt(const QPointF& pos) const {
  // A hidden pill keeps its frame, so the flag is what stops it from taking hover, clicks,
  // tooltips and the hand cursor.
  return !feedbackHidden && feedbackView_->frame.contains(pos);
}

void AlbumMediaView::setBarHovered(bool hovered) {
  // Moves arrive repeatedly; the pill is told just when the pointer crosses its edge, and a
  // repaint is asked for then.
  if (hovered == barHovered_) return;
  barHovered_ = hovered;
  if (hovered)
    feedbackView_->mouseEntered();
  else
    feedbackView_->mouseExited();
  Q_EMIT needsDisplay();
}

bool AlbumMediaView::mouseEvent(const CellMouseEvent& event) {
  switch (event.type) {
    case CellMouseEvent::Type::Enter:
    case CellMouseEvent::Type::Move:
      setBarHovered(barAt(event.pos));
      // Hover is tracked but not taken, so the caller can go on handling the move.
      return false;
    case CellMouseEvent::Type::Leave:
      setBarHovered(false);
      return false;
    case CellMouseEvent::Type::RightPress:
      if (delegate_) delegate_->onMediaViewRightClick(this);
      return true;
    case CellMouseEvent::Type::Press:
      // The pill is asked first, in its own coordinates: with the bar at (4, 122), a press at (10,
      // 130) becomes (6, 8). A press it declines goes on to the more button and then counts as a
      // click on the tile.
      if (barAt(event.pos) && feedbackView_->mouseClick(event.pos - feedbackView_->frame.topLeft())) return true;
      if (!moreButton.hidden && moreButton.frame.contains(event.pos)) {
        if (delegate_) delegate_->onMediaViewMoreButtonClick(this);
        return true;
      }
      if (delegate_) delegate_->onMediaViewLeftClick(this);
      return true;
    case CellMouseEvent::Type::Release:
      // Clicks act on the press, so the release is taken without doing anything.
      return true;
  }
  return false;
}

QString AlbumMediaView::toolTipAt(const QPointF& pos) const {
  if (!barAt(pos)) return {};
  return feedbackView_->toolTipAt(pos - feedbackView_->frame.topLeft());
}

Qt::CursorShape AlbumMediaView::cursorAt(const QPointF& pos) const {
  if (barAt(pos) && feedbackView_->hasPointingHandAt(pos - feedbackView_->frame.topLeft()))
    return Qt::PointingHandCursor;
  return Qt::ArrowCursor;
}
