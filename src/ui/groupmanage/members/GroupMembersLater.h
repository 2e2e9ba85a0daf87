#pragma once
// Work of the group members window built elsewhere: the window calls each hook at its moment; an
// unset hook is logged and does nothing. Registered once at start on the GUI thread.
#include <QImage>
#include <functional>

class EditGroupViewController;

namespace groupmemberslater {

struct Later {
  // The crop sheet for a new group photo (crop type 1), run modally over the window; it hands the
  // cropped image to `cropped`, or nothing when the user cancels.
  std::function<void(EditGroupViewController& window, const QImage& image, std::function<void(const QImage&)> cropped)>
      openCropImageWindow;
};

void setLater(Later later);
const Later& later();

}  // namespace groupmemberslater
