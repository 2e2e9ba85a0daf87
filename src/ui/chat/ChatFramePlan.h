#pragma once
// What a kind of conversation decides about the chat view's frame: which tools its input bar
// has, how they are drawn, and how the view's clock ticks. Plain data; each kind's conversation
// source answers it.
namespace chatframe {

struct FramePlan {
  // The burn-after-reading and schedule tools (one-to-one chats and groups, not broadcast lists).
  bool timedTools = true;
  // The capture arrow's resting picture is scaled to 12 x 12 like the one under the pointer.
  bool scaleCaptureArrowResting = true;
  // The sticker button's red dot: its right edge this far inside the button's, its top and size.
  int redDotRightInset = 6;
  int redDotTop = 3;
  int redDotWidth = 6;
  int redDotHeight = 6;
  // The view's 0.5 s tick keeps its time to the millisecond (it drives second countdowns).
  bool preciseTick = false;
  // The hot keys reach the view (a broadcast list takes none).
  bool takesHotKeys = false;
  // The sticker window's lower-left corner this far inside the chat window's; following the
  // button, its left edge goes as far right as the sticker button while the page fits the view.
  int stickerWindowInset = 0;
  bool stickerWindowFollowsButton = false;
};

}  // namespace chatframe
