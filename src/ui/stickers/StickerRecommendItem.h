#pragma once
// The cell of a sticker-suggestion strip (84 x 84, above a chat input): one suggested sticker's
// still picture, 64 points and dimmed at rest, 84 points and opaque under the pointer or while
// its owner marks it chosen (the arrow keys). A release over it hands its sticker to the owner.
// The picture is loaded as the sticker views share it (StickerPictures.h). GUI thread only.
#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "ui/stickers/StickerCollectionView.h"

class Sticker;

// The strip's owner: the user picked the cell's sticker.
class StickerRecommendItemDelegate {
 public:
  virtual ~StickerRecommendItemDelegate() = default;
  virtual void selectSticker(const std::shared_ptr<Sticker>& sticker) = 0;
  // The object whose end ends the delegation.
  virtual QObject* stickerRecommendItemDelegateObject() = 0;
};

class StickerRecommendItem : public StickerCollectionItem {
  Q_OBJECT

 public:
  static QString reuseIdentifier() { return QStringLiteral("StickerRecommendItem"); }
  static constexpr int kItemSide = 84;
  static constexpr int kRestSide = 64;
  static constexpr int kActiveSide = 84;
  static constexpr double kRestOpacity = 0.6;
  static constexpr double kActiveOpacity = 1.0;
  static constexpr int kCornerRadius = 4;

  explicit StickerRecommendItem(QObject* parent = nullptr);
  ~StickerRecommendItem() override;

  void setDelegate(StickerRecommendItemDelegate* delegate);
  StickerRecommendItemDelegate* delegate() const;

  std::shared_ptr<Sticker> sticker;
  // The key of the picture being loaded; a late load applies only while it matches.
  std::optional<QString> reloadKey;
  QImage image;

  // Shows the sticker and loads its still picture; `owner` bounds the load's life.
  void showSticker(const std::shared_ptr<Sticker>& shown, QObject* owner);

  // The picture's side (both ways) and opacity now.
  void setConstant(int side);
  int imageSide() const { return imageSide_; }
  double imageOpacity() const { return imageOpacity_; }
  // The owner's chosen mark: chosen grows and brightens the picture, not chosen rests it.
  void setIsSelected(bool selected);
  bool isSelectedSuggestion() const { return isSelected_; }

  void prepareForReuse() override;
  void paint(QPainter& painter, const QRect& rect, qint64 clockMs) override;
  std::optional<QCursor> cursor() const override;
  void mouseEntered(const QPoint& pos) override;
  // The pointer leaving rests the picture, also on the chosen cell.
  void mouseExited(const QPoint& pos) override;
  void mouseUp(const QPoint& pos) override;

 private:
  void setActive(bool active);

  StickerRecommendItemDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;
  bool isSelected_ = false;
  int imageSide_ = kRestSide;
  double imageOpacity_ = kRestOpacity;
};
