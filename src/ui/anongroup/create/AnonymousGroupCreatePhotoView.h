#pragma once
// A round photo of the secret-chat wizard: an initials disc on the first avatar colour until a
// picture is chosen, and a round gradient camera badge that reports a click. GUI thread only.
#include <QImage>
#include <QWidget>

class CursorButton;
class NameAvatarView;
class QLabel;

class AnonymousGroupCreatePhotoView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 80;

  explicit AnonymousGroupCreatePhotoView(QWidget* parent = nullptr);

  // The chosen picture, drawn round over the initials disc; a null image brings the disc back.
  void setImage(const QImage& image);
  const QImage& image() const { return image_; }
  CursorButton* cameraButton() const { return cameraButton_; }

 Q_SIGNALS:
  void cameraClicked();

 private:
  NameAvatarView* avatarView_ = nullptr;
  QLabel* imageView_ = nullptr;
  CursorButton* cameraButton_ = nullptr;
  QImage image_;
};
