#pragma once
// The painted content of a sticker row: a 180-point square flush with the bottom edge showing a
// still picture, a looping GIF or a looping vector animation, and, for a sticker that quotes a
// message, the rounded bubble behind everything and the quote block above the square.
// Coordinates are the host area's own (origin top-left). GUI thread only.
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/foundation/AnimatedPicture.h"

// The quote block of a sticker row: the bar, the quoted sender and a summary of the quoted
// message. Kept by the item; each container it builds lays it out and shows it.
struct StickerQuoteBlock {
  QRectF frame;  // in the container
  struct Bar {
    QRectF frame;
    QColor background;  // invalid: clear
    double cornerRadius = 2;
  } quotePathView;
  cells::CellLabel quoteTitleLabel;
  cells::CellLabel quoteSubTitleLabel;
};

class IMMessageStickerItemView : public MessageItemView {
 public:
  static constexpr double kSide = 180;

  // A picture view of the container: an image fitted proportionally into its frame, or the
  // current frame of a moving picture.
  struct PictureView {
    QRectF frame;
    QImage image;
    foundation::AnimatedPicturePtr animation;
    bool animates = false;
    double cornerRadius = 0;
    bool added = false;  // in the container (shown)
    void paint(QPainter& painter, const QPointF& origin) const;
    bool moving() const { return added && animates && animation && animation->isAnimated(); }

   private:
    // The shown frame fitted and clipped to its rounded corners at device pixels, with what it
    // was made from; a rounded clip costs more than the copy on every paint of a moving row.
    struct Clipped {
      qint64 from = 0;
      QSize pixels;
      double ratio = 0;
      double radius = 0;
      QImage image;
    };
    bool paintClipped(QPainter& painter, const QImage& shown, const QRectF& target) const;
    mutable Clipped clipped_;
  };

  explicit IMMessageStickerItemView(QSizeF size) : size_(size) {}

  QSizeF size() const { return size_; }
  BubbleBackground bubbleView;
  bool bubbleHidden = true;
  PictureView stickImageView;
  PictureView gifStickImageView;
  PictureView lottieImageView;
  // The item's block while this container shows it; null without a quote.
  const StickerQuoteBlock* quoteView = nullptr;

  void paint(QPainter& painter, const QRectF& rect) const override;
  bool isAnimating() const override;

 private:
  QSizeF size_;
};
