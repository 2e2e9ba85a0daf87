#pragma once
// The store's large sticker preview (160 x 160): a borderless white button with a rounded thin
// border showing the sticker's picture scaled down to fit, or its vector animation playing on the
// shared frame clock while shown. Its tag is the sticker's index in the shown set. GUI thread.
#include <QImage>
#include <QPushButton>

#include "ui/foundation/AnimatedPicture.h"

class StickerStorePreview : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 160;

  explicit StickerStorePreview(QWidget* parent = nullptr);
  ~StickerStorePreview() override;

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  // The animation replaces the picture while it is set; null removes it.
  void setAnimation(foundation::AnimatedPicturePtr animation);
  const foundation::AnimatedPicturePtr& animation() const { return animation_; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateClock();

  QImage picture_;
  foundation::AnimatedPicturePtr animation_;
  int tag_ = -1;
  int clockSubscription_ = 0;
};
