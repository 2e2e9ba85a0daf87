#pragma once
// Shows one avatar image at full size on black.
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace foundation {
class ImageView;
}

class AvatarImageViewController : public QWidget {
  Q_OBJECT

 public:
  explicit AvatarImageViewController(QWidget* parent = nullptr);
  ~AvatarImageViewController() override;

  // The image shown once the view appears (none at creation).
  void setupImageWithImage(const QImage& image);

  // Fills the controller's view.
  QPointer<foundation::ImageView> imageView;

  // The image's own size, so that a window made for it shows it at full size.
  QSize sizeHint() const override;

 protected:
  void viewDidLoad();
  void viewWillAppear();
  void showEvent(QShowEvent* event) override;

 private:
  void setupUi();

  QImage image_;
};
