// What a one-to-one chat decides about the view's frame.
#include "ui/im/OneToOneSource.h"

chatframe::FramePlan OneToOneSource::framePlan() const {
  // Every tool; a bot's or service account's view drops the timed ones once its peer is known.
  chatframe::FramePlan plan;
  plan.redDotRightInset = 10;
  plan.redDotTop = 0;
  plan.redDotHeight = 5;
  plan.stickerWindowInset = 10;
  // A coarse timer would let countdowns slip by up to 5 %.
  plan.preciseTick = true;
  plan.takesHotKeys = true;
  return plan;
}
