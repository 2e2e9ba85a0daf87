#pragma once
// The one-to-one chat view's schedule mode: the shared mode (chatschedule::ChatScheduleMode) with
// this kind's parts: the peer's room, its search key in the confirmation, no count for a bot,
// and burn mode and the quote or edit bar closed when the mode goes on. GUI thread.
#include "ui/chat/ChatScheduleMode.h"

class IMViewController;

namespace imschedule {

// Made on first use; it connects the view's clock button.
chatschedule::ChatScheduleMode& of(IMViewController& view);

}  // namespace imschedule
