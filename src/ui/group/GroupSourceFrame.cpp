// What a group (ordinary or anonymous) decides about the view's frame.
#include "ui/group/GroupSource.h"

chatframe::FramePlan GroupSource::framePlan() const {
  chatframe::FramePlan plan;
  // The group view has always drawn the capture arrow's resting picture at its own size.
  plan.scaleCaptureArrowResting = false;
  plan.takesHotKeys = true;
  return plan;
}
