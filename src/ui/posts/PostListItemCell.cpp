#include "ui/posts/PostListItemCell.h"
#include "ui/posts/PostPaintTools.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/PostFeedPictures.h"

using postpaint::drawNamed;

namespace {

constexpr int kRowInsetX = 10;
constexpr int kRowInsetY = 5;
constexpr int kCornerRadius = 10;
constexpr int kNewBorderWidth = 4;
constexpr int kBandPadding = 8;
constexpr int kAvatarSide = 20;
constexpr int kMarkSide = 20;
constexpr int kRedDotSide = 10;
constexpr double kBandAlpha = 0.4;
constexpr int kLikesBottom = 34;
constexpr double kTextAlpha = 0xDE / 255.0;

// Lays the text out in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QString flat = text;
  flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flat, font);
  layout.beginLayout();
  int consumed = 0;
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    consumed = line.textStart() + line.textLength();
    lines << flat.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (consumed < flat.size() && !lines.isEmpty()) {
    const QFontMetrics metrics(font);
    lines.last() = metrics.elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, width);
  }
  return lines;
}

}  // namespace

QRect PostListItemCellView::cardRect(const QRect& rowRect) const {
  return rowRect.adjusted(kRowInsetX, kRowInsetY, -kRowInsetX, -kRowInsetY);
}

QRect PostListItemCellView::coverRect(const QRect& rowRect) const {
  const QRect card = cardRect(rowRect);
  return card.adjusted(0, 0, 0, -authorBarHeight_);
}

void PostListItemCellView::setData(const posts::PostPtr& post) {
  post_ = post;
  pictureCover_.reset();
  fileIcon_ = QImage();
  imageReuseKey.clear();
  playShown_ = false;
  darkBandShown_ = false;
  bottomText_.clear();
  if (!post) return;
  const QString text = post->getMsg();
  const bool album = post->isAlbum();
  albumMarkShown_ = album;
  authorBarHeight_ = album ? 0 : kAuthorBarHeight;

  if (post->files.isEmpty()) {
    darkBandShown_ = true;
    bottomText_ = text.isNull() ? QStringLiteral("") : text;
  } else {
    const posts::PostFilePtr cover = post->coverObject;
    const bool picture = cover && (cover->isImageFile() || cover->isVideoFile());
    if (picture) {
      pictureCover_ = cover;
      imageReuseKey = postfeed::FeedPictures::keyOf(*cover);
      playShown_ = cover->isVideoFile();
      bottomText_ = text;
    } else if (cover) {
      fileIcon_ = StyleUtil::getFileIcon2FromFileName(cover->fileName);
      bottomText_ = !text.isEmpty() ? text : cover->fileName;
    } else {
      bottomText_ = text;
    }
    if (bottomText_.isNull()) bottomText_ = QStringLiteral("");
    darkBandShown_ = true;
  }

  const qint64 likes = post->likeCount.value_or(0);
  likeCountText_ = likes < 1 ? QStringLiteral("0") : QString::number(likes);
  redDotShown_ = post->isNewPost;
  if (post->isNewPost) {
    borderWidth_ = kNewBorderWidth;
    borderColor_ = StyleUtil::isTessalorneApp() ? palette::danger() : palette::sendHover1();
  } else {
    borderWidth_ = 1;
    borderColor_ = palette::selectedBackground();
  }
}

void PostListItemCellView::setContact(const ContactPtr& contact) {
  if (!contact) return;
  sendName_ = contact->searchKey();
  const QImage cached = contact->avatarImage();
  if (!cached.isNull()) {
    avatar_ = cached;
    avatarReuseKey = contact->photoKey.isEmpty() ? QStringLiteral("0") : contact->photoKey;
    return;
  }
  const QString key = contact->photoKey.isEmpty() ? QStringLiteral("0") : contact->photoKey;
  const bool sameAuthor = avatarReuseKey == key && !avatar_.isNull();
  avatarReuseKey = key;
  initialColor_ = StyleUtil::getAvatarBGColorByAccountName(contact->accountName);
  initial_ = foundation::personInitials(sendName_);
  if (sameAuthor) return;
  avatar_ = QImage();
  loadAvatar(contact->photoKey);
}

void PostListItemCellView::loadAvatar(const QString& photoKey) {
  if (photoKey.isEmpty() || filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return;
  std::weak_ptr<PostListItemCellView> weak = weak_from_this();
  const QString key = avatarReuseKey;
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, [weak, key](const QImage& image) {
    platform::DispatchQueue::main()->async([weak, key, image] {
      const auto cell = weak.lock();
      if (!cell || cell->avatarReuseKey != key || image.isNull()) return;
      cell->avatar_ = image;
      if (cell->needsRepaint) cell->needsRepaint();
    });
  });
}

QImage PostListItemCellView::coverPicture() const {
  if (!pictureCover_) return QImage();
  // Held pictures only: painting asks for what is missing.
  postfeed::FeedPictures& pictures = postfeed::FeedPictures::shared();
  if (!pictures.holds(*pictureCover_)) return QImage();
  return pictures.picture(pictureCover_, QSize(), {});
}

void PostListItemCellView::paint(QPainter* painter, const QRect& rowRect) {
  if (!post_) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(rowRect);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(card), kCornerRadius, kCornerRadius);
  painter->save();
  painter->setClipPath(frame);
  painter->fillRect(card, palette::white());
  const QRect cover = coverRect(rowRect);
  paintCover(painter, cover);
  if (darkBandShown_) paintBand(painter, cover);
  if (albumMarkShown_)
    drawNamed(painter, QRect(cover.left() + 8, cover.top() + 8, kMarkSide, kMarkSide),
              QStringLiteral("icon_basis_album_mark"));
  if (authorBarHeight_ > 0) paintAuthorBar(painter, card);
  paintLikes(painter, card);
  painter->restore();

  // The frame's border over everything it clips.
  QPen border(borderColor_.isValid() ? borderColor_ : palette::separator());
  border.setWidth(borderWidth_);
  painter->setPen(border);
  painter->setBrush(Qt::NoBrush);
  const double half = borderWidth_ / 2.0;
  painter->drawRoundedRect(QRectF(card).adjusted(half, half, -half, -half), kCornerRadius, kCornerRadius);

  if (redDotShown_) {
    const QRect dot(card.right() - kRedDotSide - 6, card.top() + 6, kRedDotSide, kRedDotSide);
    painter->setPen(QPen(palette::white(), 1));
    painter->setBrush(palette::badge());
    painter->drawEllipse(dot);
  }
  painter->restore();
}

void PostListItemCellView::paintCover(QPainter* painter, const QRect& cover) {
  if (!fileIcon_.isNull()) {
    painter->fillRect(cover, palette::mainText(kBandAlpha));
    // Unscaled, in the middle of the space above the text band.
    const QSize side = fileIcon_.size() / std::max(1.0, fileIcon_.devicePixelRatio());
    const int room = std::max(side.height(), cover.height() / 2);
    const QRect icon(QPoint(cover.center().x() - side.width() / 2, cover.top() + (room - side.height()) / 2 + 8), side);
    painter->drawImage(icon, fileIcon_);
    return;
  }
  painter->fillRect(cover, palette::imagePlaceholder());
  if (!pictureCover_) return;
  std::weak_ptr<PostListItemCellView> weak = weak_from_this();
  const QString key = imageReuseKey;
  const QImage picture =
      postfeed::FeedPictures::shared().picture(pictureCover_, cover.size(), [weak, key](const QImage&) {
        const auto cell = weak.lock();
        if (cell && cell->imageReuseKey == key && cell->needsRepaint) cell->needsRepaint();
      });
  if (!picture.isNull()) {
    const QImage cropped =
        StyleUtil::cropItemImage(picture, QSizeF(cover.size()) * painter->device()->devicePixelRatioF());
    painter->drawImage(cover, cropped);
  }
  if (playShown_) {
    constexpr int kPlaySide = 36;
    drawNamed(
        painter,
        QRect(cover.center().x() - kPlaySide / 2, cover.top() + (cover.height() - kPlaySide) / 3, kPlaySide, kPlaySide),
        QStringLiteral("play_video"));
  }
}

void PostListItemCellView::paintBand(QPainter* painter, const QRect& cover) {
  const QFont font = pixelFont(11, false);
  const QFontMetrics metrics(font);
  const int width = cover.width() - 2 * kBandPadding;
  const QStringList lines = wrappedLines(bottomText_, font, width, kMaxTextLines);
  const int textHeight = std::max(1, static_cast<int>(lines.size())) * metrics.lineSpacing();
  // A post without files fills its cover with the band; others show it at the bottom.
  const bool full = post_ && post_->files.isEmpty();
  const int bandHeight = full ? cover.height() : std::min(cover.height(), textHeight + 2 * kBandPadding);
  const QRect band(cover.left(), cover.bottom() + 1 - bandHeight, cover.width(), bandHeight);
  painter->fillRect(band, palette::mainText(kBandAlpha));
  if (lines.isEmpty()) return;
  painter->setFont(font);
  painter->setPen(palette::white(kTextAlpha));
  // A full band starts under the like count in its corner.
  int y = full ? band.top() + kLikesBottom : band.bottom() + 1 - kBandPadding - textHeight;
  for (const QString& line : lines) {
    painter->drawText(QRect(band.left() + kBandPadding, y, width, metrics.lineSpacing()),
                      Qt::AlignLeft | Qt::AlignVCenter, line);
    y += metrics.lineSpacing();
  }
}

void PostListItemCellView::paintAuthorBar(QPainter* painter, const QRect& card) {
  const QRect bar(card.left(), card.bottom() + 1 - authorBarHeight_, card.width(), authorBarHeight_);
  painter->fillRect(bar, palette::mediaBackdrop());
  const QRect avatarBox(bar.left() + 8, bar.top() + (bar.height() - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
  QPainterPath circle;
  circle.addEllipse(QRectF(avatarBox));
  if (!avatar_.isNull()) {
    painter->save();
    painter->setClipPath(circle, Qt::IntersectClip);
    const QImage scaled =
        StyleUtil::cropItemImage(avatar_, QSizeF(avatarBox.size()) * painter->device()->devicePixelRatioF());
    painter->drawImage(avatarBox, scaled);
    painter->restore();
  } else {
    painter->setPen(Qt::NoPen);
    painter->setBrush(initialColor_.isValid() ? initialColor_ : palette::secondaryText());
    painter->drawEllipse(avatarBox);
    painter->setPen(palette::white());
    painter->setFont(pixelFont(10, true));
    painter->drawText(avatarBox, Qt::AlignCenter, initial_);
  }
  painter->setPen(QPen(palette::white(), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(QRectF(avatarBox).adjusted(0.5, 0.5, -0.5, -0.5));
  // The name is dark: the bar is light.
  const QFont font = pixelFont(13, false);
  painter->setFont(font);
  painter->setPen(palette::mainText());
  const QRect nameRect(avatarBox.right() + 7, bar.top(), bar.right() - avatarBox.right() - 15, bar.height());
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(sendName_, Qt::ElideRight, nameRect.width()));
}

void PostListItemCellView::paintLikes(QPainter* painter, const QRect& card) {
  // A light pill in the cover's top right corner, left of the new-post dot.
  const QFont font = pixelFont(11, false);
  const QFontMetrics metrics(font);
  constexpr int kHeart = 14;
  const int width = kHeart + 4 + metrics.horizontalAdvance(likeCountText_) + 12;
  const int right = card.right() - (redDotShown_ ? kRedDotSide + 12 : 8);
  const QRect pill(right - width, card.top() + 8, width, 20);
  painter->setPen(Qt::NoPen);
  painter->setBrush(palette::white(0.85));
  painter->drawRoundedRect(QRectF(pill), 10, 10);
  drawNamed(painter, QRect(pill.left() + 6, pill.top() + (pill.height() - kHeart) / 2, kHeart, kHeart),
            QStringLiteral("icon_momentbutton_like_on"));
  painter->setFont(font);
  painter->setPen(palette::mainText());
  painter->drawText(pill.adjusted(6 + kHeart + 4, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, likeCountText_);
}
