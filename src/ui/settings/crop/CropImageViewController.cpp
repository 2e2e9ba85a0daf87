/*
 * Runs the crop from placing the frame to handing over the result. Once the image view holds a
 * picture, resetMaskFrame gives the mask view the drawn rectangle and a starting square;
 * resizeEvent rescales both, and cropImage turns the square back into picture pixels. The OK
 * button feeds that cut to uploadCropImageToServer, which calls uploadImageSuccess either at once
 * or after the server's reply. A failed compression or upload shows an alert and leaves the sheet
 * open.
 */
#include "ui/settings/crop/CropImageViewController.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/api/calls/MaintenanceCalls.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/settings/crop/CropMaskView.h"
#include "ui/shell/CustomTittleWindowController.h"

CropImageViewController::CropImageViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(14);
  imageView = new CropImageView(this);
  imageView->setMinimumSize(320, 320);
  layout->addWidget(imageView, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancelButton = new BVStyleButton(this);
  cancelButton->setupStyle(1, foundation::localized(foundation::textkey::kCancel));
  okButton = new BVStyleButton(this);
  okButton->setupStyle(2, foundation::localized(foundation::textkey::kOk));
  for (BVStyleButton* button : {cancelButton, okButton}) {
    button->setFixedHeight(32);
    button->setMinimumWidth(96);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  // The mask is a child of the image view and covers it, so the drawn picture and the square share
  // one coordinate system. The square given here only stands until resetMaskFrame runs.
  maskView = new CropMaskView(imageView->rect(), QRectF(20, 20, 60, 60), imageView);
  connect(okButton, &QPushButton::clicked, this, [this] { okBtnAction(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelBtnAction(); });
}

CropImageViewController::~CropImageViewController() = default;

void CropImageViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  // The frame follows the picture when the sheet is laid out again.
  const QRectF before = maskView->imageScaledFrame();
  maskView->setGeometry(imageView->rect());
  const QRectF after = imageView->scaledImageRect();
  // An empty rectangle on either side leaves nothing to scale, and ruling it out also keeps a zero
  // width out of the division below.
  if (before.isValid() && after.isValid() && before != after) {
    // One factor serves both axes because the aspect is kept. If the drawn picture grows from 400
    // by 300 at (0, 50) to 800 by 600 at (0, 100), a 300 square at (50, 50) becomes a 600 square
    // at (100, 100).
    const double scale = after.width() / before.width();
    const QRectF m = maskView->maskFrame();
    maskView->setImageScaledFrame(after);
    maskView->setMaskFrame(QRectF(after.x() + (m.x() - before.x()) * scale, after.y() + (m.y() - before.y()) * scale,
                                  m.width() * scale, m.height() * scale));
  }
}

void CropImageViewController::resetMaskFrame() {
  // The image view may have been laid out since the mask was last sized, so the mask is fitted
  // again before its width and height are used for centring.
  maskView->setGeometry(imageView->rect());
  const QRectF drawn = imageView->scaledImageRect();
  maskView->setImageScaledFrame(drawn);
  const double side = std::min(drawn.width(), drawn.height());
  maskView->setMaskFrame(QRectF(maskView->width() / 2.0 - side / 2, maskView->height() / 2.0 - side / 2, side, side));
}

void CropImageViewController::okBtnAction() {
  const QImage cropped = cropImage();
  // With an empty cut nothing is sent and the sheet stays open.
  if (!cropped.isNull()) uploadCropImageToServer(cropped);
}

void CropImageViewController::cancelBtnAction() {
  closeSheet();
}

QImage CropImageViewController::cropImage() {
  const QPointF ratio = imageView->originalImageRatio();
  // The ratio is zero without a picture or when the view has no area; both must stop here, before
  // the divisions.
  if (ratio.x() <= 0 || ratio.y() <= 0) return {};
  const QRectF image = maskView->imageScaledFrame();
  const QRectF mask = maskView->maskFrame();
  // Takes off the picture's offset, then divides by the ratio: with the picture at (0, 50) and a
  // ratio of 0.1, a 300 square at (50, 50) cuts 3000 by 3000 pixels starting at (500, 0).
  const QRectF source((mask.x() - image.x()) / ratio.x(), (mask.y() - image.y()) / ratio.y(), mask.width() / ratio.x(),
                      mask.height() / ratio.y());
  const QSize size(qRound(source.width()), qRound(source.height()));
  if (size.width() <= 0 || size.height() <= 0) return {};
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), imageView->originalImage(), source);
  painter.end();
  return out;
}

void CropImageViewController::uploadCropImageToServer(const QImage& image) {
  if (type != 0) {
    if (uploadImageSuccess) uploadImageSuccess(image);
    closeSheet();
    return;
  }
  const std::optional<QByteArray> jpeg = DNMRMediaFileManager::compressAndResizeImage(image, 2);
  if (!jpeg) {
    showAlert(LoginManager::getErrorMsgFromState(0));
    return;
  }
  const QString account = LoginManager::instance().loginAccountName();
  const QString token = AccountPreferenceManager::instance().getTokenByAccountName(account);
  // The reply can arrive after the sheet is gone, so the callbacks hold a guarded pointer, and
  // their own copies of the bytes and the picture.
  QPointer<CropImageViewController> self(this);
  const QByteArray bytes = *jpeg;
  api::MaintenanceCalls::instance().uploadUserProfilePhoto(
      bytes, account, token, [self, bytes, image](qint64 status, const QJsonValue& reply) {
        // The guarded pointer is tested only after the hop to the main queue, where the widget may
        // be used.
        platform::DispatchQueue::main()->async([self, bytes, image, status, reply] {
          if (!self) return;
          if (status != 1) {
            self->showAlert(LoginManager::getErrorMsgFromState(status));
            return;
          }
          const QString key = reply.toObject().value(QStringLiteral("key")).toString();
          // The uploaded bytes go to the avatar loader under the key from the reply before that
          // key becomes the login's photo key.
          filetransfer::AvatarLoader::instance().saveUserPhotoImageData(bytes, key);
          LoginManager::instance().setLoginPhotoKey(key);
          if (self->uploadImageSuccess) self->uploadImageSuccess(image);
          self->closeSheet();
        });
      });
}

// Closes the surrounding titled window when there is one, otherwise just this widget.
void CropImageViewController::closeSheet() {
  if (auto* window = qobject_cast<CustomTittleWindowController*>(this->window()))
    window->closeWindow();
  else
    close();
}
