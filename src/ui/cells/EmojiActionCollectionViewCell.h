#pragma once
// A grid item of the emoji picker: one animated emoji over a round background, with a selection
// mark for the user's current reaction. The host chooses the item's size.
#include <QString>
#include <QWidget>

namespace foundation {
class ImageView;
}

class EmojiActionCollectionViewCell : public QWidget {
  Q_OBJECT

 public:
  explicit EmojiActionCollectionViewCell(QWidget* parent = nullptr);
  ~EmojiActionCollectionViewCell() override;

  static QString cellReuseIdentifier() { return QStringLiteral("EmojiActionCollectionViewCell"); }

  // The GIF base name shown; "" removes the picture.
  QString lottieName() const { return lottieName_; }
  void setLottieName(const QString& name);
  // Hides (true) or shows (false) the selection mark and the background.
  void selectImageViewWithHidden(bool hidden);
  void hideDefaultBGImageWithHidden(bool hidden);
  void prepareForReuse();
  // The set-up the interface file would run: the two background images, not selected.
  void awakeFromNib();
  bool isSelected() const { return selected_; }

  foundation::ImageView* emojiImageView = nullptr;
  foundation::ImageView* defaultBGImageView = nullptr;
  foundation::ImageView* selectedImageView = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString lottieName_ = QStringLiteral("");
  bool selected_ = false;
};
