#pragma once
// Work of the anonymous-group windows built elsewhere: the crop sheet for a picked photo (the
// nickname photo of the join window, the photos of the profile page). A window calls the hook
// when the user picked a picture; an unset hook is logged and the picture is not used (the photo
// must be cropped square). Registered once at start on the GUI thread.
#include <QImage>
#include <functional>

class QWidget;

namespace groupjoinlater {

struct Later {
  // The picked picture to crop square (a group photo kind of crop); `done` gets the cropped image
  // and is not called when the user cancels.
  std::function<void(QWidget& window, const QImage& image, std::function<void(const QImage& cropped)> done)> cropPhoto;
};

void setLater(Later later);
const Later& later();

}  // namespace groupjoinlater
