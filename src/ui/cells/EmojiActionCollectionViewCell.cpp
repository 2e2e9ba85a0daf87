/*
 * Stacks three image views, background, selection mark and emoji, and lets the host switch each
 * layer. The constructor creates them and awakeFromNib loads the fixed images; afterwards
 * setLottieName changes the emoji, and resizeEvent keeps the layers aligned.
 */
#include "ui/cells/EmojiActionCollectionViewCell.h"

#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/StyleUtil.h"

EmojiActionCollectionViewCell::EmojiActionCollectionViewCell(QWidget* parent) : QWidget(parent) {
  // Creation order is stacking order in Qt: later siblings lie on top, so the emoji covers the
  // mark and the mark covers the background.
  defaultBGImageView = new foundation::ImageView(this);
  selectedImageView = new foundation::ImageView(this);
  emojiImageView = new foundation::ImageView(this);
  emojiImageView->setImageScaling(foundation::ImageView::Scaling::ProportionallyUpOrDown);
  resize(40, 40);
  // Has to follow the creation of the views, which it dereferences.
  awakeFromNib();
}

EmojiActionCollectionViewCell::~EmojiActionCollectionViewCell() = default;

void EmojiActionCollectionViewCell::awakeFromNib() {
  cells::registerReactionEmojiImages();
  // Scaled down to fit, never enlarged.
  defaultBGImageView->setImageScaling(foundation::ImageView::Scaling::ProportionallyDown);
  selectedImageView->setImageScaling(foundation::ImageView::Scaling::ProportionallyDown);
  defaultBGImageView->setImage(
      StyleUtil::getImageByName(QStringLiteral("button_send_replyfeedback_background_default_light")));
  selectedImageView->setImage(
      StyleUtil::getImageByName(QStringLiteral("button_send_replyfeedback_background_select_light")));
  selectedImageView->setHidden(true);
  selected_ = false;
}

void EmojiActionCollectionViewCell::setLottieName(const QString& name) {
  lottieName_ = name;
  if (name.isEmpty()) {
    emojiImageView->setImage(QImage());
    return;
  }
  // Brings the view back if the host had hidden it; the empty name above leaves visibility alone.
  emojiImageView->setHidden(false);
  emojiImageView->loadGifWithName(name, name);
}

void EmojiActionCollectionViewCell::selectImageViewWithHidden(bool hidden) {
  selectedImageView->setHidden(hidden);
}

void EmojiActionCollectionViewCell::hideDefaultBGImageWithHidden(bool hidden) {
  defaultBGImageView->setHidden(hidden);
}

// Clears the emoji alone. Background and selection mark keep their last visibility, so the host
// sets them for the next item.
void EmojiActionCollectionViewCell::prepareForReuse() {
  setLottieName(QStringLiteral(""));
}

void EmojiActionCollectionViewCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  defaultBGImageView->setGeometry(rect());
  selectedImageView->setGeometry(rect());
  // The emoji inside the round background.
  const int inset = std::max(2, width() / 8);
  emojiImageView->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}
