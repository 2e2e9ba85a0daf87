/*
 * Shows an emoji picture and a white number side by side, both filled by setupImageWithFileName
 * and blanked by prepareForReuse, with resizeEvent dividing the width between them.
 */
#include "ui/cells/EmojiFeebackCollectionViewCell.h"

#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/StyleUtil.h"

EmojiFeebackCollectionViewCell::EmojiFeebackCollectionViewCell(QWidget* parent) : QWidget(parent) {
  emojiImageView = new foundation::ImageView(this);
  emojiImageView->setImageScaling(foundation::ImageView::Scaling::ProportionallyUpOrDown);
  emojiCount = new QLabel(this);
  QFont font = DefaultStyle::withEmojiFallback(emojiCount->font());
  font.setPixelSize(12);
  emojiCount->setFont(font);
  QPalette palette = emojiCount->palette();
  // WindowText is the palette role a QLabel draws its text in.
  palette.setColor(QPalette::WindowText, Qt::white);
  emojiCount->setPalette(palette);
  emojiCount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  emojiCount->setText(QStringLiteral(""));
  resize(40, 24);
}

EmojiFeebackCollectionViewCell::~EmojiFeebackCollectionViewCell() = default;

// Replaces picture and count together, so a reused item keeps nothing of the former reaction's
// number. The count is written as it is, without shortening: 1200 gives "1200" and 0 gives "0".
void EmojiFeebackCollectionViewCell::setupImageWithFileName(const QString& name, bool isGif, qint64 count) {
  if (isGif) {
    emojiImageView->loadGifWithName(name);
  } else {
    emojiImageView->setImage(StyleUtil::getImageByName(name));
  }
  emojiCount->setText(QString::number(count));
}

void EmojiFeebackCollectionViewCell::prepareForReuse() {
  emojiImageView->setImage(QImage());
  emojiCount->setText(QStringLiteral(""));
}

void EmojiFeebackCollectionViewCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The emoji in a square at the left, the count in the rest.
  const int side = height();
  emojiImageView->setGeometry(0, 0, side, side);
  // At 40 by 24 the emoji takes 24, and the count starts at 26 with 14 left. The lower bound of 0
  // keeps the width from going negative when the item is narrower than its height plus the gap of
  // 2.
  emojiCount->setGeometry(side + 2, 0, std::max(0, width() - side - 2), height());
}
