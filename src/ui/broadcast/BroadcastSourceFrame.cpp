// What a broadcast list decides about the view's frame.
#include "ui/broadcast/BroadcastSource.h"

chatframe::FramePlan BroadcastSource::framePlan() const {
  // A list sends each message once to every member: no burn-after-reading, no schedule.
  chatframe::FramePlan plan;
  plan.timedTools = false;
  plan.stickerWindowFollowsButton = true;
  return plan;
}
