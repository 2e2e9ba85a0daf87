/*
 * Builds the window and the sheet, connects the result callback and the clean-up on closing, then
 * shows them and loads the picture.
 */
#include "ui/settings/crop/CropImageWindow.h"

#include "core/foundation/BundleEx.h"
#include "ui/settings/crop/CropImageViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace cropimagewindow {

CropImageViewController* open(QWidget* over, const QImage& image, qint32 type,
                              std::function<void(const QImage& cropped)> done) {
  auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("setting_crop_image_tittle")));
  auto* sheet = new CropImageViewController;
  sheet->type = type;
  sheet->uploadImageSuccess = std::move(done);
  window->setContentViewController(sheet);
  window->setWindowModality(Qt::ApplicationModal);
  // deleteLater waits for the event loop, so the window is not destroyed inside its own signal.
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, window, [window] { window->deleteLater(); });
  const QWidget* host = over ? over->window() : nullptr;
  if (host && host->isVisible()) window->move(host->geometry().center() - window->rect().center());
  window->show();
  // Comes after show() because resetMaskFrame measures the image view, whose size is settled by
  // the layout.
  sheet->imageView->setImage(image);
  sheet->resetMaskFrame();
  return sheet;
}

}  // namespace cropimagewindow
