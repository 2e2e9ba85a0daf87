#pragma once
// The cell of a sticker grid (the picker page and the store): one sticker's picture on the
// window's light background, with the animation its owner placed over it. It reports the
// pointer's entry and exit and a release over it to its owner, which shows the large preview.
// The owner fills the pictures; the cell loads nothing itself. GUI thread only.
#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "ui/foundation/AnimatedPicture.h"
#include "ui/stickers/StickerCollectionView.h"

class Sticker;
class StickerContentItem;

// The grid's owner: the pointer entered the cell or was released over it (`pos`: the pointer in
// the grid's visible frame), or left it.
class StickerContentItemDelegate {
 public:
  virtual ~StickerContentItemDelegate() = default;
  virtual void showPreviewViewByDelegate(StickerContentItem* item, const QPoint& pos) = 0;
  virtual void hidePreviewViewByDelegate() = 0;
  // The object whose end ends the delegation.
  virtual QObject* stickerContentItemDelegateObject() = 0;
};

// What an image view shows: a still picture, or a moving one played by the view's clock.
struct StickerImageView {
  QImage image;
  foundation::AnimatedPicturePtr animation;
  void clear() {
    image = QImage();
    animation.reset();
  }
  bool isEmpty() const { return image.isNull() && !animation; }
};

class StickerContentItem : public StickerCollectionItem {
  Q_OBJECT

 public:
  static QString reuseIdentifier() { return QStringLiteral("StickerContentItem"); }
  static constexpr int kCornerRadius = 4;
  // The image view's margin inside the cell.
  static constexpr int kImageInset = 6;

  explicit StickerContentItem(QObject* parent = nullptr);
  ~StickerContentItem() override;

  void setDelegate(StickerContentItemDelegate* delegate);
  StickerContentItemDelegate* delegate() const;

  // The vector animation the owner placed over the image (none: the image alone).
  foundation::AnimatedPicturePtr animateView;
  // The key of the picture being loaded for the cell; a late load applies only while it matches.
  std::optional<QString> reloadKey;
  std::shared_ptr<Sticker> sticker;
  StickerImageView imageView;
  // The highlight is never shown by the grid cell.
  bool hilightViewHidden() const { return true; }

  void prepareForReuse() override;
  void paint(QPainter& painter, const QRect& rect, qint64 clockMs) override;
  bool wantsFrames() const override;
  std::optional<QCursor> cursor() const override;
  void mouseEntered(const QPoint& pos) override;
  void mouseExited(const QPoint& pos) override;
  void mouseUp(const QPoint& pos) override;

 private:
  StickerContentItemDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
};

// Paints a picture scaled proportionally to fit `box`, centred (shared by the sticker views).
void paintFitted(QPainter& painter, const QImage& image, const QRectF& box);
// The frame a moving picture shows now, at the size it is drawn in `box`.
QImage currentFrame(foundation::AnimatedPicture& picture, const QRect& box, qint64 clockMs);
