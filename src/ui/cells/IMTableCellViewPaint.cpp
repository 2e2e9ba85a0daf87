// Painting the message cell: every part the kind holds, back to front.
#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <memory>

#include "ui/cells/CellSeparatorPills.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewShared.h"
#include "ui/foundation/Palette.h"

namespace {

void paintOptional(QPainter& painter, const std::optional<cells::CellLabel>& label) {
  if (label) cells::paintLabel(painter, *label);
}

void paintOptional(QPainter& painter, const std::optional<cells::CellImage>& image) {
  if (image) cells::paintImage(painter, *image);
}

void paintButton(QPainter& painter, const cells::CellButton& button) {
  // A button without an image still takes clicks elsewhere, but there is nothing to draw for it.
  if (button.hidden || button.image.isNull() || button.frame.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(button.frame, button.image);
  painter.restore();
}

void paintRing(QPainter& painter, const cells::CellProgressRing& ring) {
  if (ring.hidden || ring.frame.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half the pen, since a stroke straddles its path: a width of 3 moves the circle in by
  // 1.5 and keeps it inside the frame.
  const QRectF r =
      ring.frame.adjusted(ring.lineWidth / 2, ring.lineWidth / 2, -ring.lineWidth / 2, -ring.lineWidth / 2);
  painter.setPen(QPen(palette::white(90 / 255.0), ring.lineWidth));
  painter.drawEllipse(r);
  painter.setPen(QPen(ring.tint, ring.lineWidth, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting at 90
  // degrees with a negative span fills clockwise from the top: a progress of 0.25 spans -1440, a
  // quarter turn.
  painter.drawArc(r, 90 * 16, -static_cast<int>(ring.progress * 360 * 16));
  painter.restore();
}

void paintSpinner(QPainter& painter, const QRectF& frame, double angle) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette::white(220 / 255.0), 3, Qt::SolidLine, Qt::RoundCap));
  const QRectF r = frame.adjusted(2, 2, -2, -2);
  // The 90 degrees left open make the turning visible; the angle is negated so that a growing
  // value turns the arc clockwise.
  painter.drawArc(r, static_cast<int>(-angle * 16), 270 * 16);
  painter.restore();
}

// What an avatar's drawn look depends on. A plain key: it is looked up on every paint of a row,
// and writing it out as text cost more than the copy it finds.
struct AvatarKey {
  // The picture's QImage::cacheKey, which changes when its pixels are modified; 0 when there is no
  // picture.
  qint64 image = 0;
  QString text;
  QRgb ground = 0;
  QSize pixels;
  double ratio = 0;
  bool operator==(const AvatarKey&) const = default;
};

// Has to cover no field that operator== ignores, or equal keys could land in different buckets and
// miss each other.
size_t qHash(const AvatarKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.image, key.text, key.ground, key.pixels.width(), key.pixels.height(), key.ratio);
}

// One cache shared by the avatars of all cells. Nothing locks it, so painting has to stay on one
// thread.
QCache<AvatarKey, QImage>& avatarCache() {
  // Cost in bytes: a few hundred avatars of a list at twice the screen ratio.
  static QCache<AvatarKey, QImage> cache(8 * 1024 * 1024);
  return cache;
}

void drawAvatar(QPainter& painter, const QRectF& frame, const QImage& image, bool initials, const QString& text,
                const QColor& ground) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(frame);
  // Intersecting keeps the clip the painter came with, so a partly exposed row does not draw
  // outside it.
  painter.setClipPath(circle, Qt::IntersectClip);
  if (!image.isNull()) painter.drawImage(frame, image);
  // Initials cover the picture: the filled disc hides whatever image was drawn just before.
  if (initials) {
    painter.fillPath(circle, ground);
    QFont font = DefaultStyle::withEmojiFallback(cells::systemFont(static_cast<int>(frame.height() * 0.44)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter, text);
  }
  painter.restore();
}

}  // namespace

void IMTableCellView::paintAvatar(QPainter& painter) const {
  if (!avatarImageView || avatarImageView->hidden) return;
  const QRectF frame = avatarImageView->frame;
  const QImage& image = avatarImageView->image;
  // Initials show while the placeholder is visible and there is either no picture or a text to
  // show. No picture and an empty text thus give a bare disc in the ground colour.
  const bool initials = !nameAvatarContentView.hidden && (image.isNull() || !nameAvatarContentView.text.isEmpty());
  const QColor ground = nameAvatarContentView.color.isValid() ? nameAvatarContentView.color : QColor(Qt::gray);
  const QString& text = nameAvatarContentView.text;
  // Avatars repeat down the list (the one peer, a group's members): each look is drawn once per
  // size and screen ratio and copied after, instead of a clipped, smoothed picture and shaped
  // initials on every paint. Only a plain scale and offset can take the copy.
  const QTransform device = painter.deviceTransform();
  const double ratio = device.m11();
  // Rotation, shear, unequal scales and mirroring (a negative m11) would distort or misplace a
  // ready-made copy, and an empty frame would ask for a canvas without pixels.
  if (frame.isEmpty() || device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio) {
    drawAvatar(painter, frame, image, initials, text, ground);
    return;
  }
  const QSize pixels = (frame.size() * ratio).toSize();
  // Text and ground enter the key only when initials are drawn. Otherwise the same picture under
  // different names would be drawn and stored more than once.
  const AvatarKey key{image.isNull() ? 0 : image.cacheKey(), initials ? text : QString(), initials ? ground.rgba() : 0u,
                      pixels, ratio};
  QCache<AvatarKey, QImage>& cache = avatarCache();
  const QImage* drawn = cache.object(key);
  if (!drawn) {
    auto canvas = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas->setDevicePixelRatio(ratio);
    canvas->fill(Qt::transparent);
    QPainter offscreen(canvas.get());
    // The size is taken back from the rounded pixels, so the circle fills the canvas exactly even
    // when the frame times the ratio is not a whole number.
    drawAvatar(offscreen, QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), image, initials, text, ground);
    offscreen.end();
    // At ratio 2 a 36-point avatar is 72 by 72 pixels of 4 bytes, 20736 in all, so about 404 of
    // them fit in the 8 MiB.
    const qsizetype bytes = canvas->sizeInBytes();
    QImage* kept = canvas.get();
    // The cache owns the canvas from here on and deletes it at once when it costs more than the
    // whole limit, so kept may be used only after a true result. Later inserts can evict it too,
    // hence the pointer must not outlive this call.
    if (!cache.insert(key, canvas.release(), bytes)) {
      // Larger than the whole cache: drawn directly.
      drawAvatar(painter, frame, image, initials, text, ground);
      return;
    }
    drawn = kept;
  }
  painter.drawImage(frame.topLeft(), *drawn);
}

void IMTableCellView::paintHostedContent(QPainter& painter) const {
  if (!customView || customView->hidden || customView->frame.isEmpty()) return;
  // The locked pointer holds the item for the whole paint; an item that is already gone simply
  // leaves the area blank.
  auto item = hostedItem_.lock();
  MessageItemView* view = item ? item->mediaView() : nullptr;
  if (!view) return;
  // Keeps changes the hosted view makes to pen, clip or transform from reaching the parts painted
  // after it.
  painter.save();
  view->paint(painter, customView->frame);
  painter.restore();
}

// Visibility of the spinner, the failure mark and the burn mark comes from statusLine_, not from
// the hidden flags of the parts themselves.
void IMTableCellView::paintStatusLine(QPainter& painter) const {
  if (inprogressImageView && !statusLine_.inprogressHidden && !inprogressImageView->frame.isEmpty()) {
    const QRectF f = inprogressImageView->frame;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the image's centre and the image is drawn around it, so it turns in
    // place rather than about the row's corner.
    painter.translate(f.center());
    painter.rotate(spinnerAngle_);
    painter.drawImage(QRectF(-f.width() / 2, -f.height() / 2, f.width(), f.height()), inprogressImageView->image);
    painter.restore();
  }
  if (failImageView && !statusLine_.failHidden) {
    // paintImage would obey the part's own hidden flag, so a copy with the flag cleared is
    // painted. The copy shares its pixels and leaves the cell untouched.
    cells::CellImage fail = *failImageView;
    fail.hidden = false;
    cells::paintImage(painter, fail);
  }
  if (burnTipImageView && !statusLine_.burnTipHidden) {
    cells::CellImage burn = *burnTipImageView;
    burn.hidden = false;
    cells::paintImage(painter, burn);
  }
  // The read status gives way while sending is in progress, because the spinner lies inside the
  // same frame.
  if (readStatusLabel && !readStatusLabel->hidden && statusLine_.inprogressHidden) {
    cells::paintRichText(painter, statusLine_.readStatus, readStatusLabel->frame, readStatusLabel->alignment,
                         readStatusLabel->font, readStatusLabel->textColor);
  }
}

void IMTableCellView::paint(QPainter& painter) const {
  // Frames are written by the layout, so it has to run before any part is read. From here on the
  // order of calls is the stacking order: a part moved earlier can vanish under a later one.
  layoutIfNeeded();
  painter.save();
  // Separator pills.
  cells::paintSeparatorPills(painter, *this);
  paintBubble(painter);
  paintAvatar(painter);
  paintOptional(painter, alertIconImageView);
  paintOptional(painter, nameLabel);
  if (textView) textView->paint(painter);
  paintOptional(painter, textLabel);
  if (thumbImageView) thumbImageView->paint(painter);
  // The mask belongs to the thumbnail and would darken an empty area if it were painted without
  // it.
  if (thumbMaskView && thumbImageView && !thumbImageView->hidden) thumbMaskView->paint(painter);
  paintOptional(painter, giphyLogoView);
  if (imageHolderProgress && !imageHolderProgress->hidden)
    paintSpinner(painter, imageHolderProgress->frame, spinnerAngle_);
  paintHostedContent(painter);
  // File rows.
  paintOptional(painter, forwardFromView);
  paintOptional(painter, forwardIconImageView);
  paintOptional(painter, forwardFromNameLabel);
  paintOptional(painter, fileIconImageView);
  paintOptional(painter, fileNameLabel);
  paintOptional(painter, fileCellSizeLabel);
  paintOptional(painter, fileProgressContentView);
  if (progressView) paintRing(painter, *progressView);
  paintOptional(painter, cancelImageView);
  paintOptional(painter, playImageView);
  if (progressLabel && fileProgressContentView && !fileProgressContentView->hidden)
    paintOptional(painter, progressLabel);
  paintOptional(painter, fileExpiredContentView);
  paintOptional(painter, fileExpiredImageView);
  paintOptional(painter, fileExpriedLabel);
  // Video badges.
  paintOptional(painter, videoDurationBackgroundImageView);
  paintOptional(painter, videoDurationLabel);
  paintOptional(painter, fileSizeBackgroundImageView);
  paintOptional(painter, fileSizeLabel);
  // Notices.
  if (announceLabel && !announceLabel->shownText().isEmpty()) {
    // Painted only along with a text, so an empty notice leaves no bare pill behind.
    paintOptional(painter, announceLabelBGView);
    cells::paintLabel(painter, *announceLabel);
  }
  paintOptional(painter, messageDateLabel);
  paintStatusLine(painter);
  paintOptional(painter, lockImgView);
  if (feedbackButton) paintButton(painter, *feedbackButton);
  paintButton(painter, quickUnsendButton);
  if (feedbackView && !feedbackView->hidden && feedbackView->placed && feedbackView->bar)
    feedbackView->bar->paint(painter);
  if (editTimeLabel && !editTimeLabel->text.isEmpty()) cells::paintLabel(painter, *editTimeLabel);
  // The highlight overlay over the whole row.
  if (overlayPresentationOpacity_ > 0) {
    QColor overlay = animatedView.color;
    // Replaces the alpha of the overlay colour rather than multiplying it, so the animated opacity
    // alone decides the strength.
    overlay.setAlphaF(static_cast<float>(overlayPresentationOpacity_));
    painter.fillRect(QRectF(QPointF(0, 0), frameSize_), overlay);
  }
  // Drawn last so that the selection mark stays clear of the highlight.
  if (!selectView.hidden) cells::paintImage(painter, selectView.selectedImage);
  painter.restore();
}
