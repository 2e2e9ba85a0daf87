#pragma once
// Opens the crop sheet in its own window titled "setting_crop_image_tittle", application-modal
// over `over`'s window, with the square frame reset on the picture. `done` gets the cropped
// picture (for type 0 after it became the account's photo) and is not called on Cancel. The
// window deletes itself when closed. Answers the sheet. GUI thread.
//
// The group, anonymous-group and tag photo openers use type 1:
//   [](QWidget& window, const QImage& image, auto done) {
//     cropimagewindow::open(&window, image, 1, std::move(done));
//   }
#include <QImage>
#include <functional>

class CropImageViewController;
class QWidget;

namespace cropimagewindow {

CropImageViewController* open(QWidget* over, const QImage& image, qint32 type,
                              std::function<void(const QImage& cropped)> done);

}  // namespace cropimagewindow
