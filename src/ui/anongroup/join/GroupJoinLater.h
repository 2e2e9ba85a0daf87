#pragma once
// Work of the join window built elsewhere: the crop sheet for the nickname photo. The window
// calls the hook when the user picked a picture; an unset hook is logged and the picture is not
// used (the photo must be cropped square). Registered once at start on the GUI thread.
#include <QImage>
#include <functional>

class GroupJoinViewController;

namespace groupjoinlater {

struct Later {
  // The picked picture to crop square (a group photo kind of crop); `done` gets the cropped image
  // and is not called when the user cancels.
  std::function<void(GroupJoinViewController& window, const QImage& image,
                     std::function<void(const QImage& cropped)> done)>
      cropPhoto;
};

void setLater(Later later);
const Later& later();

}  // namespace groupjoinlater
