/*
 * Builds the framed parts of a video message and paints them. buildParts() works out the frames
 * from the item's display size and stores the finished set in the item. layoutLabels() then places
 * the time, size and progress texts, whose frames depend on their current wording. The content
 * view keeps no copy: it reads the item's parts at each paint, so a change to them shows at the
 * next repaint. A mask type of 1 or 2 selects a shorter layout that leaves the normal layout's
 * fields as constructed.
 */
#include "ui/cells/IMMessageVideoItemView.h"

#include <QPainter>
#include <QPainterPath>

#include <QFile>
#include <QFontMetricsF>
#include <cmath>

#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace videoitem {
namespace {

// The picture scaled to cover the frame, keeping its aspect ratio, cut to the frame.
void paintAspectFill(QPainter& painter, const QImage& image, const QRectF& frame) {
  if (image.isNull() || frame.isEmpty()) return;
  // A 1920 x 1080 picture in a 200 x 200 frame becomes about 355.6 x 200; centred on the frame, it
  // loses some 77.8 points on each side to the clip below.
  const QSizeF scaled = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target(frame.center().x() - scaled.width() / 2, frame.center().y() - scaled.height() / 2, scaled.width(),
                      scaled.height());
  painter.save();
  // Intersecting keeps the clip the caller has already set; replacing it would let the picture
  // paint over the rounded corners.
  painter.setClipRect(frame, Qt::IntersectClip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
  painter.restore();
}

// The edge is smooth because paint() has already turned antialiasing on for the painter passed in
// here.
void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  painter.fillPath(path, color);
}

// Holds a plain reference to the item, so the item must outlive the view.
class VideoContentView : public MessageItemView {
 public:
  explicit VideoContentView(IMMessageVideoItem& item) : item_(item) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    const IMMessageVideoItem::Parts* parts = item_.parts();
    if (!parts) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The parts' frames start at the container's own top-left corner. Just the position of rect is
    // used; the extent comes from parts->size.
    painter.translate(rect.topLeft());
    const QRectF container(QPointF(), parts->size);
    cells::clipRounded(painter, container, IMMessageVideoItem::kCornerRadius);
    painter.fillRect(container, palette::black(0.1));
    if (parts->masked)
      paintMasked(painter, *parts);
    else
      paintNormal(painter, *parts);
    painter.restore();
  }

  bool isAnimating() const override {
    const IMMessageVideoItem::Parts* parts = item_.parts();
    // The masked layout never sets up inProgressImageView, so its hidden flag means nothing there;
    // that is why masked is tested first.
    return parts && !parts->masked && !parts->inProgressImageView.hidden;
  }

 private:
  static void paintMasked(QPainter& painter, const IMMessageVideoItem::Parts& parts) {
    const cells::CellImage& thumb = parts.tempImageView;
    // This inner save and restore end the thumbnail's clip before the cover and the icon are
    // painted.
    painter.save();
    cells::clipRounded(painter, thumb.frame, thumb.cornerRadius);
    paintAspectFill(painter, thumb.image, thumb.frame);
    painter.restore();
    fillRounded(painter, parts.expiredCover, IMMessageVideoItem::kCornerRadius, palette::mainText());
    cells::paintImage(painter, parts.expiredIcon);
  }

  // Later calls paint over earlier ones: the tint darkens the picture but not the forwarded line,
  // the icons or the texts.
  void paintNormal(QPainter& painter, const IMMessageVideoItem::Parts& parts) const {
    const cells::CellImage& thumb = parts.tempImageView;
    // With no picture yet, paintAspectFill() draws nothing and this fill is what shows under the
    // tint.
    painter.fillRect(thumb.frame, thumb.background);
    paintAspectFill(painter, thumb.image, thumb.frame);
    // Pinned with no height under the thumbnail: it draws nothing, as in the system's layout.
    item_.bubbleGradientView().paint(painter, QPointF());
    painter.fillRect(parts.tint, palette::mainText(0.25));
    if (parts.forwardIcon) cells::paintImage(painter, *parts.forwardIcon);
    if (parts.forwardLabel) cells::paintLabel(painter, *parts.forwardLabel);
    if (!parts.inProgressImageView.hidden) {
      cells::paintImage(painter, parts.inProgressImageView);
      // The frame is chosen by the shared clock's time, so painting advances no state. Without a
      // readable animation the image stays null and just the view's own background and picture are
      // painted.
      const QImage frame = parts.inProgressAnimation
                               ? parts.inProgressAnimation->frameAt(foundation::FrameClock::instance().nowMs())
                               : QImage();
      if (!frame.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(parts.inProgressImageView.frame, frame);
        painter.restore();
      }
    }
    // Its frame is the same centred square as the in-progress view's, so it lands on top when both
    // are painted.
    cells::paintImage(painter, parts.playIconImageView);
    cells::paintLabel(painter, parts.timeLabel);
    if (!parts.fileSizeLabelBGHidden) fillRounded(painter, parts.fileSizeLabelBGView, 8, palette::black(0.3));
    cells::paintLabel(painter, parts.fileSizeLabel);
    cells::paintLabel(painter, parts.progressLabel);
  }

  IMMessageVideoItem& item_;
};

}  // namespace

std::unique_ptr<MessageItemView> makeContentView(IMMessageVideoItem& item) {
  return std::make_unique<VideoContentView>(item);
}

foundation::AnimatedPicturePtr makeInProgressAnimation() {
  // Read once; every item plays its own copy from its own start.
  static const QByteArray bytes = [] {
    QFile file(QStringLiteral(":/images/%1.gif").arg(IMMessageVideoItem::kInProgressImageName));
    // A failed open leaves an empty array, and as the variable is static that result stays for the
    // rest of the run; later calls do not try again.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  return foundation::AnimatedPicture::fromData(bytes);
}

}  // namespace videoitem

// --- Building and laying out the parts ---

namespace {

constexpr double kForwardInset = 8;
constexpr double kForwardIconSide = 16;
constexpr double kForwardLabelGap = 4;
constexpr double kForwardLabelHeight = 14;
constexpr double kTimeLabelGap = 8;
constexpr double kSizeLabelRight = 14;
constexpr double kSizeLabelBottom = 8;
// The backdrop reaches this far beyond the size and progress texts: 6 points to the left and
// right, 2 above and below.
constexpr double kBackdropHorizontal = 6;
constexpr double kBackdropVertical = 2;
// A text field's own margin on either side of its text.
constexpr double kLabelMargin = 2;

// Centred by default; the labels that must meet an edge or each other change the alignment
// afterwards.
cells::CellLabel whiteLabel(int pixelSize) {
  cells::CellLabel label;
  label.font = DefaultStyle::systemFont(pixelSize);
  label.textColor = palette::white();
  label.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  return label;
}

// The size a one-line label needs for its text, measured with the font it is painted with, with
// the field's margin on the given number of sides.
QSizeF fittingSize(const cells::CellLabel& label, int margins = 2) {
  const QFont font = DefaultStyle::withEmojiFallback(label.font);
  const QFontMetricsF metrics(font);
  // Rounded up so that a fraction of a point cannot cut the last character: an advance of 30.2
  // gives 31, plus 4 with both margins or 2 with one. An empty text still gets the margins.
  const double width = label.text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(label.text));
  return {width + margins * kLabelMargin, StyleUtil::fontLineHeight(font)};
}

QRectF centred(const QSizeF& container, double side) {
  return {(container.width() - side) / 2, (container.height() - side) / 2, side, side};
}

}  // namespace

// Replaces the whole set, so texts and icon states put into the earlier parts are lost and have to
// be applied again. The new set stays local until it is filled, so parts_ never points to a
// half-built one.
void IMMessageVideoItem::buildParts() {
  auto parts = std::make_unique<Parts>();
  const QSizeF size = mediaViewDisplaySize();
  parts->size = size;
  parts->masked = maskType == 1 || maskType == 2;
  cells::CellImage& thumb = parts->tempImageView;
  thumb.image = image_;
  if (parts->masked) {
    thumb.frame = QRectF(kThumbInset, kThumbInset, size.width() - 2 * kThumbInset, size.height() - 2 * kThumbInset);
    thumb.cornerRadius = kCornerRadius;
    parts->expiredCover = thumb.frame;
    parts->expiredIcon.setNamedImage(kExpiredImageName, cells::cellImageNamed(kExpiredImageName));
    parts->expiredIcon.frame = parts->expiredCover;
    parts_ = std::move(parts);
    // The tint, icons and labels of the normal layout are left untouched; layoutLabels() and the
    // painting both test masked before they use them.
    return;
  }
  // The height comes from defaultImageSize(), not from the container as in the masked layout. The
  // tint and the forwarded line follow this frame, while the centred icons and the size text
  // follow the container.
  thumb.frame =
      QRectF(kThumbInset, kThumbInset, size.width() - 2 * kThumbInset, defaultImageSize().height() - 2 * kThumbInset);
  thumb.background = palette::mediaBackdrop();
  BubbleBackground& bubble = bubbleGradientView();
  bubble.cornerRadius = 0;
  bubble.frame = QRectF(thumb.frame.left(), thumb.frame.bottom(), thumb.frame.width(), 0);
  parts->tint = thumb.frame;

  if (forwardDisplayString) {
    const QColor white = palette::white();
    cells::CellImage icon;
    icon.setNamedImage(kForwardImageName, cells::cellImageNamed(kForwardImageName, white));
    icon.frame = QRectF(parts->tint.left() + kForwardInset, parts->tint.top() + kForwardInset, kForwardIconSide,
                        kForwardIconSide);
    cells::CellLabel label = whiteLabel(12);
    label.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    label.setText(forwardDisplayString->plainText());
    // With a tint from 0 to 200 the icon spans 8 to 24, the label starts at 28 and is 200 - 8 - 28
    // = 164 wide. The lower bound of 0 prevents a negative width in a very narrow content.
    const double left = icon.frame.right() + kForwardLabelGap;
    label.frame = QRectF(left, parts->tint.top() + kForwardInset,
                         std::max(0.0, parts->tint.right() - kForwardInset - left), kForwardLabelHeight);
    parts->forwardIcon = icon;
    parts->forwardLabel = label;
  }

  parts->inProgressImageView.frame = centred(size, kIconSide);
  parts->inProgressImageView.background = palette::inkMedium();
  // Half the side turns the square background into a circle.
  parts->inProgressImageView.cornerRadius = kIconSide / 2;
  // Until the cell's reloadView() picks the transfer state, the idle look.
  parts->inProgressImageView.hidden = true;
  parts->inProgressAnimation = videoitem::makeInProgressAnimation();
  parts->playIconImageView.frame = centred(size, kIconSide);
  parts->playIconImageView.setNamedImage(kDownloadImageName, cells::cellImageNamed(kDownloadImageName));
  parts->timeLabel = whiteLabel(14);
  parts->fileSizeLabel = whiteLabel(10);
  // The size text is aligned left and the percentage right, so both sit against their common edge.
  parts->fileSizeLabel.alignment = Qt::AlignLeft | Qt::AlignVCenter;
  parts->progressLabel = whiteLabel(10);
  parts->progressLabel.alignment = Qt::AlignRight | Qt::AlignVCenter;
  // An unknown size or duration leaves its label empty; without a size or a percentage the
  // backdrop is hidden too.
  if (fileSize > 0) parts->fileSizeLabel.setText(getfileSizeString(fileSize));
  if (videoDuration > 0) parts->timeLabel.setText(getDurationString(videoDuration));
  // layoutLabels() works on parts_ and returns at once when it is null, so the set has to be
  // stored first.
  parts_ = std::move(parts);
  layoutLabels();
}

// Frames are measured from the texts, so run this again after changing the time, size or progress
// text or hiding the progress label.
void IMMessageVideoItem::layoutLabels() {
  if (!parts_ || parts_->masked) return;
  Parts& p = *parts_;
  const QSizeF time = fittingSize(p.timeLabel);
  p.timeLabel.frame = QRectF((p.size.width() - time.width()) / 2, p.playIconImageView.frame.bottom() + kTimeLabelGap,
                             time.width(), time.height());
  // The percentage and the size meet without margins, so they read as one text ("42%/12.50 MB").
  const QSizeF sizeText = fittingSize(p.fileSizeLabel, 1);
  p.fileSizeLabel.frame =
      QRectF(p.size.width() - kSizeLabelRight - sizeText.width(),
             p.size.height() - kSizeLabelBottom - sizeText.height(), sizeText.width(), sizeText.height());
  const QSizeF progress = fittingSize(p.progressLabel, 1);
  p.progressLabel.frame = QRectF(p.fileSizeLabel.frame.left() - progress.width(), p.fileSizeLabel.frame.top(),
                                 progress.width(), progress.height());
  p.fileSizeLabelBGView = QRectF(
      QPointF(p.progressLabel.frame.left() - kBackdropHorizontal, p.fileSizeLabel.frame.top() - kBackdropVertical),
      QPointF(p.fileSizeLabel.frame.right() + kBackdropHorizontal, p.fileSizeLabel.frame.bottom() + kBackdropVertical));
  // An empty backdrop would show as a stray dark dot.
  const bool progressShown = !p.progressLabel.hidden && !p.progressLabel.text.isEmpty();
  p.fileSizeLabelBGHidden = p.fileSizeLabel.text.isEmpty() && !progressShown;
}
