/*
 * Keeps an image and hands it to a child image view whenever the widget is shown.
 * setupImageWithImage only stores it; showEvent passes it on through viewWillAppear, so an image
 * set while the widget is visible waits for the next show.
 */
#include "ui/foundation/AvatarImageViewController.h"

#include <QVBoxLayout>

#include "ui/foundation/ImageView.h"

AvatarImageViewController::AvatarImageViewController(QWidget* parent) : QWidget(parent) {
  setupUi();
  viewDidLoad();
}

AvatarImageViewController::~AvatarImageViewController() = default;

void AvatarImageViewController::setupUi() {
  auto* view = new foundation::ImageView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  imageView = view;
}

void AvatarImageViewController::viewDidLoad() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  // A child widget paints its Window colour only with this on.
  setAutoFillBackground(true);
}

void AvatarImageViewController::viewWillAppear() {
  if (imageView) imageView->setImage(image_);
}

void AvatarImageViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewWillAppear();
}

void AvatarImageViewController::setupImageWithImage(const QImage& image) {
  image_ = image;
}

QSize AvatarImageViewController::sizeHint() const {
  if (image_.isNull()) return QWidget::sizeHint();
  // In logical pixels: 200 by 200 at a pixel ratio of 2 gives 100 by 100.
  return image_.deviceIndependentSize().toSize();
}
