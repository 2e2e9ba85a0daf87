#pragma once
// The crop sheet: the chosen picture scaled into a black frame with the square crop frame on
// top. OK cuts the square out of the picture at its full resolution. Type 0 (the account's own
// photo) uploads it as the profile photo and records the new photo key before handing the
// picture back; any other type hands it back at once. Cancel closes the window and hands back
// nothing. GUI thread; the upload's reply is taken on the main queue.
#include <QImage>
#include <QPointer>
#include <functional>

#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class CropMaskView;

// The picture scaled to fit (aspect kept, centred) on black.
class CropImageView : public QWidget {
  Q_OBJECT

 public:
  explicit CropImageView(QWidget* parent = nullptr);
  QImage originalImage() const { return image_; }
  void setImage(const QImage& image);
  // Where the picture is drawn, in the view's coordinates.
  QRectF scaledImageRect() const;
  // Drawn size over full pixel size, per axis; zero without a picture.
  QPointF originalImageRatio() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

class CropImageViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  explicit CropImageViewController(QWidget* parent = nullptr);
  ~CropImageViewController() override;

  // The largest square that fits the drawn picture, centred in the view.
  void resetMaskFrame();
  void okBtnAction();
  void cancelBtnAction();
  // The cut square in the full picture; a null image when the cut is empty.
  QImage cropImage();
  void uploadCropImageToServer(const QImage& image);

  // 0: the account's profile photo (uploaded here); other values: handed back only.
  qint32 type = 0;
  // CropImageViewControllerDelegate::uploadImageSuccess
  std::function<void(const QImage& image)> uploadImageSuccess;

  CropImageView* imageView = nullptr;
  CropMaskView* maskView = nullptr;
  BVStyleButton* okButton = nullptr;
  BVStyleButton* cancelButton = nullptr;

  QSize sizeHint() const override { return {560, 520}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void closeSheet();
};
