#pragma once
// Work of the secret-chat wizard built elsewhere: the crop sheet for a chosen photo. The wizard
// calls the hook when the user picked a picture; an unset hook is logged and nothing is set (the
// photo is only ever used cropped). Registered once at start on the GUI thread.
#include <QImage>
#include <functional>

class AnonymousGroupCreateViewController;

namespace anongroupcreatelater {

struct Later {
  // The chosen picture, to be cropped square (crop type 1, frame reset); `done` gets the cropped
  // image and is not called when the user cancels.
  std::function<void(AnonymousGroupCreateViewController& window, const QImage& image,
                     std::function<void(const QImage& cropped)> done)>
      cropImage;
};

void setLater(Later later);
const Later& later();

}  // namespace anongroupcreatelater
