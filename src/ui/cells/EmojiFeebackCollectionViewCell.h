#pragma once
// A grid item that shows one reaction with its count (the gallery's reaction row): the emoji,
// still or animated, and the count in white beside it. The host chooses the item's size.
#include <QLabel>
#include <QString>
#include <QWidget>

namespace foundation {
class ImageView;
}

class EmojiFeebackCollectionViewCell : public QWidget {
  Q_OBJECT

 public:
  explicit EmojiFeebackCollectionViewCell(QWidget* parent = nullptr);
  ~EmojiFeebackCollectionViewCell() override;

  static QString cellReuseIdentifier() { return QStringLiteral("EmojiFeebackCollectionViewCell"); }

  // With `isGif` the named GIF (application images or the emoji folder), else the application
  // image of that name; the count in decimal digits.
  void setupImageWithFileName(const QString& name, bool isGif, qint64 count);
  // Back to blank for the next item: no image, empty count.
  void prepareForReuse();

  foundation::ImageView* emojiImageView = nullptr;
  QLabel* emojiCount = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};
